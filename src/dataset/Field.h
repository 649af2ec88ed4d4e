#pragma once
// Fields of the editable data sets: the platform's plain string, integer and
// boolean fields, and the program's own kinds (TMy…Field) with their empty
// checks, read-only-after-insert rule, zero hiding and custom yes/no texts.
// A field reads and writes the active row of the data set that owns it.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "model/Errors.h"

// A refusal of the data set or one of its fields; what() is the message shown.
class EDataSetError : public EKVError {
public:
  using EKVError::EKVError;
};

using TFieldValue = std::variant<std::monostate, std::string, int32_t, bool>;
inline bool IsNullValue(const TFieldValue& v) { return std::holds_alternative<std::monostate>(v); }

enum class TFieldType { ftString, ftInteger, ftBoolean };

class TMyADODataSet;

class TField {
public:
  TField(std::string name, TFieldType type, int size = 0);
  virtual ~TField() = default;
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  const std::string& FieldName() const { return FFieldName; }
  TFieldType DataType() const { return FDataType; }
  int Size() const { return FSize; }  // characters of a text field; 0 = no limit
  int Index() const { return FIndex; }
  TMyADODataSet* DataSet() const { return FDataSet; }
  // The caption of the grid column and of messages; the name when not set.
  std::string DisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
  void SetDisplayLabel(std::string label) { FDisplayLabel = std::move(label); }

  bool Required = false;  // the platform's own empty check
  bool ReadOnly = false;  // the platform's: never changed by the user
  std::optional<TFieldValue> DefaultValue;  // given to every new row

  // Value of the active row (the edit buffer while editing or inserting).
  const TFieldValue& Value() const;
  bool IsNull() const { return IsNullValue(Value()); }
  void Clear() { Store(TFieldValue{}); }
  void SetValue(const TFieldValue& v);

  std::string AsString() const { return FormatText(Value()); }
  void SetAsString(const std::string& text) { SetValue(ParseText(text)); }
  int32_t AsInteger() const;
  void SetAsInteger(int32_t v);
  bool AsBoolean() const;
  void SetAsBoolean(bool v);

  // What the grid shows, and what it writes back when the user edits a cell:
  // SetText also applies the edit rules (read-only, read-only after insert).
  std::string DisplayText() const { return FormatDisplay(Value()); }
  virtual bool CanModify() const;
  void SetText(const std::string& text);

  // Conversions of a value of this field, for rows other than the active one.
  virtual std::string FormatText(const TFieldValue& v) const = 0;
  virtual std::string FormatDisplay(const TFieldValue& v) const { return FormatText(v); }
  // Text to a value of this field; throws EDataSetError on bad text.
  virtual TFieldValue ParseText(const std::string& text) const = 0;
  // Checks on posting, after the empty check; throws EDataSetError.
  virtual void Validate(const TFieldValue&) const {}
  // The empty check on posting: the message, or empty when the value may stay null.
  virtual std::string EmptyMessage() const;

protected:
  // Brings a value to this field's type; throws EDataSetError when impossible.
  virtual TFieldValue Coerce(const TFieldValue& v) const = 0;
  void Store(TFieldValue v);

private:
  friend class TMyADODataSet;
  std::string FFieldName;
  std::string FDisplayLabel;
  TFieldType FDataType;
  int FSize;
  int FIndex = -1;
  TMyADODataSet* FDataSet = nullptr;
};

class TStringField : public TField {
public:
  explicit TStringField(std::string name, int size = 20) : TField(std::move(name), TFieldType::ftString, size) {}
  std::string FormatText(const TFieldValue& v) const override;
  TFieldValue ParseText(const std::string& text) const override;

protected:
  TFieldValue Coerce(const TFieldValue& v) const override;
};

class TIntegerField : public TField {
public:
  explicit TIntegerField(std::string name) : TField(std::move(name), TFieldType::ftInteger) {}
  int32_t MinValue = 0;  // both 0: the whole 32-bit range
  int32_t MaxValue = 0;
  std::string DisplayFormat;  // number pattern ("0", "#,##0", "000"); empty = decimal
  std::string FormatText(const TFieldValue& v) const override;
  std::string FormatDisplay(const TFieldValue& v) const override;
  TFieldValue ParseText(const std::string& text) const override;
  void Validate(const TFieldValue& v) const override;

protected:
  TFieldValue Coerce(const TFieldValue& v) const override;
  // Throws the range error when the value lies outside the field's range.
  void CheckRange(int64_t v) const;
};

class TBooleanField : public TField {
public:
  explicit TBooleanField(std::string name) : TField(std::move(name), TFieldType::ftBoolean) {}
  std::string FormatText(const TFieldValue& v) const override;
  TFieldValue ParseText(const std::string& text) const override;

protected:
  TFieldValue Coerce(const TFieldValue& v) const override;
};

// The program's text field: trailing blanks are dropped, blank text is null.
class TMyStringField : public TStringField {
public:
  using TStringField::TStringField;
  bool AllowEmpty = true;
  bool EditReadOnly = false;  // changeable only while its row is being inserted
  bool CanModify() const override;
  std::string EmptyMessage() const override;
  TFieldValue ParseText(const std::string& text) const override;

protected:
  TFieldValue Coerce(const TFieldValue& v) const override;
};

class TMyIntegerField : public TIntegerField {
public:
  using TIntegerField::TIntegerField;
  bool AllowEmpty = true;
  bool EditReadOnly = false;
  bool ZeroHide = true;  // 0 reads and shows as empty text
  bool CanModify() const override;
  std::string EmptyMessage() const override;
  std::string FormatText(const TFieldValue& v) const override;
  std::string FormatDisplay(const TFieldValue& v) const override;
  TFieldValue ParseText(const std::string& text) const override;
};

class TMyBooleanField : public TBooleanField {
public:
  using TBooleanField::TBooleanField;
  bool AllowEmpty = true;
  bool EditReadOnly = false;
  // Shown for true / false; unset means the current "DB_Yes" / "DB_No" text,
  // empty means "DB_BooleanTrue" / "DB_BooleanFalse".
  std::optional<std::string> CustomDisplayTrue;
  std::optional<std::string> CustomDisplayFalse;
  std::string DisplayTrue() const;
  std::string DisplayFalse() const;
  bool CanModify() const override;
  std::string EmptyMessage() const override;
  std::string FormatText(const TFieldValue& v) const override;
  std::string FormatDisplay(const TFieldValue& v) const override;
  TFieldValue ParseText(const std::string& text) const override;
};

// "%s" in a message replaced by the argument (the language strings' form).
std::string FormatFieldMsg(const std::string& fmt, const std::string& arg);
