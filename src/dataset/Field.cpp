/*
 * Defines how a field converts between display text and typed values, and how it reads and writes
 * the current row through its data set. Value reads through the data set's ActiveValue. Store
 * passes every value through the field's Coerce and then calls StoreValue, so each stored value
 * already has the field's type and has passed its parse and range checks. The base string, integer
 * and boolean fields parse plain text. The program's variants add messages from the language
 * table, EditReadOnly, AllowEmpty, ZeroHide and custom yes/no words.
 */
#include "dataset/Field.h"

#include <charconv>
#include <climits>

#include "dataset/DataSet.h"
#include "i18n/Lang.h"
#include "shell/FormatSettings.h"

namespace {
// Only ASCII letters change; other bytes are copied as they are.
std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string TrimBlanks(const std::string& s) {
  // Trims spaces only; tabs and other control characters stay.
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// The first `chars` characters of UTF-8 text.
std::string CutChars(const std::string& s, int chars) {
  // A limit of 0 or less means no limit. Characters are counted by skipping UTF-8 continuation
  // bytes, so a multi-byte character is never cut in half. For example, "äbc" cut to 2 gives "äb",
  // 3 bytes.
  if (chars <= 0) return s;
  size_t i = 0;
  int n = 0;
  while (i < s.size() && n < chars) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++n;
  }
  return s.substr(0, i);
}

// Optional sign and decimal digits only. Values beyond 64 bits saturate so
// the range check refuses them.
std::optional<int64_t> ParseDecimal(const std::string& text) {
  std::string t = TrimBlanks(text);
  size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
  // Empty text, or a lone sign, is not a number.
  if (i == t.size()) return std::nullopt;
  // Anything other than digits after the sign is refused, such as "1.0", "1e3" or "1 2".
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return std::nullopt;
  int64_t v = 0;
  // The digits are parsed without the sign, because from_chars does not accept '+', and then
  // negated. On overflow v becomes INT64_MAX, and its negation is also outside the 32-bit range.
  auto [p, ec] = std::from_chars(t.data() + i, t.data() + t.size(), v);
  if (ec == std::errc::result_out_of_range) v = INT64_MAX;
  return t[0] == '-' ? -v : v;
}
}  // namespace

std::string FormatFieldMsg(const std::string& fmt, const std::string& arg) {
  // Replaces only the first "%s"; text without one is returned unchanged.
  size_t p = fmt.find("%s");
  if (p == std::string::npos) return fmt;
  return fmt.substr(0, p) + arg + fmt.substr(p + 2);
}

// ---- TField ----------------------------------------------------------------

TField::TField(std::string name, TFieldType type, int size)
    : FFieldName(std::move(name)), FDataType(type), FSize(size < 0 ? 0 : size) {}

const TFieldValue& TField::Value() const {
  static const TFieldValue null;
  // A field not yet added to a data set reads as null.
  return FDataSet ? FDataSet->ActiveValue(FIndex) : null;
}

void TField::Store(TFieldValue v) {
  if (!FDataSet) throw EDataSetError("Field '" + FFieldName + "' has no data set");
  // Throws when the field has no data set. Coerce may also throw, and then nothing is stored.
  FDataSet->StoreValue(FIndex, Coerce(v));
}

void TField::SetValue(const TFieldValue& v) { Store(v); }

int32_t TField::AsInteger() const {
  const TFieldValue& v = Value();
  if (auto* i = std::get_if<int32_t>(&v)) return *i;
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (auto* s = std::get_if<std::string>(&v)) {
    // Text is parsed strictly; anything that is not a decimal number within the 32-bit range
    // throws EConvertError. Null reads as 0.
    auto n = ParseDecimal(*s);
    if (!n || *n < INT32_MIN || *n > INT32_MAX)
      throw EConvertError("'" + *s + "' is not a valid integer value");
    return static_cast<int32_t>(*n);
  }
  return 0;
}

void TField::SetAsInteger(int32_t v) { Store(v); }

bool TField::AsBoolean() const {
  const TFieldValue& v = Value();
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<int32_t>(&v)) return *i != 0;
  if (auto* s = std::get_if<std::string>(&v)) {
    // Text is read with this field's ParseText, which may throw; text that yields no bool, and
    // null, read as false.
    TFieldValue p = ParseText(*s);
    if (auto* b = std::get_if<bool>(&p)) return *b;
  }
  return false;
}

void TField::SetAsBoolean(bool v) { Store(v); }

bool TField::CanModify() const { return !ReadOnly; }

