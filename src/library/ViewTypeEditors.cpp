/*
 * Implements the editor kinds. ToRowValue turns a value into the row's form, and RowValue reads it
 * back. FLastValue, the text last set or notified, decides whether a change reaches OnValueChange.
 * Check box, combo box and spin editor notify as soon as the user edits. Other kinds hold the edit
 * as pending until CommitEdit validates and shows it, notifying only if the user typed.
 * SetParamValue resets that state silently. Editor kinds are registered under upper-cased names in
 * the running library runtime's registry.
 */
#include "library/ViewTypeEditors.h"

#include <algorithm>
#include <cctype>

#include "library/DeviceDefine.h"
#include "library/LibRuntime.h"
#include "library/ValueCodec.h"
#include "model/Errors.h"
#include "model/Utility.h"

// monostate gives empty text.
std::string VariantToText(const TParamVariant& v) {
  if (std::holds_alternative<std::string>(v)) return std::get<std::string>(v);
  if (std::holds_alternative<int64_t>(v)) return std::to_string(std::get<int64_t>(v));
  if (std::holds_alternative<bool>(v)) return std::get<bool>(v) ? "1" : "0";
  return {};
}

namespace {

// Text values convert to an integer, empty text to 0; a text that is no
// decimal integer is a conversion error.
int64_t ToInt(const TParamVariant& v) {
  if (std::holds_alternative<int64_t>(v)) return std::get<int64_t>(v);
  if (std::holds_alternative<bool>(v)) return std::get<bool>(v) ? 1 : 0;
  const std::string t = VariantToText(v);
  if (t.empty()) return 0;
  return StrToInt(t);
}

}  // namespace

// ---- common rules ----------------------------------------------------------------

int TPTBaseProperties::TextLimit() const {
  // Two hex digits per byte: a data type of 4 bytes gives 8.
  if (!Param || !Param->FDPType) return 0;
  return 2 * Param->FDPType->FDataLen;
}

int TPTBaseProperties::InputLimit() const {
  if (!Param || !Param->FDPType) return 0;
  switch (Param->FDPType->FID) {
    case DPT8_ShortString:
    case DPT14_String:
    case DPT8_Data:
    case DPT17_Mac:
      return TextLimit();
    default:
      return 0;
  }
}

// DoInit runs first so combo items and spin limits exist when the default is shown. A bad spin
// limit throws before anything is shown.
void TPTBaseProperties::SetInitParam(bool value) {
  if (!value || !Param) return;
  DoInit();
  SetParamValue(Param->FDefaultValue);
}

void TPTBaseProperties::ShowInRow(const TParamVariant& rowValue) {
  // The flag is set before Show so the redraw triggered by OnChanged already sees it.
  Row->OutOfRange = IsOutOfRange(rowValue);
  Row->Show(rowValue);
}

void TPTBaseProperties::SetParamValue(const TParamVariant& value) {
  TParamVariant shown = ToRowValue(value);
  if (Row) ShowInRow(shown);
  // FLastValue is kept in the form ParamValueText gives later, so a spin editor set from "05"
  // compares as "5" and no change is reported.
  FLastValue = VariantToText(RowValue(shown));
  FTyped = false;
  FHasPending = false;
}

TParamVariant TPTBaseProperties::GetParamValue() const {
  // Without a row the kind's RowlessValue is reported, for example -1 for a combo box.
  return Row ? RowValue(Row->Value) : RowlessValue();
}

void TPTBaseProperties::Notify(const std::string& newValue) {
  if (!OnValueChange) return;
  const std::string old = FLastValue;
  // The old text is copied first because FLastValue is updated only after the callback returns.
  OnValueChange(Param ? Param->FID : 0, old, newValue);
  FLastValue = newValue;
}

