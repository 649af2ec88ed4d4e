#include "tables/TableWriter.h"

#include <charconv>

#include "model/Errors.h"
#include "model/Utility.h"
#include "tables/AnsiEncoder.h"

namespace {

// The thread's scratch buffer; a second table built at the same time on the
// same thread uses a buffer of its own.
struct TScratch {
  std::string Text;
  bool Busy = false;
};
thread_local TScratch Scratch;

}  // namespace

TTableText::TTableText(TTableEncoding enc, int codePage) : FEncoding(enc), FCodePage(codePage) {
  if (!Scratch.Busy) {
    Scratch.Busy = true;
    FShared = true;
    FText = &Scratch.Text;
    FText->clear();
  } else {
    FText = &FOwn;
  }
}

TTableText::~TTableText() {
  if (FShared) {
    Scratch.Busy = false;
    // Keep the buffer for the next table, unless one table made it huge.
    if (Scratch.Text.capacity() > (size_t(16) << 20)) std::string().swap(Scratch.Text);
  }
}

std::string& TTableText::BeginLine() {
  if (!FFirst) *FText += "\r\n";
  FFirst = false;
  return *FText;
}

void TTableText::AddLine(std::string_view utf8Line) {
  BeginLine() += utf8Line;
}

std::string TTableText::Take() {
  std::string out;
  // One conversion of the whole text gives the same bytes as one per row: the
  // ANSI code pages are stateless and the CR LF between rows is plain ASCII.
  if (FEncoding == TTableEncoding::Ansi)
    out = TableUTF8ToAnsi(*FText, FCodePage);
  else if (FShared)
    out = *FText;
  else
    out = std::move(*FText);
  FText->clear();
  FFirst = true;
  return out;
}

TKeyedTable::TKeyedTable(std::initializer_list<std::string_view> keys, TTableEncoding enc, int codePage)
    : FText(enc, codePage) {
  const std::string commas(keys.size(), ',');
  std::string line = "[TABLE_KEY_NAME]" + commas;
  FText.AddLine(line);
  line = "key=";
  for (auto k : keys) {
    line += ',';
    line += k;
  }
  FText.AddLine(line);
  line = "max=";
  for (size_t i = 0; i < keys.size(); ++i) line += ",40";
  FText.AddLine(line);
  FText.AddLine("[TABLE_KEY_VALUE]" + commas);
}

const std::string& TKeyedTable::BuildRow(std::initializer_list<std::string_view> values) {
  FRow.assign("value=");
  for (auto v : values) {
    FRow += ',';
    FRow += v;
  }
  return FRow;
}

void TKeyedTable::AddRow(std::initializer_list<std::string_view> values) {
  std::string& text = FText.BeginLine();
  text += "value=";
  for (auto v : values) {
    text += ',';
    text += v;
  }
}

void TKeyedTable::AddRowOnce(std::initializer_list<std::string_view> values) {
  const std::string& row = BuildRow(values);
  if (FWritten.insert(row).second) FText.AddLine(row);
}

std::string IntText(int64_t value) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

int32_t StationNumber(const std::string& text, const char* field, const std::string& stationName,
                      const std::string& stationAddr, const std::string& unitName, int32_t unitNodeID) {
  int32_t value = 0;
  if (TryStrToInt(text, value)) return value;
  throw EConvertError("Station '" + stationName + "' (address " + stationAddr + ") of unit '" + unitName + "' (node " +
                      IntText(unitNodeID) + "): the " + field + " '" + text + "' is not a decimal number");
}
