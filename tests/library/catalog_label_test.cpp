// Type catalogs, multi-language labels and value lists.
#include <gtest/gtest.h>

#include "LibTestUtil.h"
#include "i18n/Language.h"
#include "library/DPTypeUnit.h"
#include "library/MultiLangLabel.h"
#include "model/Errors.h"

namespace {

// Switches the process-wide current language for one scope and puts the earlier index back in the
// destructor, so a failing expectation cannot leave another language set for later tests.
class LanguageGuard {
public:
  explicit LanguageGuard(const char* code) : FOld(CurrLanguageIndex()) {
    SetCurrLanguageIndex(LanguageIndexOf(code));
  }
  ~LanguageGuard() { SetCurrLanguageIndex(FOld); }

private:
  int FOld;
};

TEST(Catalogs, ReadingRulesAndWriterForm) {
  TScratchDir dir;
  // The element names A, B and C are arbitrary, because the reader takes every child of Root as an
  // entry and goes by its attributes. Two entries share ID 4 so that lookup order can be checked.
  dir.Write("DataType.xml",
            R"(<Root><A ID="4" Name="U8" KNXType="DPT 5" Type="Byte" Length="1" FixLen="true"/>)"
            R"(<B ID="4" Name="second" Length="9" FixLen="1"/><C ID="6" Length="2"/></Root>)");
  TDPTypeManager types;
  types.LoadFromFile(dir.File("DataType.xml"));
  ASSERT_EQ(types.Count(), 3);
  EXPECT_FALSE(types.GetDPTypes(0)->FFixLen) << "only \"1\" sets the flag";
  EXPECT_TRUE(types.GetDPTypes(1)->FFixLen);
  EXPECT_EQ(types.GetDPTypeByID(4)->Name(), "U8") << "first entry with an ID wins";
  EXPECT_EQ(types.GetDPTypeByID(6)->FTypeName, "");
  EXPECT_EQ(types.GetDPTypeByID(99), nullptr);
  EXPECT_EQ(types.GetDPTypes(3), nullptr);
  EXPECT_EQ(types.GetDPTypes(-1), nullptr);

  // The writer names each entry DPType whatever element it was read from, and writes FixLen as "0"
  // for the entry that was read with "true".
  types.SaveToFile(dir.File("out.xml"));
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(dir.File("out.xml").c_str()));
  pugi::xml_node first = doc.child("Root").first_child();
  EXPECT_STREQ(first.name(), "DPType");
  EXPECT_STREQ(first.attribute("FixLen").value(), "0");
  EXPECT_STREQ(first.attribute("KNXType").value(), "DPT 5");

  dir.Write("Permission.xml", R"(<Root><P ID="1" Name="Installer" Value="300"/></Root>)");
  TPermissionManager perms;
  perms.LoadFromFile(dir.File("Permission.xml"));
  // 300 does not fit in a byte, so 300 − 256 = 44 is what remains.
  EXPECT_EQ(perms.GetPermissionByID(1)->FValue, 44) << "Value is kept in 8 bits";
}

TEST(Catalogs, Failures) {
  TScratchDir dir;
  TPCViewTypeManager views;
  // The stale entry shows that LoadFromFile clears the catalog before it opens the file.
  views.Add().FName = "stale";
  EXPECT_THROW(views.LoadFromFile(dir.File("missing.xml")), EFileError);
  EXPECT_EQ(views.Count(), 0) << "the catalog is emptied before the read fails";

  // A truncated document, and at the next step a root not named Root, both fail as file errors. A
  // bad number further on is a conversion error instead.
  dir.Write("bad.xml", "<Root><DPType ID=\"1\"");
  EXPECT_THROW(views.LoadFromFile(dir.File("bad.xml")), EFileError);

  dir.Write("noroot.xml", "<Catalog/>");
  EXPECT_THROW(views.LoadFromFile(dir.File("noroot.xml")), EFileError);

  // The second entry's ID "x2" is not a number. The error text quotes the attribute name, which
  // the catch below checks for.
  dir.Write("num.xml", R"(<Root><V ID="1" Name="Label"/><V ID="x2" Name="CheckBox"/><V ID="3"/></Root>)");
  try {
    views.LoadFromFile(dir.File("num.xml"));
    FAIL() << "a bad ID must stop the read";
  } catch (const EConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("\"ID\""), std::string::npos) << e.what();
  }
  EXPECT_EQ(views.Count(), 1) << "entries read before the bad one stay";

  // A data type entry must have Length, so one without it fails the whole read.
  dir.Write("nolen.xml", R"(<Root><T ID="1"/></Root>)");
  TDPTypeManager types;
  EXPECT_THROW(types.LoadFromFile(dir.File("nolen.xml")), EConvertError);
}