bool TPTBaseProperties::UserEdit(const TParamVariant& value) {
  if (!Row) return false;
  // Immediate kinds skip validation and pending state and notify only when the text changed.
  if (NotifiesAtOnce()) {
    ShowInRow(ToRowValue(value));
    const std::string now = ParamValueText();
    if (now != FLastValue) Notify(now);
    return true;
  }
  TParamVariant v = value;
  const int limit = InputLimit();
  // Example: a 14-byte string type limits typed text to 28 characters, and longer text is cut.
  if (limit > 0 && std::holds_alternative<std::string>(v) && std::get<std::string>(v).size() > size_t(limit))
    std::get<std::string>(v).resize(static_cast<size_t>(limit));
  FPending = v;
  FHasPending = true;
  FTyped = true;
  // TextEdit sets PostImmediately, so its edits are validated and shown at once.
  return PostImmediately ? CommitEdit() : true;
}

bool TPTBaseProperties::CommitEdit() {
  if (!Row) return false;
  if (!FHasPending) return true;
  FLastError.clear();
  // A refused value stays pending with FLastError set, and the row keeps its old value.
  if (!Validate(FPending)) return false;
  ShowInRow(ToRowValue(FPending));
  FHasPending = false;
  const std::string now = ParamValueText();
  // FTyped is not cleared here, so until the next SetParamValue later refreshes that find a
  // changed row also notify.
  if (FTyped && now != FLastValue) Notify(now);
  return true;
}

void TPTBaseProperties::SetRefreshValue(bool value) {
  // Labels never notify. A pending edit is committed instead, and its result is ignored.
  if (!value || !Row || dynamic_cast<TPTLabelProperties*>(this)) return;
  if (FHasPending) {
    CommitEdit();
    return;
  }
  const std::string now = ParamValueText();
  if (now == FLastValue) return;
  if (NotifiesAtOnce() || FTyped) Notify(now);
}

// ---- check box -------------------------------------------------------------------

void TPTCheckBoxProperties::DoInit() {}

TParamVariant TPTCheckBoxProperties::ToRowValue(const TParamVariant& v) const { return ToInt(v); }

TParamVariant TPTCheckBoxProperties::RowValue(const TParamVariant& rowValue) const {
  // Any nonzero value reads back as "1": 7 gives "1".
  return std::string(ToInt(rowValue) != 0 ? "1" : "0");
}

// ---- combo box -------------------------------------------------------------------

void TPTComboBoxProperties::DoInit() {
  // Items are rebuilt on every init with labels in the current language.
  Items.clear();
  for (int i = 0; i < Param->FValueList.ValueCount(); ++i) {
    const TValueItem* v = Param->FValueList.GetValues(i);
    Items.emplace_back(v->FValue, v->FPCLabel.CurrLangLabel());
  }
}

TParamVariant TPTComboBoxProperties::ToRowValue(const TParamVariant& v) const { return ToInt(v); }

int TPTComboBoxProperties::SelectedIndex() const {
  if (!Row) return -1;
  const int64_t want = ToInt(Row->Value);
  for (size_t i = 0; i < Items.size(); ++i) {
    int32_t n;
    const std::string& t = Items[i].first;
    // An empty value text matches 0. Value texts that are not integers never match.
    if ((t.empty() && want == 0) || (TryStrToInt(t, n) && n == want)) return static_cast<int>(i);
  }
  return -1;
}

TParamVariant TPTComboBoxProperties::RowValue(const TParamVariant& rowValue) const {
  const int64_t want = ToInt(rowValue);
  for (const auto& it : Items) {
    int32_t n;
    // The item's own text is returned, so 5 reads back as an item's "05". An unmatched number is
    // given in decimal.
    if (TryStrToInt(it.first, n) && n == want) return it.first;
  }
  return std::to_string(want);
}

// ---- text kinds ----------------------------------------------------------------------

TParamVariant TPTHexEditProperties::ToRowValue(const TParamVariant& v) const {
  return UpperCase(VariantToText(v));
}

