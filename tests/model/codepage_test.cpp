/*
 * Checks the code-page conversions: UTF-8 to Windows single- and double-byte code pages and back,
 * UTF-16 in both byte orders, UTF-8 validation, and choosing the code page from a locale name or
 * from the environment. Characters the target cannot hold, malformed bytes and cut-off sequences
 * each become one question mark, so the rest of the text is kept.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "model/CodePage.h"

TEST(CodePage, UTF8ToAnsiReplacesMissingCharacters) {
  struct Case { const char* utf8; int cp; std::string want; };
  const Case cases[] = {
      {"Caf\xC3\xA9", 1252, "Caf\xE9"},
      {"Caf\xC3\xA9", 1251, "Caf?"},                      // no e-acute in Cyrillic
      {"\xD0\x96", 1251, "\xC6"},                         // Cyrillic Zhe
      {"\xE4\xBD\x8F\xE5\xAE\x85", 936, "\xD7\xA1\xD5\xAC"},  // two Chinese characters in GBK
      {"a\xE4\xBD\x8F" "b", 1252, "a?b"},                 // one "?" per missing character
      {"\xF0\x9F\x98\x80", 1252, "?"},                    // emoji: four bytes, one "?"
      {"x\xFFy", 1252, "x?y"},                            // invalid UTF-8 byte
      {"plain", 1252, "plain"},
      {"\xE2\x82\xAC", 1252, "\x80"},                     // euro sign
  };
  for (const auto& c : cases) EXPECT_EQ(UTF8ToAnsi(c.utf8, c.cp), c.want) << c.utf8 << " cp" << c.cp;
}

TEST(CodePage, AnsiToUTF8AndBack) {
  EXPECT_EQ(AnsiToUTF8("Caf\xE9", 1252), "Caf\xC3\xA9");
  EXPECT_EQ(AnsiToUTF8("\xD7\xA1\xD5\xAC", 936), "\xE4\xBD\x8F\xE5\xAE\x85");
  EXPECT_EQ(AnsiToUTF8("a\xD7", 936), "a?");  // truncated double-byte character
  EXPECT_EQ(AnsiToUTF8("\x81", 1252), "?");   // a byte the code page does not define
  std::string all;
  for (int b = 0x20; b < 0x80; ++b) all += static_cast<char>(b);
  // Every printable ASCII byte survives a round trip through 1251 unchanged.
  EXPECT_EQ(UTF8ToAnsi(AnsiToUTF8(all, 1251), 1251), all);
}

TEST(CodePage, UTF16BothOrders) {
  const std::string text = "A\xC3\xA9\xF0\x9F\x98\x80";  // A, e-acute, emoji (surrogate pair)
  // The emoji becomes a high and low surrogate pair; each 16-bit unit is written low byte first
  // here and high byte first in the big-endian form.
  const std::string le("A\0\xE9\0\x3D\xD8\x00\xDE", 8);
  EXPECT_EQ(UTF8ToUTF16LE(text), le);
  EXPECT_EQ(UTF16LEToUTF8(le), text);
  std::string be = UTF8ToUTF16BE(text);
  EXPECT_EQ(be, std::string("\0A\0\xE9\xD8\x3D\xDE\x00", 8));
  EXPECT_EQ(UTF16BEToUTF8(be), text);
  EXPECT_EQ(UTF16LEToUTF8(std::string("A\0\x00\xD8" "B\0", 6)), "A?B");  // unpaired surrogate
  EXPECT_EQ(UTF16LEToUTF8(std::string("A\0B", 3)), "A?");               // dangling last byte
}

TEST(CodePage, ValidUTF8) {
  EXPECT_TRUE(IsValidUTF8("ok \xC3\xA9 \xF0\x9F\x98\x80"));
  // Each rejected input breaks UTF-8 in a different way: a truncated sequence, an overlong
  // encoding, an encoded surrogate, a code point above U+10FFFF, and a lone continuation byte.
  for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80"})
    EXPECT_FALSE(IsValidUTF8(bad));
}

TEST(CodePage, LocaleMapsLikeWindows) {
  struct Case { const char* locale; int cp; };
  const Case cases[] = {{"en_US.UTF-8", 1252}, {"de_DE", 1252},   {"C", 1252},         {"POSIX", 1252},
                        {"ru_RU.UTF-8", 1251}, {"sk_SK", 1250},   {"tr_TR", 1254},     {"zh_CN.UTF-8", 936},
                        {"zh_TW.UTF-8", 950},  {"zh_HK", 950},    {"ja_JP", 932},      {"ko_KR", 949},
                        {"el_GR", 1253},       {"he_IL", 1255},   {"ar_EG", 1256},     {"sr_RS@latin", 1250},
                        {"th_TH", 874},        {"vi_VN", 1258},   {"", 1252}};
  // The language and region pick the page and any encoding suffix is ignored, as zh_CN and zh_TW
  // show; C, POSIX and the empty name map to 1252.
  for (const auto& c : cases) EXPECT_EQ(AnsiCodePageForLocale(c.locale), c.cp) << c.locale;
}

TEST(CodePage, SystemCodePageFromEnvironment) {
  // The four variables are saved and cleared first so the machine's environment cannot change the
  // results, and are restored at the end; EXPECT keeps going after a failure, so the restore still
  // runs.
  struct Env { const char* name; std::string old; bool had; };
  Env vars[] = {{"KVDAZOVIZ_ANSI_CODEPAGE", "", false}, {"LC_ALL", "", false}, {"LC_CTYPE", "", false}, {"LANG", "", false}};
  for (auto& v : vars) {
    if (const char* s = std::getenv(v.name)) v.old = s, v.had = true;
    unsetenv(v.name);
  }
  EXPECT_EQ(SystemAnsiCodePage(), 1252);
  setenv("LANG", "ru_RU.UTF-8", 1);
  EXPECT_EQ(SystemAnsiCodePage(), 1251);
  setenv("LC_ALL", "zh_CN.UTF-8", 1);  // LC_ALL wins over LANG
  EXPECT_EQ(SystemAnsiCodePage(), 936);
  // The program's own variable overrides every locale variable, and UTF8ToAnsi without a code page
  // uses it.
  setenv("KVDAZOVIZ_ANSI_CODEPAGE", "1250", 1);
  EXPECT_EQ(SystemAnsiCodePage(), 1250);
  EXPECT_EQ(UTF8ToAnsi("\xC4\x8D"), "\xE8");  // c-caron in 1250
  setenv("KVDAZOVIZ_ANSI_CODEPAGE", "99999", 1);  // unusable number: fall back to the locale
  EXPECT_EQ(SystemAnsiCodePage(), 936);
  setenv("KVDAZOVIZ_ANSI_CODEPAGE", "abc", 1);
  EXPECT_EQ(SystemAnsiCodePage(), 936);
  for (auto& v : vars) {
    if (v.had) setenv(v.name, v.old.c_str(), 1);
    else unsetenv(v.name);
  }
}
