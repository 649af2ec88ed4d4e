#pragma once
// Firmware packages made with libzip for the tests: an image and an
// upgrade.ini in the devices' format, each at the path the test chooses.
#include <zip.h>

#include <string>
#include <utility>
#include <vector>

namespace testpkg {

// The upgrade description as the devices write it.
inline std::string UpgradeIni(const std::string& devType, const std::string& version,
                              const char* versionHeader = "[FIREWARE VER]") {
  return "[DEVICE TYPE]\r\n" + devType + "\r\n" + versionHeader + "\r\n" + version + "\r\n";
}

// Writes a ZIP at `path` holding the entries (name, bytes) in order; the path.
inline std::string WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) return path;
  for (const auto& [name, bytes] : entries)  // the bytes live until zip_close
    zip_file_add(z, name.c_str(), zip_source_buffer(z, bytes.data(), bytes.size(), 0), ZIP_FL_OVERWRITE);
  zip_close(z);
  return path;
}

// An image of `image` bytes under `dir` and, unless `ini` is empty, the
// description at `iniPath`.
inline std::string WritePackage(const std::string& path, const std::string& ini, const std::string& image,
                                const std::string& dir = "", const std::string& iniPath = "upgrade.ini") {
  std::vector<std::pair<std::string, std::string>> entries{{dir + "image.bin", image}};
  if (!ini.empty()) entries.emplace_back(iniPath, ini);
  return WriteZip(path, entries);
}

}  // namespace testpkg
