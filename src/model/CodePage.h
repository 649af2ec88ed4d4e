#pragma once
// The system ANSI code page and conversions between it, UTF-8 and UTF-16.
// Text inside the program is UTF-8; these convert at the edges (device tables,
// language and settings files).
#include <string>

// Windows code page number: env KVDAZOVIZ_ANSI_CODEPAGE when set to a number,
// else the one Windows uses for the locale's language, else 1252.
int SystemAnsiCodePage();
// The code page Windows uses for a locale name such as "zh_CN.UTF-8" or "ru_RU".
int AnsiCodePageForLocale(const std::string& locale);
// iconv name of a Windows code page ("CP1252", "CP936", "UTF-8" for 65001).
std::string CodePageName(int codepage);

// Characters the code page lacks become "?".
std::string UTF8ToAnsi(const std::string& utf8, int codepage);
std::string UTF8ToAnsi(const std::string& utf8);  // system code page
// Bytes the code page does not define become "?".
std::string AnsiToUTF8(const std::string& ansi, int codepage);
std::string AnsiToUTF8(const std::string& ansi);  // system code page

// Unpaired surrogates and a dangling last byte become "?".
std::string UTF16LEToUTF8(const std::string& bytes);
std::string UTF16BEToUTF8(const std::string& bytes);
// Invalid UTF-8 sequences become "?".
std::string UTF8ToUTF16LE(const std::string& utf8);
std::string UTF8ToUTF16BE(const std::string& utf8);

// True when the bytes are well-formed UTF-8.
bool IsValidUTF8(const std::string& bytes);
