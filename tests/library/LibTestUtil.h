#pragma once
// Shared set-up of the library tests: a fresh library runtime with the shipped
// catalogs, a scratch folder, and small XML helpers.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "library/LibRuntime.h"
#include "model/TempDir.h"
#include "library/ViewManager.h"

inline std::string ShippedLib() { return std::string(KV_SOURCE_DIR) + "/Lib/"; }
inline std::string LibData(const std::string& name) { return std::string(KV_TEST_DATA) + "/library/" + name; }

// The library wants folder names with a trailing "/".
class TScratchDir : public TTempDir {
public:
  std::string Path() const { return TTempDir::Path().string() + "/"; }
  void Write(const std::string& name, const std::string& text) const { WriteBytes(File(name), text); }
};

inline std::string ReadAll(const std::string& path) { return ReadBytes(path); }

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
