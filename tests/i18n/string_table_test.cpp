#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "i18n/Lang.h"
#include "i18n/StringTable.h"

namespace fs = std::filesystem;

TEST(StringTable, GroupsHoldTheirKeysAndKeysAreUnique) {
  std::map<TLangGroup, int> count;
  std::set<std::string> folded;
  for (const auto& k : LangKeys()) {
    ++count[k.Group];
    EXPECT_TRUE(folded.insert(LangKeyFold(k.Key)).second) << "duplicate key " << k.Key;
    std::string f = LangKeyFold(k.Key);
    switch (k.Group) {
      case TLangGroup::App:
        EXPECT_EQ(f.rfind("app_", 0), 0u) << k.Key;
        EXPECT_NE(f, "app_maincaption");
        break;
      case TLangGroup::DM:
        EXPECT_TRUE(f.rfind("dm_", 0) == 0 || f == "app_maincaption") << k.Key;
        break;
      case TLangGroup::DB:
        EXPECT_EQ(f.rfind("db_", 0), 0u) << k.Key;
        break;
    }
  }
  EXPECT_EQ(count[TLangGroup::App], 96);  // 95 and the build date
  // 222, the two upgrade time-outs, the stop-upgrades question, 16 formerly fixed texts, 88 of the
  // project check and the audit, Retry failed and its "retry 2/3", 7 of bulk parameters and staged
  // upgrades, 10 of the check verdicts, defaults, firmware stop and worker failures, 3 of the
  // desktop's feedback, 53 of replacing a unit and the unit's Utility page, 29 of the bulk apply,
  // compare and staged rollout windows, 5 of the status bar's progress line
  EXPECT_EQ(count[TLangGroup::DM], 439);
  EXPECT_EQ(count[TLangGroup::DB], 28);
}

TEST(StringTable, LookupIgnoresCaseAndEchoesUnknownKeys) {
  ResetLangStrings();
  struct {
    const char* key;
    const char* text;
  } cases[] = {
      {"App_MainCaption", "KV-Dazoviz"},
      {"app_maincaption", "KV-Dazoviz"},
      {"DM_TIP_QueryProjectSave", "This project has been modified. Do you want to save it?"},
      {"db_inputfieldvalue", "Please input field [%s]"},
      {"APP_DateFormat", "mm-dd-yyyy"},
      {"DM_ERR_Upgrade_ReqFail", "Request Refuse,Code:%d!"},
      {"DM_LABEL_DSIMCount", "DS && IM Count"},
      {"DM_No_Such_Key", "DM_No_Such_Key"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LangStr(c.key), c.text) << c.key;
}

TEST(StringTable, ReferencesSurviveAChangeAndResetRestoresDefaults) {
  ResetLangStrings();
  const std::string& before = LangStr("APP_ErrorTitle");
  ASSERT_TRUE(SetLangStr("app_errortitle", "Fehler"));
  EXPECT_EQ(before, "Error");  // a text handed out earlier is never freed
  EXPECT_EQ(LangStr("APP_ErrorTitle"), "Fehler");
  EXPECT_FALSE(SetLangStr("APP_NotAKey", "x"));
  ResetLangStrings();
  EXPECT_EQ(LangStr("APP_ErrorTitle"), "Error");
}

TEST(StringTable, ConcurrentReadersDuringChanges) {
  ResetLangStrings();
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      const std::string& s = LangStr("DM_TIP_Finished");
      if (s != "Finished" && s != "Fertig") {
        ADD_FAILURE() << s;
        break;
      }
    }
  });
  for (int i = 0; i < 200; ++i) SetLangStr("DM_TIP_Finished", i % 2 ? "Finished" : "Fertig");
  stop = true;
  reader.join();
  ResetLangStrings();
}

// Every literal key that the program looks up must exist in the table.
TEST(StringTable, EveryKeyUsedInTheSourcesIsKnown) {
  const std::regex call(R"re(LangStr\(\s*"([^"]*)"\s*\))re");
  int files = 0;
  for (const char* top : {"src", "apps"}) {
    fs::path root = fs::path(KV_SOURCE_DIR) / top;
    if (!fs::exists(root)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      auto ext = e.path().extension();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      std::string text = ss.str();
      ++files;
      for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
        EXPECT_TRUE(IsLangKey((*it)[1].str()))
            << "unknown language key \"" << (*it)[1] << "\" in " << e.path();
    }
  }
  EXPECT_GT(files, 0);
}
