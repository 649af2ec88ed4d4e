/*
 * Stores the property values written to a unit as a text file in its store folder, one line each:
 * address, property ID and the value in hex. Loading skips any line it cannot parse, and saving
 * writes the whole map to a temporary file and renames it over the old one.
 */
#include "devsim/DevSimValues.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "net/Bytes.h"

namespace fs = std::filesystem;

static const char* const kValuesFile = "values.txt";

// Decodes pairs of hex digits of either case into bytes, so "0Aff" gives bytes 10 and 255. An odd
// length or a non-hex character fails, and an empty string gives an empty value.
static bool ParseHex(const std::string& hex, std::string& out) {
  if (hex.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int v = 0;
    for (size_t k = i; k < i + 2; ++k) {
      const char c = hex[k];
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + d;
    }
    out += static_cast<char>(v);
  }
  return true;
}

TWrittenValues LoadWrittenValues(const std::string& folder) {
  TWrittenValues r;
  if (folder.empty()) return r;
  std::ifstream in(fs::path(folder) / kValuesFile);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    unsigned long addr = 0, id = 0;
    std::string hex, bytes;
    // Addresses and IDs above 0xFFFF would not fit the 16-bit keys, so those lines are skipped.
    if (!(s >> addr >> id) || addr > 0xFFFF || id > 0xFFFF) continue;
    s >> hex;  // an empty value has no third field
    if (!ParseHex(hex, bytes)) continue;
    r[static_cast<uint16_t>(addr)][static_cast<uint16_t>(id)] = bytes;
  }
  return r;
}

bool SaveWrittenValues(const std::string& folder, const TWrittenValues& values) {
  if (folder.empty()) return true;
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::ostringstream text;
  for (const auto& [addr, props] : values)
    for (const auto& [id, bytes] : props) text << addr << ' ' << id << ' ' << HexUpper(bytes) << '\n';
  const fs::path file = fs::path(folder) / kValuesFile;
  const fs::path tmp = fs::path(folder) / (std::string(kValuesFile) + ".tmp");
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text.str();
    if (!out.flush()) return false;
  }
  // The rename replaces the file whole, so a later load sees the old or the new values, never a
  // half-written file.
  fs::rename(tmp, file, ec);
  return !ec;
}
