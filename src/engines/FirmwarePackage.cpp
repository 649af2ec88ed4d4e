/*
 * Validates a firmware ZIP with libzip without extracting it: each entry name is checked, each
 * entry is read through to its end under a running byte budget, and the upgrade.ini nearest the
 * archive's root is kept in memory, decoded and parsed for the device type and version. Every
 * refusal returns false with a reason through the optional `why` pointer.
 */
#include "engines/FirmwarePackage.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "model/TextFile.h"

namespace {

// zip_discard frees the archive without writing anything back.
struct TZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct TZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using TZip = std::unique_ptr<zip_t, TZipCloser>;
using TZipFile = std::unique_ptr<zip_file_t, TZipFileCloser>;

// Lets each check be a single return; a null `why` just drops the reason.
bool Fail(std::string* why, const std::string& reason) {
  if (why) *why = reason;
  return false;
}

// An entry name a safe extraction would write inside its target folder.
bool SafeEntryName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // drive letter
  if (name.find('\0') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The last component of an entry name ("" for a folder entry).
std::string BaseName(const std::string& name) {
  size_t at = name.find_last_of("/\\");
  return at == std::string::npos ? name : name.substr(at + 1);
}

// Number of separators: "upgrade.ini" is 0, "fw/upgrade.ini" is 1.
size_t Depth(const std::string& name) { return std::count_if(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\'; }); }

}  // namespace

// A header on the last line has no value and is ignored. The next line is taken even if it is
// itself a header: "[DEVICE TYPE]", "[FIREWARE VER]", "x" gives device type "[FIREWARE VER]" and
// version "x".
void ParseUpgradeIniLines(const std::vector<std::string>& lines, std::string& devType, std::string& firmVersion) {
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] == "[DEVICE TYPE]") devType = lines[i + 1];
    if (lines[i] == "[FIREWARE VER]") firmVersion = lines[i + 1];
  }
}

bool ReadFirmwarePackage(const std::string& path, TFirmwarePackageInfo& info, std::string* why,
                         const TFirmwareLimits& limits) {
  int err = 0;
  // ZIP_CHECKCONS asks libzip for extra consistency checks of the archive at open.
  TZip zip(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
  if (!zip) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, err);
    std::string reason = std::string("not a valid ZIP archive (") + zip_error_strerror(&ze) + ")";
    zip_error_fini(&ze);
    return Fail(why, reason);
  }
  zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  if (count < 0) return Fail(why, "not a valid ZIP archive");

  uint64_t total = 0;
  std::string ini;
  std::string iniName;
  size_t iniDepth = SIZE_MAX;
  std::vector<char> buf(64 * 1024);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
      return Fail(why, "unreadable entry " + std::to_string(i));
    const std::string name = st.name;
    if (!SafeEntryName(name)) return Fail(why, "entry '" + name + "' would be written outside its folder");
    // min keeps the subtraction from going below zero. With 1 GiB allowed, 900 MiB already read
    // and an entry declaring 200 MiB, 200 exceeds the 124 MiB left, so it is refused before it is
    // read. The declared size is only taken as given; the bytes actually read are counted again
    // below.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > limits.MaxTotalBytes - std::min(total, limits.MaxTotalBytes))
      return Fail(why, "entry '" + name + "' is too large");
    const bool isIni = LowerAscii(BaseName(name)) == "upgrade.ini";
    // The name is matched case-insensitively. Only an upgrade.ini shallower than the one already
    // kept is taken, so of "a/upgrade.ini" and "b/upgrade.ini" the first one stays.
    const bool takeIni = isIni && Depth(name) < iniDepth;
    if (takeIni && (st.valid & ZIP_STAT_SIZE) && st.size > limits.MaxIniBytes)
      return Fail(why, "'" + name + "' is too large");

    // Every entry is opened and read to its end, not only upgrade.ini, so that libzip verifies
    // each entry's data as it would on extraction.
    TZipFile f(zip_fopen_index(zip.get(), i, 0));
    if (!f) return Fail(why, "entry '" + name + "' cannot be read (" + zip_strerror(zip.get()) + ")");
    std::string content;
    for (;;) {
      zip_int64_t n = zip_fread(f.get(), buf.data(), buf.size());
      if (n < 0) return Fail(why, "entry '" + name + "' is damaged (" + zip_file_strerror(f.get()) + ")");
      if (n == 0) break;
      total += static_cast<uint64_t>(n);
      if (total > limits.MaxTotalBytes) return Fail(why, "the archive unpacks to too many bytes");
      if (takeIni) {
        // The ini's content is capped while it is read as well, since its declared size may be
        // absent.
        if (content.size() + static_cast<size_t>(n) > limits.MaxIniBytes) return Fail(why, "'" + name + "' is too large");
        content.append(buf.data(), static_cast<size_t>(n));
      }
    }
    if (takeIni) {
      ini = std::move(content);
      iniName = name;
      iniDepth = Depth(name);
    }
  }
  // An empty name here can only mean none was found, since SafeEntryName refuses empty names.
  if (iniName.empty()) return Fail(why, "no upgrade.ini in the archive");

  std::string devType, version;
  try {
    // DecodeTextBytes may throw; the error becomes the refusal's reason.
    ParseUpgradeIniLines(DecodeTextBytes(ini).Lines, devType, version);
  } catch (const std::exception& e) {
    return Fail(why, std::string("upgrade.ini cannot be read (") + e.what() + ")");
  }
  if (devType.empty()) return Fail(why, "upgrade.ini names no device type");
  if (version.empty()) return Fail(why, "upgrade.ini names no firmware version");
  info.DevType = devType;
  info.FirmVersion = version;
  info.IniPath = iniName;
  return true;
}
