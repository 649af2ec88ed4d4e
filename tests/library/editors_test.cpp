// Editor kinds (without widgets) and their registry.
#include <gtest/gtest.h>

#include "LibTestUtil.h"
#include "library/DeviceDefine.h"
#include "library/ViewTypeEditors.h"
#include "model/Errors.h"

namespace {

// Records one notification: the item ID and its text before and after the change.
struct Change {
  int32_t id;
  std::string oldValue, newValue;
};

// Every editor made in a test shares one parameter and one row. Item reconfigures that same
// FParam, so editors made earlier also see the new settings.
class EditorTest : public LibTest {
protected:
  // An item of the given data type with limits, default and a value list.
  TParam& Item(int dataType, const std::string& def = "", const std::string& mn = "", const std::string& mx = "") {
    FParam.FID = 42;
    // The data type is looked up by ID in the shipped catalog, while the limits and default are
    // kept as text.
    FParam.FDPType = DPTManager().GetDPTypeByID(dataType);
    FParam.FDefaultValue = def;
    FParam.FMinValue = mn;
    FParam.FMaxValue = mx;
    return FParam;
  }
  // Looks up the kind's factory, attaches the parameter and optionally the row, routes
  // notifications into FChanges, and calls SetInitParam(true) so that the default is shown before
  // any test step.
  std::unique_ptr<TPTBaseProperties> Make(const std::string& kind, bool withRow = true) {
    const TEditorKindFactory* f = GetViewTypeCtrlProperties(kind);
    EXPECT_NE(f, nullptr) << kind;
    auto e = (*f)();
    e->Param = &FParam;
    if (withRow) e->Row = &FRow;
    e->OnValueChange = [this](int32_t id, const std::string& o, const std::string& n) {
      FChanges.push_back({id, o, n});
    };
    e->SetInitParam(true);
    return e;
  }
  TParam FParam;
  TEditorRow FRow;
  std::vector<Change> FChanges;
};

TEST_F(EditorTest, RegistryMatchesAnyCase) {
  for (const char* name : {"Label", "checkbox", "COMBOBOX", "HexEdit", "ipedit", "MemoEdit", "SpinEdit", "textedit"})
    EXPECT_NE(GetViewTypeCtrlProperties(name), nullptr) << name;
  EXPECT_EQ(GetViewTypeCtrlProperties("Slider"), nullptr);
  EXPECT_EQ(GetViewTypeCtrlProperties(""), nullptr);
  // The editor reports its canonical KindName whatever case was used for the lookup.
  EXPECT_STREQ((*GetViewTypeCtrlProperties("textedit"))()->KindName(), "TextEdit");

  // Lookups ignore case, so "Slider" duplicates "slider" and the first registration is the one
  // kept.
  RegisterViewTypeProperties("slider", [] { return std::unique_ptr<TPTBaseProperties>(new TPTSpinEditProperties); });
  RegisterViewTypeProperties("Slider", [] { return std::unique_ptr<TPTBaseProperties>(new TPTLabelProperties); });
  EXPECT_STREQ((*GetViewTypeCtrlProperties("SLIDER"))()->KindName(), "SpinEdit") << "the first registration wins";
  TLibRuntime other;  // a fresh runtime has only the eight kinds
  EXPECT_EQ(GetViewTypeCtrlProperties("Slider"), nullptr);
}

TEST_F(EditorTest, ValuesWithoutARow) {
  Item(6, "5", "0", "9");
  // Without a row each kind shows a fixed empty value, even though the default is 5. HexEdit shows
  // 4 zero digits for the 2-byte type 6.
  const std::pair<const char*, std::string> cases[] = {
      {"Label", ""}, {"CheckBox", "0"}, {"ComboBox", "-1"}, {"HexEdit", "0000"},
      {"IPEdit", "0.0.0.0"}, {"MemoEdit", ""}, {"SpinEdit", "0"}, {"TextEdit", ""},
  };
  for (const auto& [kind, text] : cases) {
    auto e = Make(kind, false);
    EXPECT_EQ(e->ParamValueText(), text) << kind;
  }
  // The CheckBox value is held as a bool, not as text.
  EXPECT_TRUE(std::holds_alternative<bool>(Make("CheckBox", false)->GetParamValue()));
}

TEST_F(EditorTest, NumericKindsNotifyAtEveryChange) {
  Item(6, "5", "0", "9");
  auto spin = Make("SpinEdit");
  EXPECT_EQ(spin->ParamValueText(), "5") << "InitParam shows the default";
  EXPECT_TRUE(FChanges.empty()) << "setting values never notifies";
  // 12 is above MaxValue 9, so it is notified as 5 to 9. −3 is below MinValue 0 and becomes 0.
  spin->UserEdit(std::string("12"));
  spin->UserEdit(int64_t{-3});
  spin->UserEdit(int64_t{0});  // same as the last value: nothing to say
  ASSERT_EQ(FChanges.size(), 2u);
  EXPECT_EQ(FChanges[0].id, 42);
  EXPECT_EQ(FChanges[0].oldValue, "5");
  EXPECT_EQ(FChanges[0].newValue, "9") << "kept within MaxValue";
  EXPECT_EQ(FChanges[1].newValue, "0");
  spin->SetParamValue(std::string(""));
  EXPECT_EQ(spin->ParamValueText(), "0") << "empty text shows 0";

  FChanges.clear();
  Item(0, "");
  auto check = Make("CheckBox");
  EXPECT_EQ(check->ParamValueText(), "0");
  check->UserEdit(true);
  // A CheckBox edit was already notified at once, so a refresh adds nothing.
  check->SetRefreshValue(true);  // nothing pending
  ASSERT_EQ(FChanges.size(), 1u);
  EXPECT_EQ(FChanges[0].newValue, "1");

  FChanges.clear();
  Item(2, "2");
  // This builds three items, and the third has only a DEU caption.
  FParam.FValueList.SetValueStr("1@$@ENU::Classic@!@@:@2@$@ENU::Chime@!@@:@3@$@DEU::Still@!@");
  // The pointer is released and re-owned so the derived type's Items and SelectedIndex can be used
  // while the unique_ptr still frees the editor.
  auto combo = static_cast<TPTComboBoxProperties*>(Make("ComboBox").release());
  std::unique_ptr<TPTBaseProperties> owner(combo);
  ASSERT_EQ(combo->Items.size(), 3u);
  EXPECT_EQ(combo->Items[1].second, "Chime");
  // The default "2" matches the second item, so index 1 is selected.
  EXPECT_EQ(combo->SelectedIndex(), 1);
  EXPECT_EQ(combo->ParamValueText(), "2");
  combo->UserEdit(std::string("3"));
  ASSERT_EQ(FChanges.size(), 1u);
  EXPECT_EQ(FChanges[0].oldValue, "2");
  EXPECT_EQ(FChanges[0].newValue, "3");
}

TEST_F(EditorTest, TextKindsNotifyOnCommitAfterTyping) {
  Item(6, "");  // 2-byte type: 4 hex digits
  auto hex = Make("HexEdit");
  // The typed text is held as pending and is not yet notified.
  hex->UserEdit(std::string("a"));
  EXPECT_TRUE(FChanges.empty()) << "not yet committed to the row";
  hex->CommitEdit();
  ASSERT_EQ(FChanges.size(), 1u);
  // The text is padded on the left to 4 digits and shown in upper case.
  EXPECT_EQ(FChanges[0].newValue, "000A");
  EXPECT_EQ(hex->ParamValueText(), "000A");
  hex->UserEdit(std::string("123456"));
  // SetRefreshValue commits pending typing just as CommitEdit does, and the text is cut to the
  // length limit.
  hex->SetRefreshValue(true);
  EXPECT_EQ(hex->ParamValueText(), "1234") << "at most 2 × the data type's length";

  // Without typing, a changed row value is not notified by RefreshValue.
  FChanges.clear();
  // A value set by code is normalised to upper case as well.
  hex->SetParamValue(std::string("00ff"));
  EXPECT_EQ(hex->ParamValueText(), "00FF");
  FRow.Value = std::string("ABCD");
  hex->SetRefreshValue(true);
  EXPECT_TRUE(FChanges.empty());

  Item(25, "10.0.0.1");
  auto ip = Make("IPEdit");
  EXPECT_FALSE(ip->UserEdit(std::string("300.1.1.1")) && ip->CommitEdit());
  EXPECT_EQ(ip->LastError(), "Invalid IP Address");
  EXPECT_EQ(ip->ParamValueText(), "10.0.0.1") << "a refused text never reaches the row";
  ip->UserEdit(std::string("10.0.0.2"));
  // The valid pending text is committed by the refresh, which gives exactly one notification.
  ip->SetRefreshValue(true);
  ASSERT_EQ(FChanges.size(), 1u);
  EXPECT_EQ(FChanges[0].newValue, "10.0.0.2");

  FChanges.clear();
  Item(17, "Hi");
  auto text = Make("TextEdit");
  // TextEdit notifies on every UserEdit without needing a commit.
  text->UserEdit(std::string("Hall"));
  text->UserEdit(std::string("Hallway and more"));
  ASSERT_EQ(FChanges.size(), 2u) << "every keystroke is posted at once";
  EXPECT_EQ(FChanges[1].oldValue, "Hall");
  EXPECT_EQ(FChanges[1].newValue, "Hallway and more");  // 16 = 2 × 8 characters
  text->UserEdit(std::string("Hallway and more!"));
  EXPECT_EQ(text->ParamValueText(), "Hallway and more") << "a plain string is cut at 2 × its length";

  // A time, date or version is longer than twice its bytes: typing is never cut there.
  Item(10, "");  // 3-byte time
  auto time = Make("TextEdit");
  time->UserEdit(std::string("22:30:00"));
  EXPECT_EQ(time->ParamValueText(), "22:30:00");
  // An InputLimit of 0 means typing is not cut for this type.
  EXPECT_EQ(time->InputLimit(), 0);
}

TEST_F(EditorTest, LabelsNeverNotifyAndBadNumbersFailInitialisation) {
  Item(4, "7");
  auto label = Make("Label");
  EXPECT_EQ(label->ParamValueText(), "7");
  // A Label refuses edits and returns false.
  EXPECT_FALSE(label->UserEdit(std::string("8")));
  FRow.Value = std::string("9");
  label->SetRefreshValue(true);
  EXPECT_TRUE(FChanges.empty());

  Item(4, "1", "", "10");
  // An empty MinValue cannot be parsed, so initialisation throws.
  EXPECT_THROW(Make("SpinEdit"), EConvertError) << "MinValue must be a number";
  Item(4, "x", "0", "10");
  EXPECT_THROW(Make("SpinEdit"), EConvertError);
  EXPECT_THROW(Make("CheckBox"), EConvertError);
  EXPECT_THROW(Make("ComboBox"), EConvertError);
  // TextEdit does not parse the default as a number, so "x" is accepted.
  EXPECT_NO_THROW(Make("TextEdit"));
}

}  // namespace
