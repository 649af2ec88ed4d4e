// Every XML reader takes the encoding a file declares: views, catalogs, the
// library list and the project file, written in GB2312, GBK, Big5, Windows
// code pages and UTF-16, read with the same captions as their UTF-8 original.
// The fixtures are made here from one UTF-8 original with iconv.
#include <gtest/gtest.h>
#include <iconv.h>

#include "LibTestUtil.h"
#include "library/DPTypeUnit.h"
#include "model/Errors.h"
#include "model/Project.h"
#include "model/XmlEncoding.h"

namespace {

// UTF-8 text in another encoding (a UTF-16 name without byte order gets a mark).
std::string FromUTF8(const std::string& text, const std::string& encoding) {
  // iconv_open returns (iconv_t)-1 for an encoding name it does not know; the failure is recorded
  // with that name, but the function still goes on to convert.
  iconv_t cd = iconv_open(encoding.c_str(), "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << encoding;
  // The output buffer holds four bytes per input byte plus 16. A 10-byte input gets 56 bytes,
  // which is room for a two-byte-per-character encoding plus a byte order mark. After the
  // conversion, dstLeft counts the bytes that were not used.
  std::string in = text, out(text.size() * 4 + 16, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t srcLeft = in.size(), dstLeft = out.size();
  // A single iconv call converts the whole text. A character the target encoding cannot hold makes
  // it return (size_t)-1, and that fails the test for that encoding.
  EXPECT_NE(iconv(cd, &src, &srcLeft, &dst, &dstLeft), static_cast<size_t>(-1)) << encoding;
  iconv_close(cd);
  // Keeps only the bytes iconv wrote: the buffer size minus what is left in dstLeft.
  out.resize(out.size() - dstLeft);
  return out;
}

// The declaration is converted together with the body in FromUTF8, so a UTF-16 file declares its
// encoding in UTF-16 bytes as well.
std::string Declared(const std::string& encoding) {
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n";
}

// A minimal device view: parameter 100 in group 10, shown by one view item. The caption appears as
// the view name, the group label and the parameter label, so each of the three readers' paths can
// be compared after loading.
std::string ViewText(const std::string& caption) {
  return "<Root FileType=\"DeviceView\" ViewName=\"" + caption + "\" Brief=\"\">"
         "<PropertyViews/><ParameterViews><ViewItem ID=\"1\" ViewObjID=\"100\"/></ParameterViews>"
         "<Define><DefineInfo DeviceName=\"KV-ENC\" BVer=\"1\" MVer=\"0\" SVer=\"0\" DeviceClass=\"IM\"/>"
         "<ParameterGroups><ParameterGroup ID=\"10\"><PCLabel><Items Language=\"ENU\" Text=\"" + caption +
         "\"/></PCLabel></ParameterGroup></ParameterGroups>"
         "<Parameters><Parameter ID=\"100\" DataType=\"4\" ViewType=\"6\" DefaultValue=\"1\" MinValue=\"0\" "
         "MaxValue=\"9\" Group=\"10\"><PCLabel><Items Language=\"ENU\" Text=\"" + caption +
         "\"/></PCLabel></Parameter></Parameters></Define></Root>\n";
}

struct TEncoded {
  const char* Encoding;  // as declared and as iconv writes it
  const char* Caption;   // UTF-8, all of it representable in the encoding
};
const TEncoded kEncodings[] = {
    {"GB2312", "设备名称 音量"},
    {"GBK", "扬声器音量 镕"},  // the last character is GBK only
    {"Big5", "設備名稱 鈴聲"},
    {"windows-1250", "Názov zariadenia, hlasitosť"},
    {"windows-1251", "Имя устройства, громкость"},
    {"windows-1252", "Gerätename – Nom de l'appareil"},
    {"UTF-16", "设备 Имя Ü €"},
    {"UTF-16BE", "設備 Názov ß"},
};

using EncodingTest = LibTest;

// For each encoding, the same caption goes through four readers in turn: the device view, the type
// catalog, the library list (which loads that view again) and the project file.
TEST_F(EncodingTest, EveryReaderTakesTheDeclaredEncoding) {
  TScratchDir dir;
  for (const TEncoded& e : kEncodings) {
    SCOPED_TRACE(e.Encoding);
    const std::string caption = e.Caption;
    // Every caption has a non-ASCII character, so the converted bytes must differ from the UTF-8
    // text. That is what the check below asserts. A reader that ignored the declaration would then
    // show a wrong caption.
    auto write = [&](const std::string& name, const std::string& body) {
      const std::string bytes = FromUTF8(Declared(e.Encoding) + body, e.Encoding);
      EXPECT_NE(bytes, Declared(e.Encoding) + body) << "the fixture is not UTF-8";
      dir.Write(name, bytes);
    };

    write("v.dvf", ViewText(caption));
    TDeviceView v;
    // The view takes a name relative to FLibPath. The other readers below take the full path from
    // dir.File.
    v.FLibPath = dir.Path();
    ASSERT_TRUE(v.LoadFromFile("v.dvf"));
    EXPECT_EQ(v.FViewName, caption);
    EXPECT_EQ(v.Define().FParameters.GetItemByID(100)->FPCLabel.GetLabels("ENU"), caption);
    EXPECT_EQ(v.Define().FParamGroups.GetItemByID(10)->FPCLabel.GetLabels("ENU"), caption);

    write("t.xml", "<Root><DPType ID=\"3\" Name=\"Spin\" Desc=\"" + caption + "\"/></Root>\n");
    TPCViewTypeManager types;
    types.LoadFromFile(dir.File("t.xml"));
    ASSERT_EQ(types.Count(), 1);
    EXPECT_EQ(types.GetTypeByID(3)->FDesc, caption);

    write("DevList.xml", "<Root><View ID=\"A\" ViewName=\"" + caption + "\" FileName=\"v.dvf\"/></Root>\n");
    // ViewLib is one shared library. It is cleared each round, so an entry from the previous
    // encoding cannot make Count() come out wrong.
    TViewManager& lib = ViewLib();
    lib.Clear();
    lib.FLibPath = dir.Path();
    lib.FLibFileName = dir.File("DevList.xml");
    // LoadLib reads DevList.xml and also opens the v.dvf written earlier in this round. That is
    // why DeviceView() is expected to be non-null and to carry the converted caption.
    lib.LoadLib();
    ASSERT_EQ(lib.Count(), 1);
    EXPECT_EQ(lib.Items(0)->ViewName(), caption);
    ASSERT_NE(lib.Items(0)->DeviceView(), nullptr);
    EXPECT_EQ(lib.Items(0)->DeviceView()->FViewName, caption);

    write("p.pf", "<Root FileType=\"QM-Project\"><Project Name=\"" + caption + "\"/></Root>\n");
    TProject p;
    ASSERT_TRUE(p.LoadFromFile(dir.File("p.pf"))) << p.LoadError();
    EXPECT_EQ(p.Name, caption);
  }
}

// Two inputs every reader must refuse: a declaration naming an encoding that does not exist, and a
// Big5 declaration followed by bytes the conversion is expected to reject. The body after the
// declaration is plain ASCII.
TEST_F(EncodingTest, AnUnknownEncodingOrBadBytesAreRefusedByEachReader) {
  TScratchDir dir;
  for (const std::string& bytes :
       {Declared("x-no-such-encoding"), Declared("Big5") + "<!-- \xFF\xFF -->"}) {
    SCOPED_TRACE(bytes);
    dir.Write("v.dvf", bytes + ViewText("x"));
    TDeviceView v;
    v.FLibPath = dir.Path();
    EXPECT_FALSE(v.LoadFromFile("v.dvf")) << "the import reports \"Invalid device view file!\"";

    dir.Write("t.xml", bytes + "<Root/>");
    TPCViewTypeManager types;
    // try/catch is used instead of EXPECT_THROW because the message text of the exception is
    // checked as well.
    try {
      types.LoadFromFile(dir.File("t.xml"));
      ADD_FAILURE() << "read";
    } catch (const EFileError& e) {
      EXPECT_NE(std::string(e.what()).find("cannot be read"), std::string::npos) << e.what();
    }

    dir.Write("DevList.xml", bytes + "<Root/>");
    // Only the list file name is changed here; FLibPath keeps whatever the library held before.
    ViewLib().FLibFileName = dir.File("DevList.xml");
    EXPECT_THROW(ViewLib().LoadLib(), EFileError);

    dir.Write("p.pf", bytes + "<Root FileType=\"QM-Project\"/>");
    TProject p;
    EXPECT_FALSE(p.LoadFromFile(dir.File("p.pf")));
    EXPECT_NE(p.LoadError().find("cannot be read"), std::string::npos) << p.LoadError();
  }
  // XmlToUTF8 converts its argument in place. On failure it reports through error and returns
  // false.
  std::string error, bytes = Declared("x-no-such-encoding");
  EXPECT_FALSE(XmlToUTF8(bytes, error));
  EXPECT_EQ(error, "unknown encoding \"x-no-such-encoding\"");
  EXPECT_EQ(bytes, Declared("x-no-such-encoding")) << "left as it was";
}

TEST(XmlEncoding, WhatTheBytesDeclare) {
  struct TCase {
    std::string Bytes, Encoding;
  };
  // An empty result means no conversion: no declaration, a UTF-8 mark, UTF-8, or a UTF-16
  // declaration written in 8-bit bytes. "gb2312" maps to "GBK". Single quotes and spaces around
  // '=' are accepted. A byte order mark or a zero first byte selects UTF-16 or UTF-32.
  for (const TCase& c : std::vector<TCase>{
           {"<Root/>", ""},
           {"\xEF\xBB\xBF<Root/>", ""},
           {Declared("utf-8") + "<Root/>", ""},
           {Declared("UTF-16") + "<Root/>", ""},  // 8-bit bytes whatever the declaration says
           {Declared("gb2312"), "GBK"},
           {"<?xml version='1.0' encoding = 'windows-1251' ?><Root/>", "windows-1251"},
           {std::string("\xFF\xFE<\0", 4), "UTF-16LE"},
           {std::string("\0<\0?", 4), "UTF-16BE"},
           {std::string("\xFF\xFE\0\0", 4), "UTF-32LE"},
       }) {
    EXPECT_EQ(XmlDeclaredEncoding(c.Bytes), c.Encoding) << c.Bytes;
  }
}

}  // namespace
