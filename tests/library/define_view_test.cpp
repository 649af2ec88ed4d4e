// Device definitions, device views, the library catalog and the shipped library.
#include <gtest/gtest.h>

#include <set>

#include "LibTestUtil.h"
#include "library/DeviceDefine.h"
#include "library/DeviceView.h"
#include "library/LibraryOps.h"
#include "library/ViewManager.h"
#include "model/Errors.h"

namespace {

using DefineTest = LibTest;

// Wraps a body in a Define element whose DefineInfo header carries versions 1, 2 and 10 plus the
// given extra attributes. The reader requires this header.
std::string Define(const std::string& info, const std::string& body) {
  return "<Define><DefineInfo BVer=\"1\" MVer=\"2\" SVer=\"10\" " + info + "/>" + body + "</Define>";
}

TEST_F(DefineTest, ItemAttributeRules) {
  pugi::xml_document doc;
  // The first P spells its booleans in forms the reader refuses, and the second uses accepted
  // forms. The third names a data type, view type and permission that the shipped catalogs lack.
  // The fourth repeats ID 1.
  pugi::xml_node def = ParseXml(doc, Define("", R"(
    <Parameters>
      <P ID="1" PKey="K1" DataType="4" ViewType="6" IsReadOnly="True" IsDiscard="01"/>
      <P ID="2" DataType="4" ViewType="6" IsReadOnly="true" IsDiscard="1" Group="7" Permission="2" Name="n"/>
      <P ID="3" DataType="99" ViewType="99" Permission="9"/>
      <P ID="1" DataType="0" ViewType="1"/>
    </Parameters>)"));
  TDeviceDefine d;
  d.LoadFromNode(def);
  // Duplicate IDs are kept, so there are four items although ID 1 appears twice.
  ASSERT_EQ(d.FParameters.Count(), 4);
  TParam* p1 = d.FParameters.GetItemByID(1);
  EXPECT_EQ(p1, d.FParameters.Items(0)) << "the first item with an ID wins";
  EXPECT_EQ(p1->FPKey, "K1");
  EXPECT_FALSE(p1->FReadOnly) << "\"True\" is not \"true\"";
  EXPECT_FALSE(p1->FIsDiscard) << "only \"1\" is true";
  // A missing Group reads as -1.
  EXPECT_EQ(p1->FGroupID, -1);
  ASSERT_NE(p1->FPermission, nullptr);
  EXPECT_EQ(p1->FPermission->FID, 0) << "no Permission attribute means permission 0";
  EXPECT_EQ(p1->FParamType, ptParameter);
  EXPECT_EQ(p1->FDPType->FID, 4);
  // ViewType 6 resolves through the view type catalog loaded in SetUp.
  EXPECT_EQ(p1->FViewType->FName, "SpinEdit");

  TParam* p2 = d.FParameters.Items(1);
  EXPECT_TRUE(p2->FReadOnly);
  EXPECT_TRUE(p2->FIsDiscard);
  EXPECT_EQ(p2->FGroupID, 7);
  EXPECT_EQ(p2->FPermission->FID, 2);
  // A key of 32 characters is generated because P 2 has no PKey.
  EXPECT_EQ(p2->FPKey.size(), 32u) << "a fresh key when none is read";

  TParam* p3 = d.FParameters.Items(2);
  EXPECT_EQ(p3->FDPType, nullptr);
  EXPECT_EQ(p3->FViewType, nullptr);
  EXPECT_EQ(p3->FPermission, nullptr);
  // Unknown IDs leave null pointers instead of failing the read, and MissingReference reports
  // them.
  EXPECT_NE(p3->MissingReference(), "");

  d.LoadFromNode(def);
  // LoadFromNode does not clear the lists first, so 4 + 4 gives 8.
  EXPECT_EQ(d.FParameters.Count(), 8) << "a second read appends";
}

TEST_F(DefineTest, HeaderRules) {
  struct Case {
    const char* info;
    bool locked, lastVersion;
  };
  // Locked is true for "TRUE" but not for "yes". IsLastVersion defaults to true, and only "false"
  // turned it off here.
  const Case cases[] = {
      {"", false, true},
      {"Locked=\"TRUE\" IsLastVersion=\"false\"", true, false},
      {"Locked=\"yes\" IsLastVersion=\"True\"", false, true},
  };
  for (const Case& c : cases) {
    pugi::xml_document doc;
    TDeviceDefine d;
    d.LoadFromNode(ParseXml(doc, Define(c.info, "")));
    EXPECT_EQ(d.FLocked, c.locked) << c.info;
    EXPECT_EQ(d.FIsLastVersion, c.lastVersion) << c.info;
  }
  pugi::xml_document doc;
  TDeviceDefine d;
  // The default is captured before reading, so that an unreadable ModifyTime can be shown to leave
  // it untouched.
  const TDateTime before = d.FModifyTime;
  d.LoadFromNode(ParseXml(doc, "<Define><DefineInfo CreateTime=\"2025-01-02 03:04:05\" ModifyTime=\"bad\" "
                               "BVer=\"1\" MVer=\"2\" SVer=\"100\" DeviceName=\"KV-X\"/></Define>"));
  EXPECT_EQ(MyDateTimeToStr(d.FCreateTime), "2025-01-02 03:04:05");
  EXPECT_EQ(d.FModifyTime, before) << "an unreadable time keeps the previous value";
  // BVer and MVer are padded to two digits and SVer is written as it is: 1, 2 and 100 give
  // 01.02.100.
  EXPECT_EQ(d.Version(), "01.02.100");
  EXPECT_EQ(d.DeviceName(), "KV-X");
  EXPECT_EQ(d.FDeviceClass, "");
  EXPECT_TRUE(d.FIsNew) << "reading from a view leaves a definition new";
}

TEST_F(DefineTest, MalformedRequiredNumbersStopTheRead) {
  // Each body lacks a required number or holds one that is not an integer. The whole read stops
  // with EConvertError instead of skipping the item. An empty Permission counts as malformed,
  // whereas an absent one means 0.
  const char* cases[] = {
      R"(<Properties><P DataType="4" ViewType="6"/></Properties>)",
      R"(<Properties><P ID="1" ViewType="6"/></Properties>)",
      R"(<Properties><P ID="1" DataType="4"/></Properties>)",
      R"(<Properties><P ID="1" DataType="four" ViewType="6"/></Properties>)",
      R"(<Properties><P ID="1" DataType="4" ViewType="6" Group="x"/></Properties>)",
      R"(<Properties><P ID="1" DataType="4" ViewType="6" Permission=""/></Properties>)",
      R"(<PropertyGroups><G Name="no id"/></PropertyGroups>)",
      R"(<ParameterGroups><G ID="1" Permission="1.5"/></ParameterGroups>)",
  };
  for (const char* body : cases) {
    pugi::xml_document doc;
    TDeviceDefine d;
    EXPECT_THROW(d.LoadFromNode(ParseXml(doc, Define("", body))), EConvertError) << body;
  }
  pugi::xml_document doc;
  TDeviceDefine d;
  // A header without MVer also throws.
  EXPECT_THROW(d.LoadFromNode(ParseXml(doc, "<Define><DefineInfo BVer=\"1\" SVer=\"1\"/></Define>")), EConvertError);
  EXPECT_THROW(d.LoadFromNode(ParseXml(doc, "<Define><Properties/></Define>")), EConvertError)
      << "a definition without DefineInfo";
}

TEST_F(DefineTest, WriterRoundTripsAndKeepsUnknownReferences) {
  TScratchDir dir;
  pugi::xml_document doc;
  TDeviceDefine d;
  // Groups carry a PCLabel and the property a ValueList, so the round trip through a file covers
  // nested labels and lists as well as plain attributes.
  d.LoadFromNode(ParseXml(doc, Define("DeviceName=\"KV-1\" DeviceClass=\"DS\"", R"(
    <PropertyGroups><G ID="1"><PCLabel><Items Language="ENU" Text="Main"/></PCLabel></G></PropertyGroups>
    <Properties><P ID="2" Value="KV-1" DataType="18" ViewType="0" IsReadOnly="true" Group="1" Desc="d">
      <ValueList><Items Value="1"><PCLabel><Items Language="ENU" Text="one"/></PCLabel></Items></ValueList>
    </P></Properties>)")));
  d.SaveToFile(dir.File("def.xml"));
  EXPECT_FALSE(d.FIsNew);
  TDeviceDefine back;
  back.LoadFromFile(dir.File("def.xml"));
  const TProperty* p = back.FProperties.GetItemByID(2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->FValue, "KV-1");
  EXPECT_EQ(p->FDesc, "d");
  EXPECT_EQ(p->FGroupID, 1);
  EXPECT_TRUE(p->FReadOnly);
  EXPECT_EQ(p->FValueList.GetValueStr(), d.FProperties.Items(0)->FValueList.GetValueStr());
  EXPECT_EQ(back.PropertyGroups().Items(0)->FPCLabel.GetLabels("ENU"), "Main");
  EXPECT_EQ(back.DeviceClass(), "DS");
  // With no Parameters element, the parameter list is empty.
  EXPECT_TRUE(back.FParameters.Count() == 0);

  pugi::xml_document doc2;
  TDeviceDefine bad;
  // Permission 42 is not in the shipped catalog, so the pointer stays null but the ID that was
  // read is kept in FPermissionID.
  bad.LoadFromNode(ParseXml(doc2, Define("", R"(<Parameters><P ID="7" DataType="4" ViewType="6" Permission="42"/></Parameters>)")));
  // CheckWritable returns text naming each unresolved item, here "Parameter 7". SaveToFile still
  // writes the definition.
  EXPECT_NE(bad.CheckWritable().find("Parameter 7"), std::string::npos) << bad.CheckWritable();
  bad.SaveToFile(dir.File("bad.xml"));
  TDeviceDefine again;
  again.LoadFromFile(dir.File("bad.xml"));
  EXPECT_EQ(again.FParameters.Items(0)->FPermissionID, 42) << "written back with the ID it was read with";
  EXPECT_EQ(again.CheckWritable(), bad.CheckWritable());
}

using ViewTest = LibTest;

TEST_F(ViewTest, ReadingAView) {
  TDeviceView v;
  // LibData("") gives the test data library folder with a trailing "/". LoadFromFile takes a name
  // relative to FLibPath and records it in FViewFile.
  v.FLibPath = LibData("");
  ASSERT_TRUE(v.LoadFromFile("small.dvf"));
  EXPECT_EQ(v.FViewFile, "small.dvf");
  EXPECT_EQ(v.ViewName(), "Test Panel");
  EXPECT_EQ(v.FPropertyViews.Count(), 6);
  EXPECT_EQ(v.FPropertyViews.Items(5)->ViewObjID(), 5) << "an item may appear twice";
  EXPECT_EQ(v.Define().DeviceName(), "KV-TEST01");

  TScratchDir dir;
  // FileType must be exactly "DeviceView", so a lower-case value or a missing attribute is
  // refused. A different root, non-XML text and an absent file are refused too, and each of these
  // returns false instead of throwing.
  dir.Write("case.dvf", "<Root FileType=\"deviceview\"><PropertyViews/><ParameterViews/><Define/></Root>");
  dir.Write("none.dvf", "<Root><PropertyViews/><ParameterViews/><Define/></Root>");
  dir.Write("noroot.dvf", "<View FileType=\"DeviceView\"/>");
  dir.Write("text.dvf", "not xml at all");
  dir.Write("noobj.dvf",
            "<Root FileType=\"DeviceView\"><PropertyViews><V ID=\"4\"/><V ID=\"5\" ViewObjID=\"9\"/></PropertyViews>"
            "<ParameterViews/><Define><DefineInfo BVer=\"0\" MVer=\"0\" SVer=\"1\"/></Define></Root>");
  dir.Write("nodefine.dvf", "<Root FileType=\"DeviceView\"><PropertyViews/><ParameterViews/></Root>");
  TDeviceView w;
  w.FLibPath = dir.Path();
  for (const char* f : {"case.dvf", "none.dvf", "noroot.dvf", "text.dvf", "missing.dvf"})
    EXPECT_FALSE(w.LoadFromFile(f)) << f;
  // Failed loads leave FViewFile empty.
  EXPECT_EQ(w.FViewFile, "");
  ASSERT_TRUE(w.LoadFromFile("noobj.dvf"));
  EXPECT_EQ(w.FPropertyViews.Items(0)->ViewObjID(), 4) << "ViewObjID defaults to the entry's ID";
  EXPECT_EQ(w.FPropertyViews.Items(1)->ViewObjID(), 9);
  // A missing Define is different: the file passes the header checks, then reading the definition
  // throws EConvertError.
  EXPECT_THROW(w.LoadFromFile("nodefine.dvf"), EConvertError);
}

TEST_F(ViewTest, CatalogLookups) {
  TScratchDir dir;
  // The root Version is arbitrary, the element X still counts as an entry, two entries share ID A,
  // B's class is lower-case "ds", and the duplicate A has no DeviceType.
  dir.Write("DevList.xml", R"(<Root Version="something else">
      <View ID="A" ViewName="one" FileName="a.dvf" DeviceType="KV-1" DeviceClass="DS" Version="01.00.00"/>
      <X ID="B" FileName="b.dvf" DeviceType="KV-1" DeviceClass="ds"/>
      <View ID="A" ViewName="dup" DeviceClass="DS"/>
      <View ID="C" FileName="c.dvf" DeviceType="KV-2" DeviceClass="DS" Version="02.00.00"/>
    </Root>)");
  // Only a.dvf and c.dvf exist, so deleting B finds no file to remove.
  dir.Write("a.dvf", "x");
  dir.Write("c.dvf", "x");
  // ViewLib returns the runtime's shared catalog, which is pointed here at the scratch folder.
  TViewManager& lib = ViewLib();
  lib.FLibPath = dir.Path();
  lib.FLibFileName = dir.File("DevList.xml");
  lib.LoadLib();
  ASSERT_EQ(lib.Count(), 4);
  EXPECT_EQ(lib.GetViewByID("A")->ViewName(), "one");
  // ID lookup is case-sensitive and returns the first of duplicate entries.
  EXPECT_EQ(lib.GetViewByID("a"), nullptr);
  // An entry without a Version attribute reads an empty version.
  EXPECT_EQ(lib.Items(1)->Version(), "");
  // Class matching is case-sensitive: the first A, the duplicate A and C have DS, while B's "ds"
  // is not counted.
  EXPECT_EQ(lib.GetViewListByClass("DS").size(), 3u);
  EXPECT_EQ(lib.GetViewListByClass("IM").size(), 0u);
  // Only the first A has both KV-1 and DS, because B's class differs in case.
  EXPECT_EQ(lib.GetViewsFor("KV-1", "DS").size(), 1u);
  // The list holds the distinct device types of class DS, sorted, with the duplicate A's empty
  // type first.
  EXPECT_EQ(lib.GetDeviceTypeListByClass("DS"), (std::vector<std::string>{"", "KV-1", "KV-2"}));
  // DisplayText has the form ViewName(DeviceType_Version).
  EXPECT_EQ(lib.Items(0)->DisplayText(), "one(KV-1_01.00.00)");

  lib.DeleteByID("B");  // its file is already gone
  lib.DeleteByID("nope");
  // This removes only the first entry with ID A, together with its file. The duplicate with the
  // same ID stays and becomes the lookup result.
  lib.DeleteByID("A");
  EXPECT_EQ(lib.Count(), 2);
  EXPECT_FALSE(std::filesystem::exists(dir.File("a.dvf")));
  EXPECT_EQ(lib.GetViewByID("A")->ViewName(), "dup");

  // SaveLib rewrites the catalog. A separate manager then reads back two entries, and the root
  // Version is the writer's own value, not the one that was read.
  lib.SaveLib();
  TViewManager again;
  again.FLibFileName = lib.FLibFileName;
  again.LoadLib();
  ASSERT_EQ(again.Count(), 2);
  EXPECT_EQ(again.Items(1)->FileName(), "c.dvf");
  pugi::xml_document doc;
  doc.load_file(lib.FLibFileName.c_str());
  EXPECT_STREQ(doc.child("Root").attribute("Version").value(), "V2017_1.0");
}

TEST_F(ViewTest, CatalogNeverDeletesOutsideTheLibrary) {
  TScratchDir outside, libDir;
  outside.Write("victim.txt", "keep");
  // FileName climbs out of the library folder with "../" into a sibling scratch folder.
  libDir.Write("DevList.xml", "<Root><View ID=\"E\" FileName=\"../" +
                                  std::filesystem::path(outside.Path()).parent_path().filename().string() +
                                  "/victim.txt\"/></Root>");
  TViewManager& lib = ViewLib();
  lib.FLibPath = libDir.Path();
  lib.FLibFileName = libDir.File("DevList.xml");
  lib.LoadLib();
  // The entry is removed from the catalog, but the file it names outside the library is left in
  // place.
  lib.DeleteByID("E");
  EXPECT_EQ(lib.Count(), 0);
  EXPECT_TRUE(std::filesystem::exists(outside.File("victim.txt")));
}

}  // namespace

namespace {

using ImportTest = LibTest;

TEST_F(ImportTest, NothingIsAddedWhenTheLibraryCannotBeWritten) {
  TScratchDir lib;
  TViewManager& views = ViewLib();
  // The library folder does not exist, so the copied view file cannot be written.
  views.FLibPath = lib.Path() + "no such folder/";
  views.FLibFileName = views.FLibPath + "DevList.xml";
  const std::string source = LibData("small.dvf");
  // small.dvf names a view type the shipped catalog lacks; give it one.
  TPCViewType& slider = PCViewTypeManager().Add();
  slider.FID = 20;
  slider.FName = "Slider";
  EXPECT_THROW(ImportOneView(source), EFileError);
  EXPECT_EQ(views.Count(), 0);

  // The copy is written but the catalog file cannot be: both are taken back.
  views.FLibPath = lib.Path();
  views.FLibFileName = lib.Path() + "DevList.xml";
  // A directory placed at the catalog's path makes the catalog write fail after the view copy has
  // already been written.
  std::filesystem::create_directory(views.FLibFileName);
  EXPECT_THROW(ImportOneView(source), EFileError);
  EXPECT_EQ(views.Count(), 0);
  int files = 0;
  // Only regular files are counted, so the directory at the catalog path is ignored. Zero means
  // the copied view file was deleted again.
  for (const auto& f : std::filesystem::directory_iterator(lib.Path())) files += f.is_regular_file();
  EXPECT_EQ(files, 0);

  // With the directory gone, the catalog can be written and the import succeeds.
  std::filesystem::remove(views.FLibFileName);
  TViewFile* e = ImportOneView(source);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->DeviceType(), "KV-TEST01");
  EXPECT_EQ(e->Version(), "01.02.10");
  EXPECT_EQ(e->DeviceClass(), "IPG");
  EXPECT_TRUE(std::filesystem::exists(lib.Path() + e->FileName()));
  // Importing the same source again gives a second entry with its own ID.
  TViewFile* second = ImportOneView(source);
  EXPECT_NE(second->ViewID(), e->ViewID()) << "the same file twice gives two entries";
  EXPECT_EQ(views.Count(), 2);
}

}  // namespace
