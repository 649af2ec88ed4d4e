// upgrade.ini text; the first byte picks the code page.
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kvfuzz::UpgradeIni(std::string(reinterpret_cast<const char*>(data), size));
}
