/*
 * Checks the communication log: its line format, conversion of UTF-8 text to the ANSI code page
 * chosen through an environment variable, and that writes are dropped while logging is off. It
 * also checks the background flush, whole lines under concurrent writers, and the free functions
 * that reach the log through the one live TNetRuntime.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <regex>
#include <thread>

#include "NetTestUtil.h"
#include "net/CommLog.h"
#include "net/NetRuntime.h"

TEST(CommLog, LineFormatIsTimeTwoBlanksMessageCrLf) {
  std::string path = TempPath("format.txt");
  TCommLog log;
  ASSERT_TRUE(log.StartLog(path));
  log.WriteLog("UDP S:127.0.0.1 A1F1");
  log.StopLog();
  std::string text = ReadWholeFile(path);
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d\d:\d\d:\d\d:\d\d\d  UDP S:127\.0\.0\.1 A1F1\r\n)"))) << text;
}

// Sets the ANSI code page for one test and gives the environment back as it was.
class AnsiCodePage {
public:
  explicit AnsiCodePage(const char* cp) {
    // Keeps the earlier value, if any, so the destructor can restore it, or unset the variable
    // when there was none.
    if (const char* old = std::getenv(kName)) FOld = old;
    setenv(kName, cp, 1);
  }
  ~AnsiCodePage() {
    if (FOld) setenv(kName, FOld->c_str(), 1);
    else unsetenv(kName);
  }
  // Copying is deleted so that only one object restores the variable.
  AnsiCodePage(const AnsiCodePage&) = delete;
  AnsiCodePage& operator=(const AnsiCodePage&) = delete;

private:
  static constexpr const char* kName = "KVDAZOVIZ_ANSI_CODEPAGE";
  std::optional<std::string> FOld;
};

TEST(CommLog, LinesAreWrittenInTheAnsiCodePage) {
  const char* before = std::getenv("KVDAZOVIZ_ANSI_CODEPAGE");
  // Records the variable before the guard, so the end of the test can prove it was restored
  // whether it was set or not.
  const std::optional<std::string> outside = before ? std::optional<std::string>(before) : std::nullopt;
  {
    AnsiCodePage cp("1252");
    std::string path = TempPath("ansi.txt");
    TCommLog log;
    ASSERT_TRUE(log.StartLog(path));
    log.WriteLog("Gr\xC3\xBC\xC3\x9F" "e");  // "Grüße" in UTF-8
    log.StopLog();
    std::string text = ReadWholeFile(path);
    // Under code page 1252 each two-byte UTF-8 sequence becomes one byte, 0xFC and 0xDF.
    EXPECT_NE(text.find("  Gr\xFC\xDF" "e\r\n"), std::string::npos);
  }
  // Later tests see the environment they started with.
  const char* after = std::getenv("KVDAZOVIZ_ANSI_CODEPAGE");
  EXPECT_EQ(after ? std::optional<std::string>(after) : std::nullopt, outside);
}

TEST(CommLog, OffWritesNothingAndStartEmptiesTheFile) {
  std::string path = TempPath("off.txt");
  {
    // The file gets content first so the test can show that StartLog truncates it.
    std::ofstream(path) << "earlier content";
  }
  TCommLog log;
  // Logging has not started, so this write must leave the file untouched.
  log.WriteLog("never written");
  EXPECT_EQ(ReadWholeFile(path), "earlier content");
  ASSERT_TRUE(log.StartLog(path));
  log.StopLog();
  // After StopLog writes are dropped; the Flush shows that nothing was held back.
  log.WriteLog("after stop");
  log.Flush();
  EXPECT_EQ(ReadWholeFile(path), "");
  // A start into a missing folder fails and leaves logging disabled.
  EXPECT_FALSE(log.StartLog(TempPath("no/such/folder/x.txt")));
  EXPECT_FALSE(log.Enabled());
}

TEST(CommLog, BufferedLinesReachTheFileWithoutStop) {
  std::string path = TempPath("flush.txt");
  TCommLog log;
  ASSERT_TRUE(log.StartLog(path));
  log.WriteLog("early");
  bool seen = false;
  for (int i = 0; i < 200 && !seen; ++i) {  // flushed well within 2 s (every 100 ms)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The file is read while the log still runs, so only the periodic flush can make the line
    // appear.
    seen = ReadWholeFile(path).find("early") != std::string::npos;
  }
  EXPECT_TRUE(seen);
  log.StopLog();
}

TEST(CommLog, LinesFromManyThreadsNeverInterleave) {
  std::string path = TempPath("threads.txt");
  TCommLog log;
  ASSERT_TRUE(log.StartLog(path));
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&log, t] {
      // The 40 x characters lengthen each line, so any interleaved writes would break the pattern
      // below.
      for (int i = 0; i < 500; ++i) log.WriteLog("T" + std::to_string(t) + " line " + std::to_string(i) + std::string(40, 'x'));
    });
  for (auto& th : threads) th.join();
  log.StopLog();
  std::string text = ReadWholeFile(path);
  std::regex line(R"(\d\d:\d\d:\d\d:\d\d\d  T\d line \d+x{40})");
  size_t count = 0, pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    ASSERT_TRUE(std::regex_match(text.substr(pos, end - pos), line)) << text.substr(pos, end - pos);
    ++count;
    pos = end + 2;
  }
  // 8 threads times 500 lines gives 4000 whole lines.
  EXPECT_EQ(count, 8u * 500u);
}

TEST(CommLog, RuntimeAccessorsUseTheLiveRuntime) {
  // With no runtime alive, the free functions do nothing and report logging as off.
  WriteLog("no runtime: ignored");
  EXPECT_FALSE(LogEnabled());
  std::string path = TempPath("runtime.txt");
  {
    TNetRuntime rt({"127.0.0.1", path, ""});
    EXPECT_TRUE(LogEnabled());
    WriteLog("hello");
    // Only one runtime may exist at a time; constructing a second throws.
    EXPECT_THROW(TNetRuntime second, std::logic_error);
  }
  // Destroying the runtime leaves the line in the file.
  EXPECT_NE(ReadWholeFile(path).find("  hello\r\n"), std::string::npos);
  // With the runtime gone, ParseManager has nothing to return and throws.
  EXPECT_THROW(ParseManager(), std::logic_error);
  // An address with an octet above 255 is rejected at construction.
  EXPECT_THROW(TNetRuntime({"300.1.1.1", "", ""}), std::invalid_argument);
}
