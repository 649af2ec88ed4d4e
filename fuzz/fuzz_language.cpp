// Language files.
#include "FuzzEntries.h"

// Copies the fuzzer's bytes into a string, zero bytes included, and returns what
// kvfuzz::LanguageFile returns.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kvfuzz::LanguageFile(std::string(reinterpret_cast<const char*>(data), size));
}
