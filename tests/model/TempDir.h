/*
 * Gives each test its own folder under the system temp directory, made by mkdtemp from a
 * kvmodel-XXXXXX pattern and removed with all its contents when the object goes out of scope, plus
 * helpers to write and read whole files as raw bytes and to build paths into the test data folder.
 */
#pragma once
// A fresh folder per test, removed afterwards, and small file helpers.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TTempDir {
public:
  TTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kvmodel-XXXXXX").string();
    char* p = mkdtemp(tmpl.data());
    if (!p) throw std::runtime_error("mkdtemp failed");
    FPath = p;
  }
  ~TTempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  std::string File(const std::string& name) const { return (FPath / name).string(); }
  const std::filesystem::path& Path() const { return FPath; }

private:
  std::filesystem::path FPath;
};

inline void WriteBytes(const std::string& file, const std::string& bytes) {
  std::ofstream f(file, std::ios::binary);
  f << bytes;
}

inline std::string ReadBytes(const std::string& file) {
  std::ifstream f(file, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline std::string TestData(const std::string& rel) { return std::string(KV_TEST_DATA) + "/" + rel; }
