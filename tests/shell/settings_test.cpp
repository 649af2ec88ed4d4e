/*
 * Checks how the settings file is read and edited one key=value line at a time. Key lookup ignores
 * case and the first matching line wins. Writing keeps every other line and the file's own text
 * encoding. The language setting, the recent project list with its last folder, and the bulk
 * parallel limit are covered too. Each test works in a private temporary folder through the
 * fixture's ini path, and Bytes reads the written file back so results can be compared byte for
 * byte.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "i18n/Language.h"
#include "model/Errors.h"
#include "model/TextFile.h"
#include "shell/RecentFiles.h"
#include "shell/Settings.h"

namespace fs = std::filesystem;

namespace {
class SettingsFile : public ::testing::Test {
protected:
  void SetUp() override {
    // Pins the variable to 1252, the same code page the expected bytes below are encoded with.
    setenv("KVDAZOVIZ_ANSI_CODEPAGE", "1252", 1);
    // The folder name joins the process ID and the test name, so concurrent runs and separate
    // tests never share a file. remove_all clears anything left from an earlier run.
    dir = fs::temp_directory_path() /
          ("kv_settings_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    ini = (dir / "kvdazoviz.ini").string();
    InitLanguages("C");
  }
  void TearDown() override {
    fs::remove_all(dir);
    InitLanguages("C");
  }
  std::string Bytes() {
    std::ifstream in(ini, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir;
  std::string ini;
};
}  // namespace

TEST_F(SettingsFile, WritingKeepsOtherLinesAndTheEncoding) {
  const std::vector<std::string> before = {"[Main]", "Caf\xC3\xA9=1", "language=ENU", "Language=FRA",
                                           "Window=10,20"};
  const std::vector<std::string> after = {"[Main]", "Caf\xC3\xA9=1", "language=DEU", "Language=FRA",
                                          "Window=10,20"};
  for (TTextEncoding enc : {TTextEncoding::Ansi, TTextEncoding::UTF8, TTextEncoding::UTF16LE,
                            TTextEncoding::UTF16BE}) {
    SCOPED_TRACE(static_cast<int>(enc));
    WriteTextFile(ini, before, enc, 1252);
    // The lowercase "language=ENU" line matches the key and comes first, so its value is returned.
    // The later "Language=FRA" line is never read.
    EXPECT_EQ(ReadSettingValue(ini, "Language"), "ENU");  // any case; the first line wins
    WriteSettingValue(ini, "Language", "DEU");
    // The same rewrite is checked for all four encodings. Only the first matching line's value
    // changes; the non-ASCII key and the later duplicate line come back unchanged.
    EXPECT_EQ(Bytes(), EncodeTextLines(after, enc, 1252));
  }
}

TEST_F(SettingsFile, NewFileIsWrittenInTheAnsiCodePage) {
  EXPECT_EQ(ReadSettingValue(ini, "Language"), std::nullopt);
  SaveLanguageSetting(ini, "SKY");
  // A missing file is created holding just the key, with a CRLF line end.
  EXPECT_EQ(Bytes(), "Language=SKY\r\n");
  WriteTextFile(ini, {"Other=1"}, TTextEncoding::UTF8, 1252);
  SaveLanguageSetting(ini, "RUS");
  // An existing UTF-8 file stays UTF-8, and the new key is appended after its lines.
  EXPECT_EQ(Bytes(), EncodeTextLines({"Other=1", "Language=RUS"}, TTextEncoding::UTF8, 1252));
}

// InitLanguages("C") leaves ENU current, so a rejected file leaves ENU. A lowercase code such as
// "cus" is applied uppercased. An empty value, an unknown code or another key is refused, and a
// prefix before the key does not stop it being read.
TEST_F(SettingsFile, OnlyKnownCodesChangeTheLanguage) {
  struct {
    const char* content;
    bool applied;
    const char* current;
  } cases[] = {
      {"Language=DEU\r\n", true, "DEU"},
      {"Language=cus\r\n", true, "CUS"},
      {"Language=PTB\r\n", false, "ENU"},
      {"Language=\r\n", false, "ENU"},
      {"Lang=DEU\r\n", false, "ENU"},
      {"\xEF\xBB\xBF" "Language=TRK\r\n", true, "TRK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    InitLanguages("C");
    std::ofstream(ini, std::ios::binary) << c.content;
    EXPECT_EQ(LoadLanguageSetting(ini), c.applied);
    EXPECT_EQ(CurrLanguage(), c.current);
  }
  fs::remove(ini);
  EXPECT_FALSE(LoadLanguageSetting(ini));
}

TEST_F(SettingsFile, UnwritableFileIsReportedAndLeftAlone) {
  fs::create_directories(ini);  // a folder where the file should be
  // A folder at the file's path makes writing throw EFileError, and the folder itself is left as
  // it was.
  EXPECT_THROW(WriteSettingValue(ini, "Language", "DEU"), EFileError);
  EXPECT_TRUE(fs::is_directory(ini));
}

// The recent projects live under keys of their own: "Language" stays as it is.
TEST_F(SettingsFile, RecentProjectsKeepEightMostRecentFirstBesideTheLanguage) {
  WriteTextFile(ini, {"Language=FRA", "Other=1"}, TTextEncoding::UTF8, 1252);
  EXPECT_TRUE(LoadRecentProjects(ini).empty());
  EXPECT_EQ(LastFolder(ini, "/fallback"), "/fallback");
  fs::create_directories(dir / "sites");
  const std::string site = (dir / "sites").generic_string();
  for (int i = 1; i <= 10; ++i) AddRecentProject(ini, site + "/p" + std::to_string(i) + ".pf");
  // After p1..p10 the list is p10..p3. Adding p5 again moves it to the front without a second
  // copy, giving p5, p10, p9, p8, p7, p6, p4, p3.
  AddRecentProject(ini, site + "/p5.pf");  // used again: first, and only once
  auto files = LoadRecentProjects(ini);
  ASSERT_EQ(files.size(), kRecentProjectCount);
  EXPECT_EQ(files[0], site + "/p5.pf");
  EXPECT_EQ(files[1], site + "/p10.pf");
  EXPECT_EQ(files[7], site + "/p3.pf");  // p1 and p2 fell off
  EXPECT_EQ(ReadSettingValue(ini, "Language"), "FRA");
  EXPECT_EQ(ReadSettingValue(ini, "Other"), "1");
  // LastFolder gives the folder of the newest project, but only while that folder exists.
  EXPECT_EQ(LastFolder(ini, "/fallback"), site);
  fs::remove_all(dir / "sites");
  EXPECT_EQ(LastFolder(ini, "/fallback"), "/fallback");  // a folder gone is not offered
}

TEST_F(SettingsFile, BulkParallelTakesOnlyANumberInRange) {
  // Only 8 and 256 are kept below. A missing file, 0, 257, a negative number, trailing text, a
  // word or an empty value all give 32.
  EXPECT_EQ(BulkMaxParallelSetting(ini), 32);  // no file
  const std::pair<const char*, int> cases[] = {{"8", 8}, {"256", 256}, {"0", 32}, {"257", 32}, {"-4", 32},
                                               {"12x", 32}, {"lots", 32}, {"", 32}};
  for (const auto& [value, expected] : cases) {
    WriteTextFile(ini, {"Language=FRA", std::string("BulkMaxParallel=") + value}, TTextEncoding::UTF8, 1252);
    EXPECT_EQ(BulkMaxParallelSetting(ini), expected) << value;
  }
}
