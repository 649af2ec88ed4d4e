#pragma once
// Building blocks shared by the table generators: the line text with its CR LF
// separators, the keyed layout, conversion to the ANSI code page and
// the set of rows already written.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_set>

enum class TTableEncoding {
  Ansi,  // converted to the given ANSI code page ("?" for what it lacks)
  UTF8,  // lines stay UTF-8; the caller adds the byte-order mark
};

// Text of one table: lines separated by CR LF, no break after the last line.
// Lines are built in UTF-8 straight into a reused per-thread buffer (tables run
// to hundreds of kilobytes); Take() hands out the finished bytes.
class TTableText {
public:
  TTableText(TTableEncoding enc, int codePage);
  ~TTableText();
  TTableText(const TTableText&) = delete;
  TTableText& operator=(const TTableText&) = delete;

  void AddLine(std::string_view utf8Line);
  // Starts a line; the caller appends its text to the returned buffer.
  std::string& BeginLine();
  std::string Take();

private:
  TTableEncoding FEncoding;
  int FCodePage;
  bool FFirst = true;
  bool FShared = false;  // FText is the thread's reused buffer
  std::string FOwn;
  std::string* FText;
};

// The keyed layout: four header lines, then "value=,a,b,…" per row.
class TKeyedTable {
public:
  TKeyedTable(std::initializer_list<std::string_view> keys, TTableEncoding enc, int codePage);

  void AddRow(std::initializer_list<std::string_view> values);
  // Adds the row unless its identical text was written since the last ForgetWritten.
  void AddRowOnce(std::initializer_list<std::string_view> values);
  void ForgetWritten() { FWritten.clear(); }

  std::string Take() { return FText.Take(); }

private:
  const std::string& BuildRow(std::initializer_list<std::string_view> values);

  TTableText FText;
  std::string FRow;
  std::unordered_set<std::string> FWritten;
};

// Decimal text of an integer, "-" for negatives.
std::string IntText(int64_t value);

// Strict decimal conversion of a station address or a monitor's VirtualAddr
// (optional sign, digits only, within 32 bits). Throws EConvertError whose text
// names the field, its value, the station and its unit.
int32_t StationNumber(const std::string& text, const char* field, const std::string& stationName,
                      const std::string& stationAddr, const std::string& unitName, int32_t unitNodeID);
