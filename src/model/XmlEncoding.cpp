/*
 * Works out the encoding of an XML file's bytes and converts them to UTF-8 with iconv before
 * parsing. XmlDeclaredEncoding checks a byte-order mark or the byte pattern of a leading "<"
 * first, then the encoding named in an 8-bit declaration, and returns an empty name for anything
 * already UTF-8. XmlToUTF8 opens a converter only when a name comes back, and on failure leaves
 * the input untouched with the reason in error.
 */
#include "model/XmlEncoding.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The value of encoding="..." in an 8-bit "<?xml ...?>" declaration, or "".
std::string DeclarationEncoding(std::string_view bytes) {
  // A UTF-8 byte-order mark is skipped so the declaration after it can still be found.
  if (StartsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (!StartsWith(bytes, "<?xml")) return {};
  const size_t end = bytes.find("?>");
  if (end == std::string_view::npos) return {};
  const std::string_view decl = bytes.substr(0, end);
  // The first "encoding" anywhere before "?>" is taken, with blanks allowed around "=", so
  // encoding = 'Big5' yields Big5.
  size_t i = decl.find("encoding");
  if (i == std::string_view::npos) return {};
  i += 8;
  auto skipBlanks = [&] {
    while (i < decl.size() && std::isspace(static_cast<unsigned char>(decl[i]))) ++i;
  };
  skipBlanks();
  if (i >= decl.size() || decl[i] != '=') return {};
  ++i;
  skipBlanks();
  if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return {};
  const char quote = decl[i++];
  const size_t close = decl.find(quote, i);
  if (close == std::string_view::npos) return {};
  return std::string(decl.substr(i, close - i));
}

}  // namespace

std::string XmlDeclaredEncoding(std::string_view b) {
  // Past the end reads as 0x100, which matches no byte, so a one-byte file "<" is not taken for
  // UTF-16LE.
  auto at = [&](size_t i) { return i < b.size() ? static_cast<unsigned char>(b[i]) : 0x100; };
  if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return {};
  // The UTF-32LE mark FF FE 00 00 begins with the UTF-16LE mark, so it has to be tested first.
  if (at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0) return "UTF-32LE";
  if (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF) return "UTF-32BE";
  if (at(0) == 0xFF && at(1) == 0xFE) return "UTF-16LE";
  if (at(0) == 0xFE && at(1) == 0xFF) return "UTF-16BE";
  // Likewise '<' 00 00 00 must be tested before '<' 00, which it begins with.
  if (at(0) == '<' && at(1) == 0 && at(2) == 0 && at(3) == 0) return "UTF-32LE";
  if (at(0) == 0 && at(1) == 0 && at(2) == 0 && at(3) == '<') return "UTF-32BE";
  if (at(0) == '<' && at(1) == 0) return "UTF-16LE";
  if (at(0) == 0 && at(1) == '<') return "UTF-16BE";
  const std::string name = DeclarationEncoding(b);
  const std::string up = Upper(name);
  // A UTF-16 or UTF-32 name reaching here sits in 8-bit bytes, since no mark or wide "<" was
  // found, so it is read as UTF-8.
  if (up.empty() || up == "UTF-8" || up == "UTF8" || StartsWith(up, "UTF-16") || StartsWith(up, "UTF-32") ||
      up == "UNICODE")
    return {};
  // Files labelled GB2312 often hold characters only its superset GBK has.
  if (up == "GB2312" || up == "GB_2312-80" || up == "EUC-CN") return "GBK";
  return name;
}

bool XmlToUTF8(std::string& bytes, std::string& error) {
  const std::string from = XmlDeclaredEncoding(bytes);
  if (from.empty()) {
    // Already UTF-8: only a leading mark is dropped.
    if (StartsWith(bytes, "\xEF\xBB\xBF")) bytes.erase(0, 3);
    return true;
  }
  iconv_t cd = iconv_open("UTF-8", from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    error = "unknown encoding \"" + from + "\"";
    return false;
  }
  // Twice the input plus 16 covers double-byte encodings: 1000 bytes of GBK get 2016, while their
  // UTF-8 needs at most 1500.
  std::string out(bytes.size() * 2 + 16, '\0');
  char* src = bytes.data();
  size_t srcLeft = bytes.size();
  size_t done = 0;
  bool ok = true;
  bool flushed = false;
  while (!flushed) {
    char* dst = out.data() + done;
    size_t dstLeft = out.size() - done;
    // All input taken: one more call writes what a stateful encoding still holds.
    const bool flush = srcLeft == 0;
    const size_t r = flush ? iconv(cd, nullptr, nullptr, &dst, &dstLeft) : iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    done = out.size() - dstLeft;
    if (r != static_cast<size_t>(-1)) {
      flushed = flush;
      continue;
    }
    // Doubling the output and looping recomputes dst from done, so what was written is kept and
    // iconv resumes from src.
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // iconv has moved src past what it converted, so this is the offset of the first byte it could
    // not; input ending mid-sequence also lands here.
    error = "byte " + std::to_string(bytes.size() - srcLeft) + " is not valid " + from + " text";
    ok = false;
    break;
  }
  iconv_close(cd);
  if (!ok) return false;
  out.resize(done);
  // A mark in the source encoding, e.g. FF FE in UTF-16LE, comes out as EF BB BF and is removed
  // here.
  if (StartsWith(out, "\xEF\xBB\xBF")) out.erase(0, 3);
  bytes = std::move(out);
  return true;
}
