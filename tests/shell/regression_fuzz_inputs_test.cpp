// Replays, through the fuzzers' own entry points, every input a fuzzer once
// crashed on (tests/data/regressions/<target>/) and every seed
// (fuzz/corpus/<target>/), so the plain and sanitizer suites keep them fixed.
#include <gtest/gtest.h>

#include <functional>

#include "../../fuzz/FuzzEntries.h"
#include "library/LibRuntime.h"

namespace {

// One fuzz target. Name is the folder under both the regressions and corpus trees and also the
// suffix of the test instance's name. Entry takes a saved file's bytes.
struct TTarget {
  const char* Name;
  std::function<int(const std::string&)> Entry;
};

// Built on the first call and shared by every instance. The import_names entry fixes the project
// file as the second argument, so the saved bytes feed only the names input.
const std::vector<TTarget>& Targets() {
  static const std::vector<TTarget> t = {
      {"frame", kvfuzz::Frame},
      {"body", kvfuzz::Body},
      {"discovery", kvfuzz::Discovery},
      {"value", kvfuzz::Value},
      {"project", kvfuzz::ProjectFile},
      {"import_names", [](const std::string& d) { return kvfuzz::ImportNames(d, KV_TEST_DATA "/projects/full.pf"); }},
      {"view", kvfuzz::ViewFile},
      {"param_file", kvfuzz::ParamFile},
      {"library_list", kvfuzz::LibraryList},
      {"catalog", kvfuzz::Catalog},
      {"language", kvfuzz::LanguageFile},
      {"settings", kvfuzz::SettingsFile},
      {"firmware", kvfuzz::FirmwarePackage},
      {"upgrade_ini", kvfuzz::UpgradeIni},
  };
  return t;
}

class FuzzInputs : public ::testing::TestWithParam<TTarget> {
protected:
  // Each replay gets the library loaded from the source tree's Lib folder and en_US texts.
  void SetUp() override {
    Lib.LoadLibrary(std::string(KV_SOURCE_DIR) + "/Lib/");
    InitLanguages("en_US");
  }
  // Clears the message box handler and resets the languages, so a target that changed either does
  // not carry that state into the next target.
  void TearDown() override {
    SetMessageBoxes(nullptr);
    InitLanguages("en_US");
  }
  TLibRuntime Lib;
};

TEST_P(FuzzInputs, ReplayWithoutFault) {
  const std::string name = GetParam().Name;
  auto inputs = kvfuzz::SavedInputs(std::string(KV_TEST_DATA) + "/regressions/" + name);
  const auto seeds = kvfuzz::SavedInputs(std::string(KV_SOURCE_DIR) + "/fuzz/corpus/" + name);
  // A target may have no regression inputs, but an empty corpus fails here before anything is
  // replayed.
  ASSERT_FALSE(seeds.empty()) << "every fuzz target has seeds";
  inputs.insert(inputs.end(), seeds.begin(), seeds.end());
  for (const auto& [file, bytes] : inputs) {
    SCOPED_TRACE(name + "/" + file);
    // Only a thrown exception fails here, and the entry's return value is ignored. SCOPED_TRACE
    // names the file that caused the failure.
    EXPECT_NO_THROW(GetParam().Entry(bytes));
  }
}

// Each instance is named after its target, for example ReplayWithoutFault/frame.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, ::testing::ValuesIn(Targets()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
