/*
 * Supplies the version text, an ISO build date parsed once from the compiler's __DATE__, and the
 * strings built from them. VersionLine and AboutText both read ProgramVersion and BuildDate, so
 * every program shows the same values.
 */
#include "shell/Version.h"

#include <cstring>

#include "i18n/Lang.h"

#ifndef KV_VERSION
// Used only when the build does not define KV_VERSION itself.
#define KV_VERSION "0.1"
#endif

const char* ProgramVersion() { return KV_VERSION; }

const char* BuildDate() {
  // __DATE__ is "Dec 14 2026"; shown as ISO so it reads the same everywhere.
  static const std::string iso = [] {
    static const char* const months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const char* d = __DATE__;
    const char* m = std::strstr(months, std::string(d, 3).c_str());
    // The month's offset in the table divided by three gives its index: "Mar" sits at offset 6, so
    // month 3. A name not in the table gives 0.
    int month = m ? static_cast<int>(m - months) / 3 + 1 : 0;
    std::string day(d + 4, 2);
    // __DATE__ pads a one-digit day with a space, so " 5" becomes "05".
    if (day[0] == ' ') day[0] = '0';
    return std::string(d + 7, 4) + "-" + (month < 10 ? "0" : "") + std::to_string(month) + "-" + day;
  }();
  return iso.c_str();
}

std::string VersionLine(const std::string& programName) {
  return programName + " " + ProgramVersion() + " (built " + BuildDate() + ")";
}

std::string LibraryNotices() {
  return "Qt 6 (desktop program only): GNU Lesser General Public License v3; Qt is linked dynamically and may be "
         "replaced by the user; its source is available at https://www.qt.io/download-open-source.\n"
         "pugixml: MIT License, Arseny Kapoulkine.\n"
         "libzip: BSD 3-Clause License, Dieter Baron and Thomas Klausner.\n"
         "OpenSSL: Apache License 2.0, The OpenSSL Project Authors.\n"
         "zlib: zlib License, Jean-loup Gailly and Mark Adler.\n";
}

std::string AboutText() {
  return LangStr("App_MainCaption") + "\n" + LangStr("DM_LABEL_Version") + ": " + ProgramVersion() + "\n" +
         LangStr("APP_Label_BuildDate") + ": " + BuildDate() + "\n\n" + LibraryNotices();
}
