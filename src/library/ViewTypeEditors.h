#pragma once
// The eight editor kinds that show and edit a value, without any widget: each
// kind holds its limits, validation and change-notification rules; the desktop
// property grid puts a Qt editor on a row and forwards the user's edits here
// (UserEdit, CommitEdit). The registry maps a view type name (any letter case)
// to a kind.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class TBaseParam;

// A value handed to or read from an editor.
using TParamVariant = std::variant<std::monostate, bool, int64_t, std::string>;
std::string VariantToText(const TParamVariant& v);  // bool gives "0"/"1"

// Item ID, old value text, new value text.
using TValueChangeNotifyEvent =
    std::function<void(int32_t id, const std::string& oldValue, const std::string& newValue)>;

// One caption/value row of the property grid.
class TEditorRow {
public:
  std::string Caption;
  bool ReadOnly = false;
  TParamVariant Value;              // what the row shows
  // How the value is drawn: a library default (not the device's value), edited
  // since the last transfer, or outside the item's limits as received.
  bool IsDefault = false;
  bool Edited = false;
  bool OutOfRange = false;
  std::function<void()> OnChanged;  // the grid redraws the row
  void Show(TParamVariant v) {
    Value = std::move(v);
    if (OnChanged) OnChanged();
  }
  void SetMarks(bool isDefault, bool edited) {
    if (IsDefault == isDefault && Edited == edited) return;
    IsDefault = isDefault;
    Edited = edited;
    if (OnChanged) OnChanged();
  }
};

class TPTBaseProperties {
public:
  virtual ~TPTBaseProperties() = default;
  virtual const char* KindName() const = 0;

  // Settings, named as the pages set them.
  TBaseParam* Param = nullptr;
  TEditorRow* Row = nullptr;
  TValueChangeNotifyEvent OnValueChange;
  bool PostImmediately = false;  // every edit is posted to the row at once

  // Initialises limits and lists from Param, then shows its DefaultValue.
  // Throws EConvertError for limits or a default that must be numbers and are not.
  void SetInitParam(bool value);
  // Shows the value, makes it the last value, clears the typed flag; never notifies.
  void SetParamValue(const TParamVariant& value);
  TParamVariant GetParamValue() const;
  std::string ParamValueText() const { return VariantToText(GetParamValue()); }
  // Commits a pending change: notifies when the value differs from the last one.
  void SetRefreshValue(bool value);

  // From the desktop grid: the user changed the editor's content. False when
  // the kind refuses it (read-only label, invalid IP address …).
  virtual bool UserEdit(const TParamVariant& value);
  // The grid posts the edited value to the row. False when refused.
  virtual bool CommitEdit();
  const std::string& LastValue() const { return FLastValue; }
  const std::string& LastError() const { return FLastError; }

protected:
  virtual void DoInit() {}
  // The value as the row holds it.
  virtual TParamVariant ToRowValue(const TParamVariant& v) const { return TParamVariant(VariantToText(v)); }
  // The row's value read back.
  virtual TParamVariant RowValue(const TParamVariant& rowValue) const { return rowValue; }
  virtual TParamVariant RowlessValue() const { return std::string(); }
  virtual bool NotifiesAtOnce() const { return false; }  // check box, combo box, spin editor
  virtual bool Validate(const TParamVariant&) { return true; }
  // A row value outside the kind's limits (shown as it is, with a warning).
  virtual bool IsOutOfRange(const TParamVariant&) const { return false; }
  void ShowInRow(const TParamVariant& rowValue);
  void Notify(const std::string& newValue);
  int TextLimit() const;  // 2 × the data type's length (0: no limit)
public:
  // The longest text a user may type (0: no limit). Only where the text
  // follows the bytes — hex digits, plain strings — is it tied to the length;
  // a time, date, version or number can be longer ("22:00:00" in 3 bytes).
  virtual int InputLimit() const;
protected:

  std::string FLastValue;
  bool FTyped = false;
  bool FHasPending = false;
  TParamVariant FPending;
  std::string FLastError;
};

