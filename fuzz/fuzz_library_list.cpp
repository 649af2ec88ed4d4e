// The library list "DevList.xml".
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kvfuzz::LibraryList(std::string(reinterpret_cast<const char*>(data), size));
}
