// The data-type, permission and view-type catalogs; the first byte picks one.
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kvfuzz::Catalog(std::string(reinterpret_cast<const char*>(data), size));
}
