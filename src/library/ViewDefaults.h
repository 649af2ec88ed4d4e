#pragma once
// What a device of the shipped library holds before anyone writes to it: for
// each view, the wire bytes of every property (its Value) and parameter (its
// DefaultValue). The device simulator answers property reads from these;
// property 2 is the device type text exactly as the pages expect it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TViewDefaults {
  std::string DeviceClass;
  std::string DeviceType;
  std::string ViewID;
  std::string Version;  // "BB.MM.SS"
  std::map<int32_t, std::string> Values;  // ID -> wire bytes
  struct TNamed {
    std::string Name;
    int32_t DataType = 0;
  };
  std::map<int32_t, TNamed> Properties;  // ID -> name and data type, properties only
};

// Reads the library in `libPath` (ending in "/") with a runtime of its own;
// EFileError / EConvertError when the library cannot be read. Call it before
// other threads use a library runtime.
std::vector<TViewDefaults> LoadViewDefaults(const std::string& libPath);

// The view of that class and type, the newest version when the library has
// several; with an empty or unknown type the first view of the class; none
// when the class has no view.
const TViewDefaults* FindViewDefaults(const std::vector<TViewDefaults>& all, const std::string& deviceClass,
                                      const std::string& deviceType);
