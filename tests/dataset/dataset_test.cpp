/*
 * Tests the in-memory data set and its typed fields: posting checks, text conversion for string,
 * integer and boolean fields, navigation, bookmarks, row events and observer notices.
 * TBuildingTable builds a five-field table with required fields, a range and a key filled by
 * OnNewRecord. ErrorOf turns a thrown exception into its message, so refusals can be compared as
 * text. Messages come from the language strings, so tests that depend on them call
 * ResetLangStrings first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataset/DataSet.h"
#include "i18n/Lang.h"
#include "i18n/Messages.h"
#include "i18n/ScriptedMessageBoxes.h"
#include <functional>
#include <optional>

namespace {
// The building grid's table: ID (read-only after insert), No. and Name required.
struct TBuildingTable {
  // Members are initialised in declaration order, so ds exists before the field references are
  // bound to the fields it adds. The constructor then opens the table with those five fields.
  TMyADODataSet ds;
  TMyStringField& id = ds.AddStringField("ID", 32);
  TMyStringField& no = ds.AddStringField("BuildingNo", 10);
  TMyStringField& name = ds.AddStringField("BuildingName", 128);
  TMyIntegerField& floors = ds.AddIntegerField("Floors");
  TMyBooleanField& sel = ds.AddBooleanField("Selected");
  // Counts the new rows. Each row's ID is "ID" plus the count, so the first row gets ID1, and a
  // cancelled row still uses up its number.
  int counter = 0;
  TBuildingTable() {
    id.EditReadOnly = true;
    no.AllowEmpty = false;
    no.SetDisplayLabel("No.");
    name.AllowEmpty = false;
    name.SetDisplayLabel("Name");
    floors.MinValue = 1;
    floors.MaxValue = 99;
    sel.CustomDisplayTrue = "Yes";
    sel.CustomDisplayFalse = "No";
    ds.OnNewRecord = [this](TMyADODataSet& d) { d.FieldByName("ID").SetAsString("ID" + std::to_string(++counter)); };
    ds.CreateDataSet();
  }
  // Appends a row with the two required fields set and posts it. Post throws if either field is
  // empty.
  void Add(const std::string& n, const std::string& nm) {
    ds.Append();
    no.SetText(n);
    name.SetText(nm);
    ds.Post();
  }
};

// Returns the message of any std::exception that f throws, or an empty string if none is thrown.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}
}  // namespace

// Required-field checks run before range checks. Neither BeforePost nor AfterPost is called while
// a field check fails. After any refusal the row stays in insert mode with its entered values.
TEST(DataSet, PostingChecksRunInOrderAndRefusalsKeepTheRow) {
  ResetLangStrings();
  TScriptedMessageBoxes boxes;
  TMessageBoxesGuard guard(boxes);
  TBuildingTable t;
  std::vector<std::string> calls;
  t.ds.BeforePost = [&](TMyADODataSet&) { calls.push_back("before"); };
  t.ds.AfterPost = [&](TMyADODataSet& d) { calls.push_back("after " + d.FieldByName("BuildingNo").AsString()); };

  t.ds.Append();
  t.floors.SetAsString("5");
  t.floors.MaxValue = 3;  // out of range now, but the empty check comes first
  EXPECT_EQ(ErrorOf([&] { t.ds.Post(); }), "Please input field [No.]");
  t.no.SetText("   ");  // blanks are null
  EXPECT_TRUE(t.no.IsNull());
  EXPECT_EQ(ErrorOf([&] { t.ds.Post(); }), "Please input field [No.]");
  t.no.SetText("7");
  t.name.SetText("Tower");
  EXPECT_EQ(ErrorOf([&] { t.ds.Post(); }), "Field [Floors] illegal range of input");
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(t.ds.State(), TDataSetState::dsInsert);
  EXPECT_EQ(t.name.AsString(), "Tower");

  // The frame's own check refuses with ErrorMsg: the row still stays.
  t.floors.MaxValue = 99;
  // The handler refuses only on its first call. That refusal comes out of Post as EAbort, and no
  // row is stored.
  t.ds.BeforePost = [&](TMyADODataSet&) {
    calls.push_back("before");
    if (calls.size() == 1) ErrorMsg("This building No. alread exists!");
  };
  EXPECT_THROW(t.ds.Post(), EAbort);
  EXPECT_EQ(t.ds.State(), TDataSetState::dsInsert);
  EXPECT_EQ(t.ds.GetRecordCount(), 0);
  t.ds.Post();
  // The second Post passes, so there are two before entries and one after entry, and AfterPost
  // sees the posted No. 7.
  EXPECT_EQ(calls, (std::vector<std::string>{"before", "before", "after 7"}));
  EXPECT_EQ(t.ds.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(t.ds.GetRecordCount(), 1);
  EXPECT_EQ(t.id.AsString(), "ID1");
}

// The translated format is used with the field's display label put in for %s.
TEST(DataSet, TranslatedMessagesAreUsed) {
  ResetLangStrings();
  SetLangStr("DB_InputFieldValue", "Bitte Feld [%s] eingeben");
  TBuildingTable t;
  t.ds.Append();
  EXPECT_EQ(ErrorOf([&] { t.ds.Post(); }), "Bitte Feld [No.] eingeben");
  ResetLangStrings();
}

// Trailing blanks, tabs and line ends are dropped, but leading blanks are kept. All-blank text is
// null. The size 4 cuts the text by characters, so abcdef becomes abcd.
TEST(DataSet, TextFieldConversions) {
  TMyADODataSet ds;
  auto& s = ds.AddStringField("S", 4);
  ds.CreateDataSet();
  ds.Append();
  struct {
    std::string in;
    bool null;
    std::string out;
  } cases[] = {
      {"ab  ", false, "ab"},
      {"ab\t\r\n", false, "ab"},
      {"  ab", false, "  ab"},
      {"   ", true, ""},
      {"", true, ""},
      {"abcdef", false, "abcd"},
      {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA4", false, "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"},  // characters, not bytes
  };
  for (const auto& c : cases) {
    s.SetText(c.in);
    EXPECT_EQ(s.IsNull(), c.null) << c.in;
    EXPECT_EQ(s.AsString(), c.out) << c.in;
  }
}

// Text is trimmed and may carry a sign, and empty text is null. A value that is not a whole number
// is a format error. A value outside 32 bits is a range error, for example 2147483648, one past
// INT32_MAX.
TEST(DataSet, IntegerFieldConversions) {
  ResetLangStrings();
  TMyADODataSet ds;
  auto& i = ds.AddIntegerField("N");
  ds.CreateDataSet();
  ds.Append();
  struct {
    std::string in;
    std::string error;  // empty: accepted
    bool null;
    int32_t value;
  } cases[] = {
      {"5", "", false, 5},
      {" -12 ", "", false, -12},
      {"+3", "", false, 3},
      {"", "", true, 0},
      {"2147483647", "", false, 2147483647},
      {"-2147483648", "", false, INT32_MIN},
      {"1a2", "Wrong format digits!", false, 0},
      {"12.5", "Wrong format digits!", false, 0},
      {"-", "Wrong format digits!", false, 0},
      {"2147483648", "Field [N] illegal range of input", false, 0},
      {"99999999999999999999999", "Field [N] illegal range of input", false, 0},
  };
  for (const auto& c : cases) {
    // Each case starts from 77, so a refused text can be seen to leave the value unchanged.
    i.SetAsInteger(77);
    std::string err = ErrorOf([&] { i.SetText(c.in); });
    EXPECT_EQ(err, c.error) << c.in;
    if (!c.error.empty()) {
      EXPECT_EQ(i.AsInteger(), 77) << "a refused text keeps the value";
      continue;
    }
    EXPECT_EQ(i.IsNull(), c.null) << c.in;
    EXPECT_EQ(i.AsInteger(), c.value) << c.in;
  }

  // Zero hiding, display format and limits.
  i.SetAsInteger(0);
  // ZeroHide is on by default here, so zero shows as empty text but is not null.
  EXPECT_EQ(i.AsString(), "");
  EXPECT_EQ(i.DisplayText(), "");
  EXPECT_FALSE(i.IsNull());
  i.SetText("5");
  EXPECT_EQ(i.AsString(), "5");
  i.ZeroHide = false;
  i.SetAsInteger(0);
  EXPECT_EQ(i.AsString(), "0");
  // DisplayFormat changes only DisplayText; AsString keeps the plain digits.
  i.DisplayFormat = "#,##0";
  i.SetAsInteger(1234567);
  EXPECT_EQ(i.DisplayText(), "1,234,567");
  EXPECT_EQ(i.AsString(), "1234567");
  // The limits also apply to SetAsInteger and include both ends, so -5 is accepted and 6 is
  // refused.
  i.MinValue = -5;
  i.MaxValue = 5;
  EXPECT_EQ(ErrorOf([&] { i.SetAsInteger(6); }), "Field [N] illegal range of input");
  EXPECT_NO_THROW(i.SetAsInteger(-5));
}

// Text is matched without regard to case against words, single letters and 1 or 0. Empty text is
// null, and any other text is refused, including Null.
TEST(DataSet, BooleanFieldConversions) {
  ResetLangStrings();
  TMyADODataSet ds;
  auto& b = ds.AddBooleanField("B");
  ds.CreateDataSet();
  ds.Append();
  b.CustomDisplayTrue = "Yes";
  b.CustomDisplayFalse = "No";
  struct {
    const char* in;
    int want;  // 1 true, 0 false, -1 null, 2 refused
  } cases[] = {
      {"yes", 1}, {"YES", 1}, {"1", 1}, {"y", 1}, {"T", 1}, {"true", 1},
      {"n", 0},   {"No", 0},  {"0", 0}, {"f", 0}, {"FALSE", 0}, {"", -1},
      {"maybe", 2}, {"2", 2}, {"Null", 2},
  };
  for (const auto& c : cases) {
    // Clear runs before each case, so a value left from the previous case cannot hide a null.
    b.Clear();
    std::string err = ErrorOf([&] { b.SetText(c.in); });
    if (c.want == 2) {
      EXPECT_EQ(err, "Illegal input!") << c.in;
      continue;
    }
    EXPECT_EQ(err, "") << c.in;
    EXPECT_EQ(b.IsNull(), c.want == -1) << c.in;
    if (c.want >= 0) {
      EXPECT_EQ(b.AsBoolean(), c.want == 1) << c.in;
    }
  }

  // DisplayText uses the custom word when it is set, a language string when it is unset, and the
  // plain word when it is empty. AsString gives True, False or Null in each case.
  struct {
    std::optional<std::string> customTrue;
    TFieldValue v;
    std::string display, text;
  } shows[] = {
      {"Yes", true, "Yes", "True"},
      {std::nullopt, true, "Yes", "True"},  // unset: the "DB_Yes" string
      {"", true, "True", "True"},           // empty: the "DB_BooleanTrue" string
      {"Yes", false, "No", "False"},
      {"Yes", TFieldValue{}, "Null", "Null"},
  };
  for (const auto& s : shows) {
    b.CustomDisplayTrue = s.customTrue;
    b.SetValue(s.v);
    EXPECT_EQ(b.DisplayText(), s.display);
    EXPECT_EQ(b.AsString(), s.text);
  }

  // The yes/no words of the current language are accepted too.
  SetLangStr("DB_Yes", "Ja");
  // With no custom word, the language's yes word is matched, in any case, so "ja" gives true.
  b.CustomDisplayTrue.reset();
  b.SetText("ja");
  EXPECT_TRUE(b.AsBoolean());
  ResetLangStrings();
}

// EditReadOnly allows changes only while inserting. In edit mode, setting the field throws
// EDataSetError, while the other fields can still be changed.
TEST(DataSet, EditReadOnlyFieldChangesOnlyWhileInserting) {
  TBuildingTable t;
  t.ds.Append();
  EXPECT_TRUE(t.id.CanModify());
  t.id.SetText("MANUAL");
  t.no.SetText("1");
  t.name.SetText("A");
  t.ds.Post();
  t.ds.Edit();
  EXPECT_FALSE(t.id.CanModify());
  EXPECT_THROW(t.id.SetText("OTHER"), EDataSetError);
  t.name.SetText("B");
  t.ds.Post();
  EXPECT_EQ(t.id.AsString(), "MANUAL");
  EXPECT_EQ(t.name.AsString(), "B");
}

// CreateDataSet on an open table throws. After Close the table refuses rows until it is created
// again, empty but with the same field objects. FieldByName finds them without regard to case.
TEST(DataSet, CloseThenCreateGivesAnEmptyTableWithTheSameFields) {
  TBuildingTable t;
  t.Add("1", "A");
  EXPECT_THROW(t.ds.CreateDataSet(), EDataSetError);
  t.ds.Close();
  EXPECT_FALSE(t.ds.Active());
  EXPECT_THROW(t.ds.Append(), EDataSetError);
  t.ds.CreateDataSet();
  EXPECT_EQ(t.ds.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(t.ds.GetRecordCount(), 0);
  EXPECT_TRUE(t.ds.IsEmpty());
  EXPECT_EQ(t.ds.FieldCount(), 5);
  EXPECT_EQ(&t.ds.FieldByName("buildingno"), &t.no);
  t.Add("2", "B");
  EXPECT_EQ(t.ds.GetRecordCount(), 1);
}

// Locate with several semicolon-separated fields needs every value to match. A miss leaves the
// cursor where it was.
TEST(DataSet, NavigationLocateAndBookmarks) {
  TBuildingTable t;
  t.Add("1", "A");
  t.Add("2", "B");
  t.Add("3", "C");
  std::vector<std::string> seen;
  for (t.ds.First(); !t.ds.Eof(); t.ds.Next()) seen.push_back(t.name.AsString());
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C"}));

  ASSERT_TRUE(t.ds.Locate("BuildingNo", {std::string("2")}));
  EXPECT_EQ(t.name.AsString(), "B");
  TBookmark b = t.ds.GetBookmark();
  EXPECT_FALSE(t.ds.Locate("BuildingNo;BuildingName", {std::string("2"), std::string("C")}));
  EXPECT_EQ(t.name.AsString(), "B");  // no match: the current row stays
  ASSERT_TRUE(t.ds.Locate("BuildingNo;BuildingName", {std::string("3"), std::string("C")}));

  // Inserting before and deleting other rows keeps the bookmark's row.
  t.ds.First();
  // Insert places the new row before the current first row, so it becomes row 1. The bookmark
  // follows B rather than B's position, and it becomes invalid once B is deleted.
  t.ds.Insert();
  t.no.SetText("0");
  t.name.SetText("Z");
  t.ds.Post();
  EXPECT_EQ(t.ds.RecNo(), 1);
  ASSERT_TRUE(t.ds.Locate("BuildingName", {std::string("A")}));
  t.ds.Delete();
  t.ds.GotoBookmark(b);
  EXPECT_EQ(t.name.AsString(), "B");
  t.ds.Delete();
  EXPECT_FALSE(t.ds.BookmarkValid(b));
  EXPECT_THROW(t.ds.GotoBookmark(b), EDataSetError);
  EXPECT_EQ(t.ds.GetRecordCount(), 2);
}

TEST(DataSet, NewRowsEventsCancelAndLeaving) {
  TBuildingTable t;
  t.floors.DefaultValue = int32_t{1};
  std::vector<std::string> events;
  t.ds.BeforeDelete = [&](TMyADODataSet& d) { events.push_back("before delete " + d.FieldByName("ID").AsString()); };
  t.ds.AfterDelete = [&](TMyADODataSet&) { events.push_back("after delete"); };

  t.ds.Append();
  // OnNewRecord runs first, and the field defaults are applied after it.
  EXPECT_EQ(t.id.AsString(), "ID1");      // OnNewRecord
  EXPECT_EQ(t.floors.AsInteger(), 1);      // then the defaults
  t.ds.Cancel();
  EXPECT_EQ(t.ds.GetRecordCount(), 0);

  t.Add("1", "A");
  t.ds.Edit();
  t.name.SetText("changed");
  t.ds.First();  // leaving a modified row posts it
  EXPECT_EQ(t.ds.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(t.name.AsString(), "changed");

  t.ds.Append();  // an untouched new row is dropped on leaving it
  t.ds.First();
  EXPECT_EQ(t.ds.GetRecordCount(), 1);

  t.ds.Append();
  t.no.SetText("2");
  EXPECT_THROW(t.ds.First(), EDataSetError);  // leaving posts, and the post is refused
  EXPECT_EQ(t.ds.State(), TDataSetState::dsInsert);
  t.ds.Cancel();

  // The remaining row's ID is ID2: the cancelled ID1 used up the first number.
  t.ds.Delete();
  EXPECT_EQ(events, (std::vector<std::string>{"before delete ID2", "after delete"}));
  EXPECT_TRUE(t.ds.IsEmpty());
  // Delete on an empty table throws.
  EXPECT_THROW(t.ds.Delete(), EDataSetError);
}

// DisableControls nests, so notices are held until each call is matched by EnableControls. The
// observer then gets a single DataSetChanged instead of the held row events.
TEST(DataSet, DisableControlsHoldsNotificationsUntilTheLastEnable) {
  struct TCounter : IDataSetObserver {
    int changed = 0, resets = 0, inserted = 0;
    void DataSetChanged() override { ++resets; }
    void RowChanged(int) override { ++changed; }
    void RowInserted(int) override { ++inserted; }
  } obs;
  TBuildingTable t;
  t.ds.AddObserver(&obs);
  t.Add("1", "A");
  EXPECT_EQ(obs.inserted, 1);
  EXPECT_GT(obs.changed, 0);
  EXPECT_EQ(t.ds.ViewRowCount(), 1);

  obs = {};
  t.ds.DisableControls();
  t.ds.DisableControls();
  t.Add("2", "B");
  t.ds.EnableControls();
  EXPECT_EQ(obs.changed + obs.inserted + obs.resets, 0);
  t.ds.EnableControls();
  EXPECT_EQ(obs.resets, 1);
  EXPECT_EQ(obs.changed + obs.inserted, 0);

  // While inserting, the grid sees the new row at its place.
  t.ds.First();
  t.ds.Insert();
  t.name.SetText("new");
  // While inserting, the view already counts the unposted row, at the cursor position before A.
  EXPECT_EQ(t.ds.ViewRowCount(), 3);
  EXPECT_EQ(std::get<std::string>(t.ds.ViewValue(0, t.name.Index())), "new");
  EXPECT_EQ(std::get<std::string>(t.ds.ViewValue(1, t.name.Index())), "A");
  t.ds.RemoveObserver(&obs);

  // An observer that outlives the data set (a grid of a frame member) is told.
  struct TGone : IDataSetObserver {
    bool gone = false;
    void DataSetDestroyed() override { gone = true; }
  } g;
  { TMyADODataSet d; d.AddObserver(&g); }
  EXPECT_TRUE(g.gone);
}
