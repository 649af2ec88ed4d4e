/*
 * Reads the device type and version out of a firmware ZIP held in memory. ReadFirmwareInfo finds
 * the first entry named upgrade.ini at any depth, and ParseUpgradeIni takes the line after each
 * header. Any failure gives a default info whose Valid is false.
 */
#include "devsim/FirmwarePackage.h"

#include <zip.h>

#include <memory>
#include <mutex>
#include <vector>

TFirmwareInfo ParseUpgradeIni(const std::string& text) {
  std::string t = text;
  // A leading UTF-8 byte order mark would otherwise keep a header on the first line from matching.
  if (t.compare(0, 3, "\xEF\xBB\xBF") == 0) t.erase(0, 3);
  std::vector<std::string> lines;
  size_t pos = 0;
  // The <= also keeps the empty line after a trailing newline.
  while (pos <= t.size()) {
    size_t nl = t.find('\n', pos);
    std::string line = t.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  TFirmwareInfo info;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] == "[DEVICE TYPE]") info.DevType = lines[i + 1];
    if (lines[i] == "[FIREWARE VER]") info.Version = lines[i + 1];
  }
  info.Valid = !info.DevType.empty() && !info.Version.empty();
  return info;
}

TFirmwareInfo ReadFirmwareInfo(const std::string& zipBytes) {
  // Opening an archive converts entry times through the C library's time-zone
  // code, whose own lock ThreadSanitizer cannot see: units read one at a time.
  static std::mutex lock;
  std::lock_guard<std::mutex> l(lock);
  zip_error_t err;
  zip_error_init(&err);
  // The last argument 0 leaves the bytes owned by zipBytes rather than by the archive.
  zip_source_t* src = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &err);
  if (!src) return {};
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (!za) {
    // Until zip_open_from_source succeeds, the source still belongs to the caller; after that,
    // zip_close frees it.
    zip_source_free(src);
    return {};
  }
  std::unique_ptr<zip_t, int (*)(zip_t*)> guard(za, zip_close);
  zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* name = zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
    if (!name) continue;
    std::string s = name;
    size_t slash = s.find_last_of("/\\");
    if ((slash == std::string::npos ? s : s.substr(slash + 1)) != "upgrade.ini") continue;
    zip_stat_t st;
    // An entry over 1 MiB is rejected rather than read.
    if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || st.size > (1u << 20)) return {};
    zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    if (!f) return {};
    std::string text(static_cast<size_t>(st.size), '\0');
    zip_int64_t got = zip_fread(f, text.data(), text.size());
    zip_fclose(f);
    if (got < 0) return {};
    // A short read keeps only the bytes actually read.
    text.resize(static_cast<size_t>(got));
    return ParseUpgradeIni(text);
  }
  return {};
}
