/*
 * Converts text between UTF-8, UTF-16 and Windows code pages through iconv, and works out the
 * system code page. Each conversion goes through FromUtf8 or ToUtf8, which fetch a cached
 * per-thread TConverter and run it with a replacement string and a rule for how many bad input
 * bytes to skip. The system code page comes from an environment override or from the locale
 * variables, and CodePageUsable confirms that iconv can open it.
 */
#include "model/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>
#include <mutex>
#include <utility>

#include "model/Errors.h"
#include "model/Utility.h"

namespace {

// One converter per direction and thread: an iconv handle keeps state, and
// opening one for every row of a table would cost more than the conversion.
class TConverter {
public:
  TConverter(const std::string& to, const std::string& from) : FCd(iconv_open(to.c_str(), from.c_str())) {}
  ~TConverter() {
    // iconv_open signals failure with (iconv_t)-1, which must not be closed; Ok() tests for it.
    if (Ok()) iconv_close(FCd);
  }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;
  bool Ok() const { return FCd != reinterpret_cast<iconv_t>(-1); }

  // `badInput(rest)` gives how many input bytes an invalid sequence at the start of `rest` spans.
  template <class SkipFn>
  std::string Run(const std::string& in, const std::string& replacement, SkipFn badInput) {
    std::string out;
    // The starting room is twice the input plus 16, so 10 input bytes get 36 bytes; E2BIG grows it
    // by the same rule, from 36 to 88.
    out.resize(in.size() * 2 + 16);
    // Clears shift state left from an earlier call, since the handle is reused.
    iconv(FCd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t used = 0;
    while (true) {
      char* dst = out.data() + used;
      size_t dstLeft = out.size() - used;
      // With no input left, the null-input call flushes any final shift sequence; empty input goes
      // straight there and yields an empty string.
      size_t r = srcLeft ? iconv(FCd, &src, &srcLeft, &dst, &dstLeft) : iconv(FCd, nullptr, nullptr, &dst, &dstLeft);
      used = out.size() - dstLeft;
      if (r != static_cast<size_t>(-1)) {
        if (srcLeft == 0) break;
        continue;
      }
      if (errno == E2BIG) {
        out.resize(out.size() * 2 + 16);
        continue;
      }
      // EILSEQ: one bad sequence; EINVAL: an incomplete sequence at the end.
      if (out.size() - used < replacement.size()) out.resize(out.size() * 2 + replacement.size());
      // Writes the replacement into the spare room past used, which the line above guarantees,
      // instead of appending.
      out.replace(used, replacement.size(), replacement);
      used += replacement.size();
      if (errno == EINVAL) break;
      size_t skip = badInput(std::string_view(src, srcLeft));
      // A skip of zero or one past the end falls back to one byte.
      if (skip == 0 || skip > srcLeft) skip = srcLeft < 1 ? srcLeft : 1;
      src += skip;
      srcLeft -= skip;
      iconv(FCd, nullptr, nullptr, nullptr, nullptr);
      if (srcLeft == 0) break;
    }
    out.resize(used);
    return out;
  }

private:
  iconv_t FCd;
};

TConverter* GetConverter(const std::string& to, const std::string& from) {
  // Cached per thread, so converters are never shared and need no lock. A failed open is cached
  // too, and that pair keeps giving nullptr without retrying.
  thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<TConverter>> cache;
  auto& slot = cache[{to, from}];
  if (!slot) slot = std::make_unique<TConverter>(to, from);
  return slot->Ok() ? slot.get() : nullptr;
}

bool IsAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Length of the UTF-8 sequence its lead byte announces (1 for a stray byte).
size_t Utf8SeqLen(std::string_view s) {
  if (s.empty()) return 0;
  unsigned char c = static_cast<unsigned char>(s[0]);
  // Bytes 0x80..0xC1 and 0xF5..0xFF cannot start a sequence and count as one. For "\xE4\xB8A", n
  // is 3, but A is not a continuation byte, so 2 is returned and A is converted normally.
  size_t n = c < 0xC2 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF5 ? 4 : 1;
  // A broken sequence is skipped only up to its first non-continuation byte.
  for (size_t i = 1; i < n; ++i)
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return i;
  return n;
}

bool CodePageUsable(int codepage) {
  static std::mutex lock;
  static std::map<int, bool> known;
  // Unlike the converters, this cache is shared by all threads, hence the mutex. Results for
  // unusable code pages are stored as well.
  std::lock_guard g(lock);
  auto it = known.find(codepage);
  if (it != known.end()) return it->second;
  bool ok = false;
  if (codepage > 0) {
    iconv_t cd = iconv_open("UTF-8", CodePageName(codepage).c_str());
    ok = cd != reinterpret_cast<iconv_t>(-1);
    if (ok) iconv_close(cd);
  }
  known[codepage] = ok;
  return ok;
}

std::string FromUtf8(const std::string& utf8, const std::string& to, const std::string& replacement) {
  TConverter* c = GetConverter(to, "UTF-8");
  if (!c) throw EConvertError("no conversion from UTF-8 to " + to);
  return c->Run(utf8, replacement, Utf8SeqLen);
}

std::string ToUtf8(const std::string& bytes, const std::string& from, size_t unit) {
  TConverter* c = GetConverter("UTF-8", from);
  if (!c) throw EConvertError("no conversion from " + from + " to UTF-8");
  // Skips a fixed unit per bad sequence: 1 byte for code pages, and 2 for UTF-16 so the rest of
  // the input stays aligned to code units.
  return c->Run(bytes, "?", [unit](std::string_view) { return unit; });
}

}  // namespace

std::string CodePageName(int codepage) {
  if (codepage == 65001) return "UTF-8";
  return "CP" + std::to_string(codepage);
}

int AnsiCodePageForLocale(const std::string& locale) {
  std::string lang, country, modifier;
  // For "sr_RS.UTF-8@latin", base is "sr_RS", modifier "latin", lang "sr" and country "RS", so the
  // check below gives 1250 before the map's 1251 is reached.
  size_t end = locale.find_first_of(".@");
  std::string base = locale.substr(0, end);
  size_t at = locale.find('@');
  if (at != std::string::npos) modifier = locale.substr(at + 1);
  size_t us = base.find_first_of("_-");
  lang = base.substr(0, us);
  if (us != std::string::npos) country = UpperCase(base.substr(us + 1));
  for (char& ch : lang)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');

  static const std::map<std::string, int> byLang = {
      {"cs", 1250}, {"sk", 1250}, {"pl", 1250}, {"hu", 1250}, {"hr", 1250}, {"sl", 1250}, {"ro", 1250},
      {"sq", 1250}, {"bs", 1250}, {"ru", 1251}, {"uk", 1251}, {"be", 1251}, {"bg", 1251}, {"mk", 1251},
      {"kk", 1251}, {"ky", 1251}, {"tt", 1251}, {"mn", 1251}, {"sr", 1251}, {"el", 1253}, {"tr", 1254},
      {"az", 1254}, {"uz", 1254}, {"he", 1255}, {"iw", 1255}, {"yi", 1255}, {"ar", 1256}, {"fa", 1256},
      {"ur", 1256}, {"et", 1257}, {"lv", 1257}, {"lt", 1257}, {"vi", 1258}, {"th", 874},  {"ja", 932},
      {"ko", 949},
  };
  if (lang == "zh") return country == "TW" || country == "HK" || country == "MO" ? 950 : 936;
  if (lang == "sr" && modifier == "latin") return 1250;
  auto it = byLang.find(lang);
  return it == byLang.end() ? 1252 : it->second;
}

int SystemAnsiCodePage() {
  if (const char* env = std::getenv("KVDAZOVIZ_ANSI_CODEPAGE"); env && *env) {
    int32_t cp = 0;
    // An override that does not parse, or that iconv cannot open, is ignored and the locale
    // decides.
    if (TryStrToInt(Trim(env), cp) && CodePageUsable(cp)) return cp;
  }
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) {
      int cp = AnsiCodePageForLocale(v);
      // The first non-empty variable decides alone; later ones are not consulted even when its
      // code page is unusable.
      return CodePageUsable(cp) ? cp : 1252;
    }
  }
  return 1252;
}

