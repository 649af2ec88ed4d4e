// Received command frames, bodies parsed by the class their codes name.
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kvfuzz::Frame(std::string(reinterpret_cast<const char*>(data), size));
}
