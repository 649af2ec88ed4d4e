#pragma once
// What the simulated unit needs from a firmware package it was told to install:
// the device type and version written in the upgrade.ini found at any depth of the ZIP.
#include <string>

struct TFirmwareInfo {
  bool Valid = false;  // a ZIP holding an upgrade.ini with both values non-empty
  std::string DevType;
  std::string Version;
};

TFirmwareInfo ReadFirmwareInfo(const std::string& zipBytes);
// The two values of an upgrade.ini text: "[DEVICE TYPE]" and "[FIREWARE VER]" headers,
// each followed by its value line; the last occurrence wins.
TFirmwareInfo ParseUpgradeIni(const std::string& text);
