#pragma once
// Text between the core's UTF-8 std::string and Qt.
#include <QString>
#include <string>

#include "i18n/Lang.h"

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }
// The current text of a language string.
inline QString L(const char* key) { return QString::fromStdString(LangStr(key)); }
// A file path from a dialog as the core's "/"-separated UTF-8 path.
inline std::string PathS(const QString& s) { return s.toStdString(); }
