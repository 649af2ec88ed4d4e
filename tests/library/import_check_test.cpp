// The import refuses a view whose editors or data types could not work, with
// "Invalid device view file!" and the reason, instead of a page failing later.
#include <gtest/gtest.h>

#include <sstream>

#include "Cli.h"
#include "LibTestUtil.h"
#include "library/DPTypeUnit.h"
#include "library/ViewCheck.h"

namespace {

// A spin editor (100), a check box (101) and a combo box (102) that all work.
const std::string kView = R"(<?xml version="1.0"?>
<Root FileType="DeviceView" ViewName="Check" Brief="">
  <PropertyViews/>
  <ParameterViews><ViewItem ID="1" ViewObjID="100"/><ViewItem ID="2" ViewObjID="101"/><ViewItem ID="3" ViewObjID="102"/></ParameterViews>
  <Define>
    <DefineInfo DeviceName="KV-CHK" BVer="1" MVer="0" SVer="0" DeviceClass="DS"/>
    <ParameterGroups><ParameterGroup ID="10" Name="G"/></ParameterGroups>
    <Parameters>
      <Parameter ID="100" Name="Spin" DataType="4" ViewType="6" DefaultValue="5" MinValue="1" MaxValue="99" Group="10"/>
      <Parameter ID="101" Name="Check" DataType="0" ViewType="1" DefaultValue="1" Group="10"/>
      <Parameter ID="102" Name="Combo" DataType="4" ViewType="2" DefaultValue="2" Group="10">
        <ValueList><Items Value="1"/><Items Value="2"/></ValueList>
      </Parameter>
    </Parameters>
  </Define>
</Root>
)";

// Replaces only the first occurrence, so From must pick out the attribute of the intended
// parameter. If From is not found, the test fails and the text is returned unchanged.
std::string Changed(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

using ImportCheckTest = LibTest;

TEST_F(ImportCheckTest, EditorsThatCouldNotWorkAreRefusedWithTheReason) {
  TScratchDir dir;
  // Every broken variant must still load. The faults below pass the reader and are reported only
  // by CheckDefineUsable, which returns an empty string for a usable define.
  auto reason = [&](const std::string& text) {
    dir.Write("v.dvf", text);
    TDeviceView v;
    v.FLibPath = dir.Path();
    EXPECT_TRUE(v.LoadFromFile("v.dvf"));
    return CheckDefineUsable(v.Define());
  };
  EXPECT_EQ(reason(kView), "");
  struct TCase {
    const char* From;
    const char* To;
    const char* Reason;
  };
  // An empty MaxValue is reported quoted, as text. An empty combo DefaultValue is reported as the
  // number 0 that the reader made of it. A check box DefaultValue other than 0 or 1 is reported as
  // quoted text.
  for (const TCase& c : std::vector<TCase>{
           {"MinValue=\"1\"", "MinValue=\"one\"", "Parameter 100: MinValue \"one\" is not a whole number"},
           {"MaxValue=\"99\"", "MaxValue=\"\"", "Parameter 100: MaxValue \"\" is not a whole number"},
           {"DefaultValue=\"5\"", "DefaultValue=\"5.5\"", "Parameter 100: DefaultValue \"5.5\" is not a whole number"},
           {"DefaultValue=\"5\"", "DefaultValue=\"100\"", "Parameter 100: DefaultValue 100 is outside 1 to 99"},
           {"MinValue=\"1\"", "MinValue=\"200\"", "Parameter 100: MinValue 200 is above MaxValue 99"},
           {"DefaultValue=\"1\" Group", "DefaultValue=\"true\" Group",
            "Parameter 101: DefaultValue \"true\" of a check box is neither 0 nor 1"},
           {"DefaultValue=\"2\" Group", "DefaultValue=\"3\" Group", "Parameter 102: DefaultValue 3 is not in its value list"},
           {"DefaultValue=\"2\" Group", "DefaultValue=\"\" Group", "Parameter 102: DefaultValue 0 is not in its value list"},
           {"Items Value=\"2\"", "Items Value=\"two\"", "Parameter 102: list value \"two\" is not a whole number"},
       }) {
    SCOPED_TRACE(c.To);
    EXPECT_EQ(reason(Changed(kView, c.From, c.To)), c.Reason);
  }
  // A catalog whose length disagrees with what the type's encoding writes.
  DPTManager().GetDPTypeByID(4)->FDataLen = 2;
  EXPECT_EQ(reason(kView),
            "Parameter 100: the wire encoding of data type 4 has length 1, \"DataType.xml\" gives 2");
}

// Runs the command-line import against a scratch library made of the shipped catalogs plus an
// empty DevList.xml. The source view has a check box default of 2.
TEST(ImportCheck, TheLibraryCommandRefusesAndAddsNothing) {
  TScratchDir lib, src;
  for (const char* f : {"DataType.xml", "Permission.xml", "PCViewType.xml"})
    std::filesystem::copy(ShippedLib() + f, lib.File(f));
  lib.Write("DevList.xml", "<Root/>");
  src.Write("bad.dvf", Changed(kView, "DefaultValue=\"1\" Group", "DefaultValue=\"2\" Group"));
  std::ostringstream out, err;
  // Exit code 1 together with the import's message and the reason on the error stream.
  EXPECT_EQ(CliMain({"kvdazoviz-cli", "lib", "import", src.File("bad.dvf"), "--lib", lib.Path()}, out, err), 1);
  EXPECT_NE(err.str().find("Invalid device view file!"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("Parameter 101: DefaultValue \"2\" of a check box is neither 0 nor 1"), std::string::npos)
      << err.str();
  EXPECT_EQ(ReadAll(lib.File("DevList.xml")), "<Root/>");
  // Four entries means the three copied catalogs plus DevList.xml: the refused view was not copied
  // into the library.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(lib.Path()), {}), 4);
}

}  // namespace
