// Name-list CSV imported into a project.
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kvfuzz::ImportNames(std::string(reinterpret_cast<const char*>(data), size),
                             KV_TEST_DATA "/projects/full.pf");
}
