#pragma once
// A throw-away installation for the desktop tests: bin/ with the language
// files, Lib/ with the shipped library, and a Project/ folder, plus the
// runtime and scripted message boxes a test needs.
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "i18n/Lang.h"
#include "i18n/Language.h"
#include "i18n/ScriptedMessageBoxes.h"
#include "shell/AppPath.h"
#include "library/ParamExchange.h"
#include "shell/Runtime.h"

namespace fs = std::filesystem;

struct TUiInstall {
  explicit TUiInstall(bool withLibrary = true, bool withLanguages = true) {
    Root = Dir.path().toStdString() + "/";
    fs::create_directories(Root + "bin");
    fs::create_directories(Root + "Project");
    if (withLibrary) fs::copy(std::string(KV_SOURCE_DIR) + "/Lib", Root + "Lib", fs::copy_options::recursive);
    else fs::create_directories(Root + "Lib");
    if (withLanguages)
      for (auto& e : fs::directory_iterator(std::string(KV_SOURCE_DIR) + "/lang"))
        fs::copy(e.path(), Root + "bin/" + e.path().filename().string());
    Paths = ComputeAppPaths(Root + "bin/kvdazoviz");
    InitLanguages("en_US.UTF-8");
  }
  ~TUiInstall() {
    SetCurrLanguageIndex(0);
    ResetLangStrings();
  }
  std::string Project(const std::string& name) const { return Root + "Project/" + name; }

  QTemporaryDir Dir;
  std::string Root;
  TAppPaths Paths;
};

inline std::string ReadAll(const std::string& file) {
  std::ifstream f(file, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Device exchange whose reads never get an answer: the unit frames' device
// type check stays pending while a test works with other pages.
class TSilentDevices : public IParamExchange {
public:
  int StartPropertyRead(const std::string&, int, int, int, int) override { return 1; }
  int StartPropertyWrite(const std::string&, int, int, int, const std::string&) override { return 0; }
  TCmdReturnStatus CheckPropertyRead(int, std::string&) override { return crsNone; }
  TCmdReturnStatus CheckPropertyWrite(int) override { return crsNone; }
  void Release(int) override {}
};
