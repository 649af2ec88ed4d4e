/*
 * Tests the text-file helpers: decoding bytes by their byte order mark into UTF-8 lines, line
 * splitting, writing back in each encoding, read errors, and reading past a wrong reported size.
 * It also tests atomic replacement, which keeps the old file on failure and preserves permissions
 * and symlinks. Code page 1252 is passed for bytes without a mark.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <signal.h>
#include <sys/resource.h>

#include "model/CodePage.h"
#include "model/Errors.h"
#include "model/TextFile.h"
#include "model/TempDir.h"

TEST(TextFile, DecodesByByteOrderMark) {
  using E = TTextEncoding;
  struct Case { std::string bytes; E enc; std::vector<std::string> lines; };
  // Without a mark, the bytes are taken as ANSI in the given code page and converted to UTF-8, so
  // a byte above 127 becomes two bytes. Empty input reads as ANSI with no lines.
  const Case cases[] = {
      {"\xEF\xBB\xBFLanguage=ENU\r\n\xC3\xA9", E::UTF8, {"Language=ENU", "\xC3\xA9"}},
      {std::string("\xFF\xFEL\0=\0\xE9\0\r\0\n\0x\0", 14), E::UTF16LE, {"L=\xC3\xA9", "x"}},
      {std::string("\xFE\xFF\0L\0=\0\xE9", 8), E::UTF16BE, {"L=\xC3\xA9"}},
      {"caf\xE9\nx", E::Ansi, {"caf\xC3\xA9", "x"}},
      {"\xC3\xA9", E::Ansi, {"\xC3\x83\xC2\xA9"}},  // UTF-8 without a mark is read as ANSI
      {"", E::Ansi, {}},
      {"\xEF\xBB\xBF" "a\xFF", E::UTF8, {"a?"}},  // broken UTF-8 after a mark
  };
  for (const auto& c : cases) {
    TTextFileContent t = DecodeTextBytes(c.bytes, 1252);
    EXPECT_EQ(t.Encoding, c.enc) << c.bytes;
    EXPECT_EQ(t.Lines, c.lines) << c.bytes;
  }
}

TEST(TextFile, SplitsAtEveryLineBreakKind) {
  // CRLF, LF and lone CR each end a line. A break at the very end adds no empty line, so "\n"
  // yields exactly one empty line.
  EXPECT_EQ(SplitTextLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitTextLines("a\r\n"), (std::vector<std::string>{"a"}));
  EXPECT_EQ(SplitTextLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(SplitTextLines("\n"), (std::vector<std::string>{""}));
}

TEST(TextFile, WritesBackInEachEncoding) {
  TTempDir dir;
  const std::vector<std::string> lines = {"Language=DEU", "Name=Gr\xC3\xBC\xC3\x9F" "e", ""};
  for (auto enc : {TTextEncoding::Ansi, TTextEncoding::UTF8, TTextEncoding::UTF16LE, TTextEncoding::UTF16BE}) {
    std::string f = dir.File("s.ini");
    WriteTextFile(f, lines, enc, 1252);
    TTextFileContent t = ReadTextFile(f, 1252);
    EXPECT_EQ(t.Encoding, enc);
    // The trailing empty line survives because each line is written with a CRLF ending, as the
    // last check shows.
    EXPECT_EQ(t.Lines, lines);
  }
  WriteTextFile(dir.File("a.ini"), {"x"}, TTextEncoding::Ansi, 1252);
  EXPECT_EQ(ReadBytes(dir.File("a.ini")), "x\r\n");
}

TEST(TextFile, ReadErrorsAreFileErrors) {
  TTempDir dir;
  EXPECT_THROW(ReadTextFile(dir.File("missing.txt")), EFileError);
  EXPECT_THROW(ReadFileBytes(dir.Path().string()), EFileError);  // a folder
}

// A file larger than its reported size (system files report 0) is read to its end.
TEST(TextFile, ReadsPastTheReportedSize) {
  // /proc files report a size of 0 on Linux, so reading must run to end of file.
  std::string status = ReadFileBytes("/proc/self/status");
  EXPECT_GT(status.size(), 100u);
  EXPECT_EQ(status.compare(0, 5, "Name:"), 0);
  EXPECT_EQ(status.back(), '\n');
  size_t size = 0;
  // The block comes from the given allocator, and its length comes back in size. The unique_ptr
  // frees it with the matching std::free.
  std::unique_ptr<char, void (*)(void*)> block(ReadFileBlock("/proc/self/status", size, std::malloc, std::free),
                                               std::free);
  ASSERT_GT(size, 100u);
  const std::string text(block.get(), size);
  EXPECT_EQ(text.compare(0, 5, "Name:"), 0);
  EXPECT_EQ(text.back(), '\n');
}

TEST(TextFile, FailedWriteKeepsTheOldFile) {
  TTempDir dir;
  std::string f = dir.File("keep.txt");
  WriteFileAtomic(f, "old content");
  EXPECT_THROW(WriteFileAtomic(dir.File("no/such/folder/x.txt"), "x"), EFileError);
  EXPECT_THROW(WriteFileAtomic(dir.Path().string(), "x"), EFileError);

  // A write that fails half-way (file size limit) must leave the old file and no temporary.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // A 4096-byte limit stops the 100000-byte write half-way. SIGXFSZ is ignored so the write
  // returns an error instead of ending the process.
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  EXPECT_THROW(WriteFileAtomic(f, std::string(100000, 'x')), EFileError);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(ReadBytes(f), "old content");
  size_t files = 0;
  // Exactly one regular file means no temporary file was left beside the target.
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST(TextFile, ReplacingKeepsPermissionsAndLinks) {
  TTempDir dir;
  std::string f = dir.File("target.txt");
  WriteFileAtomic(f, "one");
  std::filesystem::permissions(f, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                      std::filesystem::perms::group_read);
  std::filesystem::create_symlink(f, dir.File("link.txt"));
  // Writing through the link replaces the target's content, leaves the link a link, and keeps the
  // target's permission bits.
  WriteFileAtomic(dir.File("link.txt"), "two");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.txt")));
  EXPECT_EQ(ReadBytes(f), "two");
  EXPECT_EQ(std::filesystem::status(f).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
}