class TPTLabelProperties : public TPTBaseProperties {
public:
  const char* KindName() const override { return "Label"; }
  bool UserEdit(const TParamVariant&) override { return false; }
  bool CommitEdit() override { return false; }
};

class TPTCheckBoxProperties : public TPTBaseProperties {
public:
  const char* KindName() const override { return "CheckBox"; }

protected:
  void DoInit() override;
  TParamVariant ToRowValue(const TParamVariant& v) const override;
  TParamVariant RowValue(const TParamVariant& rowValue) const override;
  TParamVariant RowlessValue() const override { return false; }
  bool NotifiesAtOnce() const override { return true; }
};

class TPTComboBoxProperties : public TPTBaseProperties {
public:
  const char* KindName() const override { return "ComboBox"; }
  // (value text, caption) per entry, built from the item's value list.
  std::vector<std::pair<std::string, std::string>> Items;
  int SelectedIndex() const;

protected:
  void DoInit() override;
  TParamVariant ToRowValue(const TParamVariant& v) const override;
  TParamVariant RowValue(const TParamVariant& rowValue) const override;
  TParamVariant RowlessValue() const override { return int64_t{-1}; }
  bool NotifiesAtOnce() const override { return true; }
};

class TPTHexEditProperties : public TPTBaseProperties {
public:
  const char* KindName() const override { return "HexEdit"; }
  int InputLimit() const override { return TextLimit(); }  // hex digits always follow the bytes

protected:
  TParamVariant ToRowValue(const TParamVariant& v) const override;
  TParamVariant RowValue(const TParamVariant& rowValue) const override;
  TParamVariant RowlessValue() const override;
};

class TPTIPEditProperties : public TPTBaseProperties {
public:
  const char* KindName() const override { return "IPEdit"; }

protected:
  TParamVariant RowlessValue() const override { return std::string("0.0.0.0"); }
  bool Validate(const TParamVariant& v) override;
};

class TPTMemoProperties : public TPTBaseProperties {
public:
  const char* KindName() const override { return "MemoEdit"; }

protected:
  TParamVariant ToRowValue(const TParamVariant& v) const override;
};

class TPTSpinEditProperties : public TPTBaseProperties {
public:
  const char* KindName() const override { return "SpinEdit"; }
  int64_t MinValue = 0, MaxValue = 0;
  // The spin editor keeps the user's number within MinValue..MaxValue (when
  // MinValue <= MaxValue; equal limits allow that one value). A value set from
  // the device or the store is kept and shown as it is, even outside them.
  bool UserEdit(const TParamVariant& value) override;

protected:
  void DoInit() override;
  TParamVariant ToRowValue(const TParamVariant& v) const override;
  TParamVariant RowValue(const TParamVariant& rowValue) const override;
  TParamVariant RowlessValue() const override { return int64_t{0}; }
  bool NotifiesAtOnce() const override { return true; }
  bool IsOutOfRange(const TParamVariant& rowValue) const override;
};

class TPTTextEditProperties : public TPTBaseProperties {
public:
  TPTTextEditProperties() { PostImmediately = true; }
  const char* KindName() const override { return "TextEdit"; }

protected:
  TParamVariant ToRowValue(const TParamVariant& v) const override;
};

// ---- registry ----------------------------------------------------------------

using TEditorKindFactory = std::function<std::unique_ptr<TPTBaseProperties>()>;

class TViewTypeRegistry {
public:
  void Register(const std::string& viewTypeName, TEditorKindFactory kind);
  // The first kind registered under the name (any case), or none.
  const TEditorKindFactory* Find(const std::string& viewTypeName) const;
  void RegisterDefaultKinds();  // the eight kinds

private:
  std::vector<std::pair<std::string, TEditorKindFactory>> ViewTypePropertiesList;
};

// On the registry of the library runtime alive.
void RegisterViewTypeProperties(const std::string& viewTypeName, TEditorKindFactory kind);
const TEditorKindFactory* GetViewTypeCtrlProperties(const std::string& viewTypeName);
