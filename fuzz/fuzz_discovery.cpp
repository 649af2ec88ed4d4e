// Discovery datagrams: search, IP set-up and node-ID replies and requests.
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kvfuzz::Discovery(std::string(reinterpret_cast<const char*>(data), size));
}
