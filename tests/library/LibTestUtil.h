#pragma once
// Shared set-up of the library tests: a fresh library runtime with the shipped
// catalogs, a scratch folder, and small XML helpers.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "library/LibRuntime.h"
#include "library/ViewManager.h"

inline std::string ShippedLib() { return std::string(KV_SOURCE_DIR) + "/Lib/"; }
inline std::string LibData(const std::string& name) { return std::string(KV_TEST_DATA) + "/library/" + name; }

class TScratchDir {
public:
  TScratchDir() {
    std::random_device rd;
    FPath = std::filesystem::temp_directory_path() / ("kvlib-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(FPath);
  }
  ~TScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  std::string Path() const { return FPath.string() + "/"; }
  std::string File(const std::string& name) const { return (FPath / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(FPath / name, std::ios::binary) << text;
  }

private:
  std::filesystem::path FPath;
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A runtime whose catalogs are the shipped ones; the library catalog stays empty.
class LibTest : public ::testing::Test {
protected:
  void SetUp() override {
    rt.FPCViewTypeManager.LoadFromFile(ShippedLib() + "PCViewType.xml");
    rt.FDPTManager.LoadFromFile(ShippedLib() + "DataType.xml");
    rt.FPermissionManager.LoadFromFile(ShippedLib() + "Permission.xml");
  }
  TLibRuntime rt;
};

// Parses an XML snippet and returns its document element.
inline pugi::xml_node ParseXml(pugi::xml_document& doc, const std::string& xml) {
  auto r = doc.load_string(xml.c_str());
  EXPECT_TRUE(r) << r.description();
  return doc.document_element();
}