TEST(Labels, CurrentLanguageFallsBackToEnglish) {
  TMuiltiLangLabel l;
  EXPECT_EQ(l.CurrLangLabel(), "");
  // Codes are matched regardless of case, so "enu" serves as the English fallback. AddLabel
  // appends even when the code is already present, so DEU is held twice.
  l.AddLabel("enu", "Volume");
  l.AddLabel("CHS", "");
  l.AddLabel("DEU", "Lautstärke");
  l.AddLabel("DEU", "second");
  {
    LanguageGuard g("CHS");
    EXPECT_EQ(l.CurrLangLabel(), "Volume") << "empty CHS text, lower-case enu key";
  }
  {
    LanguageGuard g("DEU");
    EXPECT_EQ(l.CurrLangLabel(), "Lautstärke") << "the first pair of a code wins";
  }
  l.SetLabels("chs", "音量");
  EXPECT_EQ(l.GetLabels("CHS"), "音量");
  // Trace of the count: enu, CHS, DEU and DEU make four pairs. SetLabels("chs") changes the CHS
  // text in place instead of adding a fifth pair.
  EXPECT_EQ(l.LabelCount(), 4) << "SetLabels replaced the existing pair";
}

TEST(Labels, TextForm) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, std::string>> pairs;
  };
  // Text form: "@@" separates pairs and the first "::" splits code from text, so "a::b" stays
  // whole as text. "#13#10" stands for CR LF. A part without "::" and an empty trailing part are
  // both dropped.
  const Case cases[] = {
      {"ENU::A@@FRA::B", {{"ENU", "A"}, {"FRA", "B"}}},
      {"ENU::line1#13#10line2", {{"ENU", "line1\r\nline2"}}},
      {"ENU::A@@no separator", {{"ENU", "A"}}},
      {"ENU::a::b@@", {{"ENU", "a::b"}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    TMuiltiLangLabel l;
    // The stale pair must vanish in every case, because SetLabelStr replaces the whole list, even
    // when given an empty string.
    l.AddLabel("XXX", "stale");
    l.SetLabelStr(c.text);
    ASSERT_EQ(l.LabelCount(), static_cast<int>(c.pairs.size())) << c.text;
    for (size_t i = 0; i < c.pairs.size(); ++i) {
      EXPECT_EQ(l.Item(static_cast<int>(i)).FLanguage, c.pairs[i].first) << c.text;
      EXPECT_EQ(l.Item(static_cast<int>(i)).FText, c.pairs[i].second) << c.text;
    }
  }
  TMuiltiLangLabel l;
  l.AddLabel("ENU", "A");
  l.AddLabel("FRA", "x\r\ny");
  EXPECT_EQ(l.GetLabelStr(), "ENU::A@@FRA::x#13#10y");
}

TEST(ValueLists, TextAndElementForms) {
  TValueList v;
  // Value list text form: "@:@" separates items, "@$@" splits a value from its caption, and "@!@"
  // splits the caption from the description. Each caption is itself a label string in the "@@" and
  // "::" form.
  v.SetValueStr("1@$@ENU::Low@!@ENU::quiet@:@2@$@ENU::High@@DEU::Hoch@!@@:@3");
  ASSERT_EQ(v.ValueCount(), 3);
  EXPECT_EQ(v.GetValues(0)->FValue, "1");
  EXPECT_EQ(v.GetValues(0)->FPCDesc.GetLabels("ENU"), "quiet");
  EXPECT_EQ(v.GetValues(1)->FPCLabel.GetLabels("DEU"), "Hoch");
  EXPECT_EQ(v.GetValues(2)->FValue, "3") << "a part without captions keeps its value";
  EXPECT_EQ(v.GetValues(3), nullptr);
  // The writer always emits both separators, so the caption-less item "3" comes back as "3@$@@!@",
  // with an empty caption and an empty description.
  EXPECT_EQ(v.GetValueStr(), "1@$@ENU::Low@!@ENU::quiet@:@2@$@ENU::High@@DEU::Hoch@!@@:@3@$@@!@");

  // Element form round trip, and absent elements read as empty but are written.
  pugi::xml_document doc;
  pugi::xml_node owner = doc.append_child("Owner");
  v.SaveToNode(owner, "ValueList");
  TValueList back;
  back.LoadFromNode(owner, "ValueList");
  EXPECT_EQ(back.GetValueStr(), v.GetValueStr());
  TValueList copy(v);
  EXPECT_EQ(copy.GetValueStr(), v.GetValueStr());

  // Reading from an owner that lacks the named element empties the list or label, which drops the
  // stale pair. Saving still writes the element even when it is empty.
  pugi::xml_document empty;
  pugi::xml_node bare = empty.append_child("Owner");
  back.LoadFromNode(bare, "ValueList");
  EXPECT_EQ(back.ValueCount(), 0);
  TMuiltiLangLabel lbl;
  lbl.AddLabel("ENU", "stale");
  lbl.LoadFromNode(bare, "PCLabel");
  EXPECT_EQ(lbl.LabelCount(), 0);
  lbl.SaveToNode(bare, "PCLabel");
  back.SaveToNode(bare, "ValueList");
  EXPECT_TRUE(bare.child("PCLabel"));
  EXPECT_TRUE(bare.child("ValueList"));
}

}  // namespace