std::string UTF8ToAnsi(const std::string& utf8, int codepage) {
  // No ASCII shortcut here: passing UTF-8 through iconv still turns invalid sequences into "?".
  if (codepage == 65001) return FromUtf8(utf8, "UTF-8", "?");
  if (IsAscii(utf8)) return utf8;  // every Windows ANSI code page is ASCII-compatible
  return FromUtf8(utf8, CodePageName(codepage), "?");
}

std::string UTF8ToAnsi(const std::string& utf8) { return UTF8ToAnsi(utf8, SystemAnsiCodePage()); }

std::string AnsiToUTF8(const std::string& ansi, int codepage) {
  if (IsAscii(ansi)) return ansi;
  return ToUtf8(ansi, CodePageName(codepage), 1);
}

std::string AnsiToUTF8(const std::string& ansi) { return AnsiToUTF8(ansi, SystemAnsiCodePage()); }

std::string UTF16LEToUTF8(const std::string& bytes) { return ToUtf8(bytes, "UTF-16LE", 2); }
std::string UTF16BEToUTF8(const std::string& bytes) { return ToUtf8(bytes, "UTF-16BE", 2); }
// The replacement is the two-byte code unit for "?", built with an explicit length because the
// literal would otherwise stop at its NUL.
std::string UTF8ToUTF16LE(const std::string& utf8) { return FromUtf8(utf8, "UTF-16LE", std::string("?\0", 2)); }
std::string UTF8ToUTF16BE(const std::string& utf8) { return FromUtf8(utf8, "UTF-16BE", std::string("\0?", 2)); }

bool IsValidUTF8(const std::string& bytes) {
  size_t i = 0, n = bytes.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len = c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xF0 && c < 0xF5 ? 4 : 0;
    // Stray continuation bytes, 0xC0/0xC1 and lead bytes above 0xF4 give len 0, and a sequence
    // that runs past the end also fails.
    if (len == 0 || i + len > n) return false;
    unsigned char c1 = static_cast<unsigned char>(bytes[i + 1]);
    // For "\xED\xA0\x80", the encoding of U+D800, c is 0xED and c1 is 0xA0, which is above 0x9F,
    // so it is rejected.
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F))
      return false;  // overlong, surrogate or beyond U+10FFFF
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}
