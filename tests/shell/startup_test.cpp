/*
 * Drives RunStartup with hooks that only record their own calls in order. This checks the order of
 * startup steps, the paths derived from the program's location, and how the first language is
 * chosen. The program path sits in a Bin folder under a private temporary folder, and the tests
 * write language and settings files next to it. TearDown resets the languages and system settings,
 * so the next test starts from defaults.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "i18n/Lang.h"
#include "i18n/Language.h"
#include "shell/AppPath.h"
#include "shell/FormatSettings.h"
#include "shell/Startup.h"

namespace fs = std::filesystem;

namespace {
class Startup : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("KVDAZOVIZ_ANSI_CODEPAGE", "1252", 1);
    dir = fs::temp_directory_path() /
          ("kv_start_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "Bin");
    program = (dir / "Bin" / "kvdazoviz").string();
    // Each hook appends a label to order. The main window hook also records the language that is
    // current when it runs, which shows the language is chosen before that step.
    hooks.CreateLibrary = [this] { order.push_back("library"); };
    hooks.InitApplication = [this] { order.push_back("application"); };
    hooks.SetAppTitle = [this](const std::string& t) { order.push_back("title " + t); };
    hooks.CreateMainWindow = [this] { order.push_back("main window " + CurrLanguage()); };
    hooks.CreateViewSelection = [this] { order.push_back("selection"); };
    hooks.RunEventLoop = [this] {
      order.push_back("loop");
      // RunStartup passes this value back as its result, which StepsRunInOrder checks.
      return 7;
    };
  }
  void TearDown() override {
    fs::remove_all(dir);
    InitLanguages("C");
    InitSystemSetting();
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / "Bin" / name, std::ios::binary) << bytes;
  }
  fs::path dir;
  std::string program;
  TStartupHooks hooks;
  std::vector<std::string> order;
};
}  // namespace

TEST_F(Startup, StepsRunInOrder) {
  EXPECT_EQ(RunStartup(program, "C", hooks), 7);
  EXPECT_EQ(order, (std::vector<std::string>{"library", "application", "title KV-Dazoviz", "main window ENU",
                                             "selection", "loop"}));
  // The base path is the parent of the program's Bin folder, with a trailing slash. The language
  // file name is the Bin folder plus "kvdazoviz.", which the language code completes, as in
  // kvdazoviz.DEU.
  EXPECT_EQ(BasePath(), dir.generic_string() + "/");
  EXPECT_EQ(LangFileName(), (dir / "Bin").generic_string() + "/kvdazoviz.");
}

TEST_F(Startup, InitialLanguage) {
  // Only the DEU file sets the caption and date format, and the FRA file sets just the error
  // title.
  Write("kvdazoviz.DEU", "\xEF\xBB\xBF" "App_MainCaption=KV-Dazoviz DE\r\nAPP_ErrorTitle=Fehler\r\nAPP_DateFormat=dd.mm.yyyy\r\n");
  Write("kvdazoviz.FRA", "\xEF\xBB\xBF" "APP_ErrorTitle=Erreur\r\n");
  struct {
    const char* locale;
    const char* settings;  // nullptr: no settings file
    const char* language;
    const char* errorTitle;
  } cases[] = {
      {"de_DE.UTF-8", nullptr, "DEU", "Fehler"},
      {"pt_BR.UTF-8", nullptr, "ENU", "Error"},
      {"de_DE.UTF-8", "Language=FRA\r\n", "FRA", "Erreur"},
      {"de_DE.UTF-8", "Language=XYZ\r\n", "DEU", "Fehler"},
      {"C", "Language=ITA\r\n", "ITA", "Error"},  // no ITA file: English texts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + (c.settings ? c.settings : "-"));
    fs::remove(dir / "Bin" / "kvdazoviz.ini");
    if (c.settings) Write("kvdazoviz.ini", c.settings);
    order.clear();
    RunStartup(program, c.locale, hooks);
    EXPECT_EQ(CurrLanguage(), c.language);
    EXPECT_EQ(LangStr("APP_ErrorTitle"), c.errorTitle);
    if (std::string(c.language) == "DEU") {
      EXPECT_EQ(order[2], "title KV-Dazoviz DE");
      // The DEU file's caption reaches the title step, and its date format replaces the default
      // mm-dd-yyyy.
      EXPECT_EQ(FormatSettings().ShortDateFormat, "dd.mm.yyyy");
    } else {
      EXPECT_EQ(FormatSettings().ShortDateFormat, "mm-dd-yyyy");
    }
  }
}