TParamVariant TPTHexEditProperties::RowValue(const TParamVariant& rowValue) const {
  std::string s = UpperCase(VariantToText(rowValue));
  const size_t width = static_cast<size_t>(std::max(0, TextLimit()));
  // Zeros are padded on the left up to TextLimit, while longer text is not cut: "a1" for a 2-byte
  // type gives "00A1".
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

TParamVariant TPTHexEditProperties::RowlessValue() const {
  return std::string(static_cast<size_t>(std::max(0, TextLimit())), '0');
}

bool TPTIPEditProperties::Validate(const TParamVariant& v) {
  // FLastError is set only on failure, and CommitEdit clears it beforehand.
  if (IsValidIP(VariantToText(v))) return true;
  FLastError = "Invalid IP Address";
  return false;
}

TParamVariant TPTMemoProperties::ToRowValue(const TParamVariant& v) const { return VariantToText(v); }

TParamVariant TPTTextEditProperties::ToRowValue(const TParamVariant& v) const { return VariantToText(v); }

// ---- spin editor -----------------------------------------------------------------------

void TPTSpinEditProperties::DoInit() {
  MinValue = StrToInt(Param->FMinValue);
  MaxValue = StrToInt(Param->FMaxValue);
}

bool TPTSpinEditProperties::UserEdit(const TParamVariant& value) {
  int64_t n = ToInt(value);
  // Limits apply only when MinValue <= MaxValue. With limits 1 and 10, a typed 25 becomes 10.
  if (MinValue <= MaxValue) n = std::clamp(n, MinValue, MaxValue);
  return TPTBaseProperties::UserEdit(n);
}

bool TPTSpinEditProperties::IsOutOfRange(const TParamVariant& rowValue) const {
  const int64_t n = ToInt(rowValue);
  return MinValue <= MaxValue && (n < MinValue || n > MaxValue);
}

TParamVariant TPTSpinEditProperties::ToRowValue(const TParamVariant& v) const { return ToInt(v); }

TParamVariant TPTSpinEditProperties::RowValue(const TParamVariant& rowValue) const {
  return ToInt(rowValue);
}

// ---- registry ----------------------------------------------------------------------------

void TViewTypeRegistry::Register(const std::string& viewTypeName, TEditorKindFactory kind) {
  // Names are stored upper-cased and duplicates are appended. Find returns the first, so
  // registering a name again does not replace its kind.
  ViewTypePropertiesList.emplace_back(UpperCase(viewTypeName), std::move(kind));
}

const TEditorKindFactory* TViewTypeRegistry::Find(const std::string& viewTypeName) const {
  const std::string key = UpperCase(viewTypeName);
  for (const auto& e : ViewTypePropertiesList)
    if (e.first == key) return &e.second;
  return nullptr;
}

template <class T>
static TEditorKindFactory Kind() {
  // Each call of the factory creates a new editor owned by the caller.
  return [] { return std::unique_ptr<TPTBaseProperties>(new T()); };
}

void TViewTypeRegistry::RegisterDefaultKinds() {
  Register("Label", Kind<TPTLabelProperties>());
  Register("CheckBox", Kind<TPTCheckBoxProperties>());
  Register("ComboBox", Kind<TPTComboBoxProperties>());
  Register("HexEdit", Kind<TPTHexEditProperties>());
  Register("IPEdit", Kind<TPTIPEditProperties>());
  Register("MemoEdit", Kind<TPTMemoProperties>());
  Register("SpinEdit", Kind<TPTSpinEditProperties>());
  Register("TextEdit", Kind<TPTTextEditProperties>());
}

void RegisterViewTypeProperties(const std::string& viewTypeName, TEditorKindFactory kind) {
  // The kind goes into the registry of whichever runtime LibRuntime() returns.
  LibRuntime().FViewTypes->Register(viewTypeName, std::move(kind));
}

const TEditorKindFactory* GetViewTypeCtrlProperties(const std::string& viewTypeName) {
  return LibRuntime().FViewTypes->Find(viewTypeName);
}
