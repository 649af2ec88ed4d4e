// The shipped language files: the English one is generated from the string
// table, and every file in lang/ must be one the loader reads as meant.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "i18n/Lang.h"
#include "i18n/Language.h"
#include "i18n/StringTable.h"

namespace fs = std::filesystem;

namespace {
// The lang folder of the source tree, so the test reads, and may rewrite, the files that are
// shipped rather than copies made for the build.
const fs::path kLangDir = fs::path(KV_SOURCE_DIR) / "lang";
const std::string kBom = "\xEF\xBB\xBF";

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Builds the expected English file byte for byte: the mark, then one Key=Default line per table
// entry in table order, each ended by CRLF. Any change to a default or to the order of the table
// changes the expected bytes.
std::string EnglishFileText() {
  std::string t = kBom;
  for (const auto& k : LangKeys()) {
    t += k.Key;
    t += '=';
    t += k.Default;
    t += "\r\n";
  }
  return t;
}

// printf-style placeholders in order ("%%" is a literal percent sign).
std::vector<std::string> Placeholders(const std::string& s) {
  // Flags, width, optional precision, then a conversion letter. For example, "%-5.2f of %d%%"
  // yields "%-5.2f", "%d" and "%%", and the loop drops the "%%". The regex is static, so it is
  // compiled once.
  static const std::regex re(R"(%[-+0#]*[0-9]*(\.[0-9]+)?[sdiuxXfgeEcp%])");
  std::vector<std::string> out;
  for (std::sregex_iterator it(s.begin(), s.end(), re), end; it != end; ++it)
    if (it->str() != "%%") out.push_back(it->str());
  return out;
}

bool ValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    // Counts the continuation bytes the lead byte announces: 0xxxxxxx gives 0, 110xxxxx gives 1,
    // 1110xxxx gives 2, 11110xxx gives 3. A lone continuation byte or any higher lead gives -1.
    // For example, C3 A9 gives n=1, and A9>>6 is 2.
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // The sequence's last byte is at i+n, so it must be below the size or the text ends
    // mid-character.
    if (n < 0 || i + n >= s.size()) return false;
    for (int k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n + 1;
  }
  return true;
}

// getline splits on '\n' only, so a CRLF file leaves '\r' on each line for the caller to strip. A
// trailing newline adds no empty last line.
std::vector<std::string> SplitLines(const std::string& body) {
  std::vector<std::string> lines;
  std::istringstream in(body);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}
}  // namespace

// Run with KV_WRITE_ENU=1 to regenerate lang/kvdazoviz.ENU after a table change.
TEST(LangFiles, EnglishFileIsTheStringTable) {
  fs::path enu = kLangDir / "kvdazoviz.ENU";
  // Any value, even an empty one, makes getenv non-null. The file is then rewritten before the
  // comparison, which therefore passes.
  if (std::getenv("KV_WRITE_ENU")) {
    fs::create_directories(kLangDir);
    std::ofstream(enu, std::ios::binary) << EnglishFileText();
  }
  EXPECT_EQ(ReadBytes(enu), EnglishFileText())
      << enu << " is out of date; rerun this test with KV_WRITE_ENU=1";
}

TEST(LangFiles, EveryShippedFileParsesNamesKnownKeysAndKeepsPlaceholders) {
  std::map<std::string, std::string> defaults;
  // Keyed by the folded key, so a file key written in any case finds its default.
  for (const auto& k : LangKeys()) defaults[LangKeyFold(k.Key)] = std::string(k.Default);

  int checked = 0;
  for (const auto& e : fs::directory_iterator(kLangDir)) {
    std::string ext = e.path().extension().string();
    // Four characters means a dot and a three-letter code such as ".DEU"; other files are skipped.
    if (!e.is_regular_file() || ext.size() != 4) continue;
    ASSERT_GE(LanguageIndexOf(ext.substr(1)), 0) << "file for no listed language: " << e.path();
    SCOPED_TRACE(e.path().filename().string());
    ++checked;
    std::string bytes = ReadBytes(e.path());
    ASSERT_EQ(bytes.rfind(kBom, 0), 0u) << "no UTF-8 byte-order mark";
    std::string body = bytes.substr(kBom.size());
    ASSERT_TRUE(ValidUtf8(body)) << "not valid UTF-8";

    std::vector<std::string> lines = SplitLines(body);
    std::set<std::string> seen;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string l = lines[i];
      if (!l.empty() && l.back() == '\r') l.pop_back();
      if (l.empty()) continue;
      // Checked on the raw lines because lines without '=' would otherwise be skipped unnoticed.
      // Blank lines are allowed, and line numbers count from 1.
      EXPECT_NE(l.find('='), std::string::npos) << "line " << i + 1 << " has no '=': " << l;
    }
    for (const auto& kv : ParseLanguageLines(lines)) {
      std::string key = LangKeyFold(kv.Key);
      auto def = defaults.find(key);
      if (def == defaults.end()) {
        ADD_FAILURE() << "unknown key " << kv.Key;
        continue;
      }
      // seen holds folded keys, so "APP_X" and "app_x" in one file count as the same key twice.
      EXPECT_TRUE(seen.insert(key).second) << "key twice: " << kv.Key;
      // Compared in order, so a translation that swaps "%s … %d" into "%d … %s" fails.
      EXPECT_EQ(Placeholders(kv.Value), Placeholders(def->second))
          << kv.Key << "=" << kv.Value << " (default \"" << def->second << "\")";
    }
  }
  // Keeps a folder with no three-letter files from passing without checking anything.
  EXPECT_GE(checked, 1);
}
