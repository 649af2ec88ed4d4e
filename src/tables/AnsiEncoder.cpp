#include "tables/AnsiEncoder.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "model/CodePage.h"

namespace {

// Code point (BMP) -> byte of the code page; 0 where the code page lacks it.
using TByteTable = std::array<uint8_t, 0x10000>;

// Plain one-to-one code pages. 1255 and 1258 are left out: their converters
// compose and decompose accented letters, which no byte table can express.
bool IsSingleByte(int codePage) {
  switch (codePage) {
    case 874: case 1250: case 1251: case 1252: case 1253: case 1254: case 1256: case 1257: return true;
    default: return false;
  }
}

// Decodes one UTF-8 sequence at s[i]; false when it is malformed.
bool Decode(const unsigned char* s, size_t n, size_t i, uint32_t& cp, size_t& len) {
  auto cont = [&](size_t k) { return i + k < n && (s[i + k] & 0xC0) == 0x80; };
  const unsigned char c = s[i];
  if (c >= 0xC2 && c < 0xE0 && cont(1)) {
    cp = (uint32_t(c & 0x1F) << 6) | (s[i + 1] & 0x3F);
    len = 2;
    return true;
  }
  if (c >= 0xE0 && c < 0xF0 && cont(1) && cont(2)) {
    cp = (uint32_t(c & 0x0F) << 12) | (uint32_t(s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
    len = 3;
    return cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF);
  }
  if (c >= 0xF0 && c < 0xF5 && cont(1) && cont(2) && cont(3)) {
    cp = (uint32_t(c & 0x07) << 18) | (uint32_t(s[i + 1] & 0x3F) << 12) | (uint32_t(s[i + 2] & 0x3F) << 6) |
         (s[i + 3] & 0x3F);
    len = 4;
    return cp >= 0x10000 && cp <= 0x10FFFF;
  }
  return false;
}

const TByteTable* TableFor(int codePage) {
  if (!IsSingleByte(codePage)) return nullptr;
  static std::mutex lock;
  static std::map<int, std::unique_ptr<TByteTable>> tables;
  std::lock_guard g(lock);
  auto& t = tables[codePage];
  if (!t) {
    t = std::make_unique<TByteTable>();
    t->fill(0);
    for (int b = 0x80; b <= 0xFF; ++b) {
      const std::string u = AnsiToUTF8(std::string(1, static_cast<char>(b)), codePage);
      uint32_t cp = 0;
      size_t len = 0;
      const auto* s = reinterpret_cast<const unsigned char*>(u.data());
      if (!u.empty() && Decode(s, u.size(), 0, cp, len) && len == u.size() && cp < 0x10000) (*t)[cp] = uint8_t(b);
    }
  }
  return t.get();
}

}  // namespace

std::string TableUTF8ToAnsi(const std::string& utf8, int codePage) {
  const TByteTable* table = TableFor(codePage);
  if (!table) return UTF8ToAnsi(utf8, codePage);
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  std::string out(n, '\0');
  size_t o = 0;
  for (size_t i = 0; i < n;) {
    // Runs of ASCII (most of a table) are copied whole, found eight bytes at a time.
    size_t j = i;
    for (uint64_t w; j + 8 <= n; j += 8) {
      std::memcpy(&w, s + j, 8);
      if (w & 0x8080808080808080ull) break;
    }
    while (j < n && s[j] < 0x80) ++j;
    std::memcpy(out.data() + o, s + i, j - i);
    o += j - i;
    i = j;
    if (i >= n) break;
    uint32_t cp = 0;
    size_t len = 0;
    if (!Decode(s, n, i, cp, len)) return UTF8ToAnsi(utf8, codePage);  // the library's rules for bad input
    const uint8_t b = cp < 0x10000 ? (*table)[cp] : 0;
    out[o++] = b ? static_cast<char>(b) : '?';
    i += len;
  }
  out.resize(o);
  return out;
}
