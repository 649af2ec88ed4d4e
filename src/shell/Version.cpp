#include "shell/Version.h"

#include <cstdio>
#include <cstring>

#ifndef KV_VERSION
#define KV_VERSION "0.0"
#endif

namespace {
// __DATE__ ("Dec 14 2026") as an ISO date.
std::string BuildDate() {
  static const char* const months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const char* d = __DATE__;
  const char* m = std::strstr(months, std::string(d, 3).c_str());
  const int month = m ? static_cast<int>(m - months) / 3 + 1 : 0;
  const int day = (d[4] == ' ' ? 0 : d[4] - '0') * 10 + (d[5] - '0');
  char out[32];
  std::snprintf(out, sizeof out, "%.4s-%02d-%02d", d + 7, month, day);
  return out;
}
}  // namespace

std::string VersionText(const std::string& program) {
  return program + " " + KV_VERSION + " (built " + BuildDate() + ")";
}
