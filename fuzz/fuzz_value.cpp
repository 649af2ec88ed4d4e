// Property and parameter values in both directions; the first byte picks the data type.
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kvfuzz::Value(std::string(reinterpret_cast<const char*>(data), size));
}