void TField::SetText(const std::string& text) {
  // The check uses CanModify, which the program's fields override.
  if (!CanModify()) throw EDataSetError("Field '" + DisplayLabel() + "' cannot be modified");
  SetAsString(text);
}

std::string TField::EmptyMessage() const {
  // Post uses this: an empty result means the field may stay null.
  return Required ? "Field '" + DisplayLabel() + "' must have a value" : std::string();
}

// ---- plain fields ------------------------------------------------------------

std::string TStringField::FormatText(const TFieldValue& v) const {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

TFieldValue TStringField::ParseText(const std::string& text) const {
  // Empty text becomes null; other text is cut to Size() characters.
  return text.empty() ? TFieldValue{} : TFieldValue{CutChars(text, Size())};
}

TFieldValue TStringField::Coerce(const TFieldValue& v) const {
  if (auto* s = std::get_if<std::string>(&v)) return ParseText(*s);
  // Integers are stored as decimal text and bools as "True" or "False", each cut to the field
  // size.
  if (auto* i = std::get_if<int32_t>(&v)) return ParseText(std::to_string(*i));
  if (auto* b = std::get_if<bool>(&v)) return ParseText(*b ? "True" : "False");
  return {};
}

std::string TIntegerField::FormatText(const TFieldValue& v) const {
  if (auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
  return {};
}

std::string TIntegerField::FormatDisplay(const TFieldValue& v) const {
  auto* i = std::get_if<int32_t>(&v);
  if (!i) return {};
  return DisplayFormat.empty() ? std::to_string(*i) : FormatFloat(DisplayFormat, *i);
}

TFieldValue TIntegerField::ParseText(const std::string& text) const {
  // Blank text becomes null, not 0.
  if (TrimBlanks(text).empty()) return {};
  auto n = ParseDecimal(text);
  if (!n) throw EDataSetError(LangStr("DB_InvalidateIntegerInput"));
  // The range is checked on the 64-bit value before narrowing, so the cast below cannot wrap.
  CheckRange(*n);
  return static_cast<int32_t>(*n);
}

void TIntegerField::CheckRange(int64_t v) const {
  int64_t lo = INT32_MIN, hi = INT32_MAX;
  // MinValue and MaxValue both 0 mean the full 32-bit range; otherwise both bounds apply. For
  // example, setting only MaxValue to 100 leaves a lower bound of 0, so -1 is refused.
  if (MinValue != 0 || MaxValue != 0) {
    lo = MinValue;
    hi = MaxValue;
  }
  if (v < lo || v > hi) throw EDataSetError(FormatFieldMsg(LangStr("DB_FieldRangError"), DisplayLabel()));
}

void TIntegerField::Validate(const TFieldValue& v) const {
  // Null and non-integer values pass; null is handled by the empty check in Post.
  if (auto* i = std::get_if<int32_t>(&v)) CheckRange(*i);
}

TFieldValue TIntegerField::Coerce(const TFieldValue& v) const {
  if (auto* s = std::get_if<std::string>(&v)) return ParseText(*s);
  if (auto* i = std::get_if<int32_t>(&v)) {
    CheckRange(*i);
    return *i;
  }
  // A bool becomes 1 or 0 without a range check.
  if (auto* b = std::get_if<bool>(&v)) return static_cast<int32_t>(*b ? 1 : 0);
  return {};
}

std::string TBooleanField::FormatText(const TFieldValue& v) const {
  if (auto* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
  return {};
}

TFieldValue TBooleanField::ParseText(const std::string& text) const {
  // Accepts T, TRUE, F and FALSE in any case, with surrounding spaces; blank text gives null.
  std::string u = Upper(TrimBlanks(text));
  if (u.empty()) return {};
  if (u == "T" || u == "TRUE") return true;
  if (u == "F" || u == "FALSE") return false;
  throw EDataSetError("'" + text + "' is not a valid boolean value");
}

TFieldValue TBooleanField::Coerce(const TFieldValue& v) const {
  if (auto* s = std::get_if<std::string>(&v)) return ParseText(*s);
  if (auto* i = std::get_if<int32_t>(&v)) return *i != 0;
  // Bools and null are returned unchanged.
  return v;
}

// ---- the program's fields ----------------------------------------------------

namespace {
// A field without a data set counts as not inserting.
bool InsertingRow(const TMyADODataSet* ds) { return ds && ds->State() == TDataSetState::dsInsert; }
std::string InputFieldMsg(const TField& f) {
  return FormatFieldMsg(LangStr("DB_InputFieldValue"), f.DisplayLabel());
}
}  // namespace

bool TMyStringField::CanModify() const {
  // An EditReadOnly field can be typed into only while its row is being inserted, not when an
  // existing row is edited.
  return TField::CanModify() && (!EditReadOnly || InsertingRow(DataSet()));
}

std::string TMyStringField::EmptyMessage() const {
  // Without AllowEmpty, a null value makes Post fail with the language table's "input a value"
  // message naming the field.
  return AllowEmpty ? TField::EmptyMessage() : InputFieldMsg(*this);
}

TFieldValue TMyStringField::ParseText(const std::string& text) const {
  // Trailing blanks and control characters go, as the platform's TrimRight does.
  size_t e = text.size();
  while (e > 0 && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  // Whitespace-only text becomes null; leading blanks are kept.
  if (e == 0) return {};
  return CutChars(text.substr(0, e), Size());
}

TFieldValue TMyStringField::Coerce(const TFieldValue& v) const {
  if (auto* s = std::get_if<std::string>(&v)) return ParseText(*s);
  return TStringField::Coerce(v);
}

bool TMyIntegerField::CanModify() const {
  return TField::CanModify() && (!EditReadOnly || InsertingRow(DataSet()));
}

std::string TMyIntegerField::EmptyMessage() const {
  return AllowEmpty ? TField::EmptyMessage() : InputFieldMsg(*this);
}

std::string TMyIntegerField::FormatText(const TFieldValue& v) const {
  auto* i = std::get_if<int32_t>(&v);
  // With ZeroHide, 0 shows as empty text.
  if (!i || (ZeroHide && *i == 0)) return {};
  return std::to_string(*i);
}

std::string TMyIntegerField::FormatDisplay(const TFieldValue& v) const {
  auto* i = std::get_if<int32_t>(&v);
  if (!i || (ZeroHide && *i == 0)) return {};
  return TIntegerField::FormatDisplay(v);
}

TFieldValue TMyIntegerField::ParseText(const std::string& text) const {
  return TIntegerField::ParseText(text);
}

std::string TMyBooleanField::DisplayTrue() const {
  // An unset custom word falls back to DB_Yes; an empty custom word, or an empty DB_Yes, falls
  // back to DB_BooleanTrue.
  std::string t = CustomDisplayTrue.value_or(LangStr("DB_Yes"));
  return t.empty() ? LangStr("DB_BooleanTrue") : t;
}

std::string TMyBooleanField::DisplayFalse() const {
  std::string t = CustomDisplayFalse.value_or(LangStr("DB_No"));
  return t.empty() ? LangStr("DB_BooleanFalse") : t;
}

bool TMyBooleanField::CanModify() const {
  return TField::CanModify() && (!EditReadOnly || InsertingRow(DataSet()));
}

std::string TMyBooleanField::EmptyMessage() const {
  return AllowEmpty ? TField::EmptyMessage() : InputFieldMsg(*this);
}

std::string TMyBooleanField::FormatText(const TFieldValue& v) const {
  // Null shows the language table's null word rather than empty text.
  if (auto* b = std::get_if<bool>(&v)) return LangStr(*b ? "DB_BooleanTrue" : "DB_BooleanFalse");
  return LangStr("DB_BooleanNull");
}

std::string TMyBooleanField::FormatDisplay(const TFieldValue& v) const {
  if (auto* b = std::get_if<bool>(&v)) return *b ? DisplayTrue() : DisplayFalse();
  return LangStr("DB_BooleanNull");
}

TFieldValue TMyBooleanField::ParseText(const std::string& text) const {
  // Only the emptiness test trims, so " 1" or "Y " match nothing and throw.
  std::string u = Upper(text);
  if (TrimBlanks(u).empty()) return {};
  // Empty words never match, so a missing translation cannot turn arbitrary text into a value. The
  // true list is checked first, so a word in both lists counts as true.
  auto is = [&](const std::string& s) { return !s.empty() && u == Upper(s); };
  if (u == "1" || u == "Y" || is(DisplayTrue()) || is(LangStr("DB_Yes")) || is(LangStr("DB_BooleanTrue")) || u == "T" || u == "TRUE")
    return true;
  if (u == "0" || u == "N" || is(DisplayFalse()) || is(LangStr("DB_No")) || is(LangStr("DB_BooleanFalse")) || u == "F" || u == "FALSE")
    return false;
  throw EDataSetError(LangStr("DB_InvalidateValue"));
}
