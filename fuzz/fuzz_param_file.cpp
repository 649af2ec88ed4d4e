// Parameter value files opened on the parameter page.
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kvfuzz::ShippedLibrary(KV_SOURCE_DIR "/Lib/");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kvfuzz::ParamFile(std::string(reinterpret_cast<const char*>(data), size));
}
