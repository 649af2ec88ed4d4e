#pragma once
// The firmware package: a ZIP archive that is sent to the device whole, holding
// somewhere inside it a text file "upgrade.ini" that names the device type
// ("[DEVICE TYPE]" header, value on the next line) and the firmware version
// ("[FIREWARE VER]"). Headers are matched whole and exactly; values are taken
// as they stand; the last occurrence wins; both must be non-empty.
//
// The archive is read in place: upgrade.ini straight from it, and every entry's
// data read through once so that its CRC is checked as a full extraction would
// check it. Nothing is written to disk. An archive that a safe extraction would
// refuse (entries with absolute paths or "..", unreadable, encrypted, corrupt or
// oversized entries) is refused too.
#include <cstdint>
#include <string>
#include <vector>

struct TFirmwarePackageInfo {
  std::string DevType;
  std::string FirmVersion;
  std::string IniPath;  // where upgrade.ini was found inside the archive
};

struct TFirmwareLimits {
  uint64_t MaxTotalBytes = 1ull << 30;  // uncompressed bytes of all entries together
  uint64_t MaxIniBytes = 1ull << 20;
};

// True for a valid package (`info` filled); false with the reason in `why`.
bool ReadFirmwarePackage(const std::string& path, TFirmwarePackageInfo& info, std::string* why = nullptr,
                         const TFirmwareLimits& limits = {});

// The two values of an upgrade.ini already decoded to lines.
void ParseUpgradeIniLines(const std::vector<std::string>& lines, std::string& devType, std::string& firmVersion);
