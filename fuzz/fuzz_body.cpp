// Every registered body layout; the first byte picks the class.
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kvfuzz::Body(std::string(reinterpret_cast<const char*>(data), size));
}
