#pragma once
// Byte-string helpers for frames and bodies: big-endian numbers, dotted IPv4 as
// four bytes, upper-case hex dumps. Reads are bounds-checked by TBodyReader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/Utility.h"  // GetTickCount32, GetTickSec

void PutU8(std::string& s, uint8_t v);
void PutU16(std::string& s, uint16_t v);
void PutU32(std::string& s, uint32_t v);
// Text padded with zero bytes (or cut) to exactly `width` bytes.
void PutFixed(std::string& s, const std::string& text, size_t width);

// Each byte as two upper-case hex digits, no separators.
std::string HexUpper(const std::string& bytes);
void AppendHexUpper(std::string& out, const std::string& bytes);
// Dotted IPv4 to its four bytes, first octet first; anything unparsable gives 00 00 00 00.
std::string IPToBytes(const std::string& dotted);
std::string BytesToIP(const std::string& four);
bool IsDottedIPv4(const std::string& s);
// Removes characters with codes up to 32 (blanks, control characters, zero bytes) at both ends.
std::string TrimCtl(const std::string& s);

// The 32-bit millisecond tick counter (GetTickSec gives the time elapsed since a tick).
inline uint32_t GetTick() { return GetTickCount32(); }

// Reads fixed offsets of a body without ever passing its end.
class TBodyReader {
public:
  explicit TBodyReader(const std::string& data) : FData(data) {}
  TBodyReader(std::string&&) = delete;  // the reader keeps a reference
  size_t Size() const { return FData.size(); }
  bool Has(size_t end) const { return FData.size() >= end; }  // bytes [0, end) present
  uint8_t U8(size_t off) const;
  uint16_t U16(size_t off) const;
  uint32_t U32(size_t off) const;
  std::string Str(size_t off, size_t len) const;  // what is there of [off, off+len)
  std::string Rest(size_t off) const;

private:
  const std::string& FData;
};
