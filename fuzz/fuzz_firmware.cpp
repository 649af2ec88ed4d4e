// Firmware packages (ZIP archives holding upgrade.ini).
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kvfuzz::FirmwarePackage(std::string(reinterpret_cast<const char*>(data), size));
}
