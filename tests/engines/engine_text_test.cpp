#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "engines/EngineText.h"
#include "i18n/Lang.h"

// A misspelt key would silently show its English fallback in every language:
// every key the engines and their commands name must be in the string table,
// except the messages this layer added (they fall back until a language names them).
TEST(EngineText, EveryKeyIsInTheStringTable) {
  const std::set<std::string> added = {"DM_ERR_Upgrade_RebootTimeout", "DM_ERR_Upgrade_InstallTimeout"};
  const std::regex call(R"re(EngineText\("([A-Za-z_]+)")re");
  int seen = 0;
  for (const char* dir : {"/src/engines", "/apps/kvdazoviz-cli"}) {
    for (const auto& f : std::filesystem::directory_iterator(std::string(KV_SOURCE_DIR) + dir)) {
      std::ifstream in(f.path());
      std::stringstream ss;
      ss << in.rdbuf();
      const std::string text = ss.str();
      for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
        const std::string key = (*it)[1];
        ++seen;
        if (!added.count(key)) {
          EXPECT_TRUE(IsLangKey(key)) << key << " in " << f.path();
        }
      }
    }
  }
  EXPECT_GT(seen, 30);  // the scan found the calls at all
}
