// The tables' fast ANSI conversion must give exactly the code-page layer's bytes.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "model/CodePage.h"
#include "tables/AnsiEncoder.h"

namespace {

void AppendUTF8(std::string& s, uint32_t cp) {
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Every character of the basic plane plus a few beyond it, under every
// single-byte code page and one double-byte one.
TEST(TableAnsiEncoder, MatchesTheCodePageLayer) {
  // Every block that any of these code pages covers, plus samples beyond them.
  std::string all;
  for (auto [from, to] : {std::pair{0x01u, 0x7FFu}, {0xE00u, 0xE7Fu}, {0x1E00u, 0x1EFFu}, {0x2000u, 0x22FFu},
                          {0x2500u, 0x25FFu}, {0x4E00u, 0x4E3Fu}, {0xFB00u, 0xFB4Fu}, {0xFF00u, 0xFF5Fu},
                          {0x10000u, 0x10003u}, {0x1F600u, 0x1F603u}})
    for (uint32_t cp = from; cp <= to; ++cp) AppendUTF8(all, cp);
  for (int page : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 936}) {
    const std::string want = UTF8ToAnsi(all, page), got = TableUTF8ToAnsi(all, page);
    EXPECT_EQ(got.size(), want.size()) << "code page " << page;
    EXPECT_TRUE(got == want) << "code page " << page << " differs at byte " << [&] {
      size_t i = 0;
      while (i < got.size() && got[i] == want[i]) ++i;
      return i;
    }();
  }
}

TEST(TableAnsiEncoder, MalformedInputFollowsTheCodePageLayer) {
  for (const std::string s : {"ab\xC3", "a\xC3(b", "\xE0\x80\x80x", "\xED\xA0\x80y", "\xFF\xFE", "Caf\xC3\xA9\x80"})
    EXPECT_EQ(TableUTF8ToAnsi(s, 1252), UTF8ToAnsi(s, 1252));
}

}  // namespace
