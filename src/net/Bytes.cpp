/*
 * Writes numbers big-endian and fixed-width strings into byte strings, renders bytes as upper-case
 * hex through a table filled once at start-up, and converts between dotted IPv4 and four bytes.
 * TBodyReader reads bodies so that every read stops at the end of the data and yields 0 or a
 * shorter string instead.
 */
#include "net/Bytes.h"

#include <arpa/inet.h>

#include <cstring>

void PutU8(std::string& s, uint8_t v) { s.push_back(static_cast<char>(v)); }
// High byte first: 0x1234 becomes 12 34, and PutU32 of 0x01020304 gives 01 02 03 04.
void PutU16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v >> 8));
  s.push_back(static_cast<char>(v & 0xFF));
}
void PutU32(std::string& s, uint32_t v) {
  PutU16(s, static_cast<uint16_t>(v >> 16));
  PutU16(s, static_cast<uint16_t>(v & 0xFFFF));
}
void PutFixed(std::string& s, const std::string& text, size_t width) {
  std::string t = text.substr(0, width);
  // Short text is padded with zero bytes: "AB" at width 4 gives 41 42 00 00.
  t.resize(width, '\0');
  s += t;
}

namespace {
// Both digits of every byte value, so a byte costs one look-up.
struct THexPairs {
  char Pairs[256][2];
  THexPairs() {
    static const char digits[] = "0123456789ABCDEF";
    for (int b = 0; b < 256; ++b) {
      Pairs[b][0] = digits[b >> 4];
      Pairs[b][1] = digits[b & 0x0F];
    }
  }
};
const THexPairs kHexPairs;
}  // namespace

void AppendHexUpper(std::string& out, const std::string& bytes) {
  size_t at = out.size();
  // The output grows once, then each byte copies its two digits, e.g. 0x3A gives "3A".
  out.resize(at + bytes.size() * 2);
  char* p = out.data() + at;
  for (char c : bytes) {
    std::memcpy(p, kHexPairs.Pairs[static_cast<unsigned char>(c)], 2);
    p += 2;
  }
}

std::string HexUpper(const std::string& bytes) {
  std::string out;
  AppendHexUpper(out, bytes);
  return out;
}

std::string IPToBytes(const std::string& dotted) {
  in_addr a{};
  if (inet_pton(AF_INET, dotted.c_str(), &a) != 1) return std::string(4, '\0');
  return std::string(reinterpret_cast<const char*>(&a.s_addr), 4);  // network order = first octet first
}

std::string BytesToIP(const std::string& four) {
  std::string out;
  for (size_t i = 0; i < 4; ++i) {
    if (i) out += '.';
    out += std::to_string(i < four.size() ? static_cast<unsigned char>(four[i]) : 0);
  }
  return out;
}

bool IsDottedIPv4(const std::string& s) {
  in_addr a{};
  return inet_pton(AF_INET, s.c_str(), &a) == 1;
}

std::string TrimCtl(const std::string& s) {
  // Byte values 0 to 32 are dropped from both ends; a string made only of them becomes empty.
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

uint8_t TBodyReader::U8(size_t off) const {
  return off < FData.size() ? static_cast<uint8_t>(FData[off]) : 0;
}
uint16_t TBodyReader::U16(size_t off) const {
  // Each byte is bounds-checked alone, so at offset 4 of a 5-byte body the high byte is read and
  // the low one is 0.
  return static_cast<uint16_t>((U8(off) << 8) | U8(off + 1));
}
uint32_t TBodyReader::U32(size_t off) const {
  return (static_cast<uint32_t>(U16(off)) << 16) | U16(off + 2);
}
std::string TBodyReader::Str(size_t off, size_t len) const {
  if (off >= FData.size()) return {};
  // substr stops at the end, so a partial field yields only the bytes present.
  return FData.substr(off, len);
}
std::string TBodyReader::Rest(size_t off) const { return off >= FData.size() ? std::string() : FData.substr(off); }
