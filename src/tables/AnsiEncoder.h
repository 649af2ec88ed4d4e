#pragma once
// UTF-8 to a single-byte ANSI code page at table speed. The mapping comes from
// the code-page layer itself (each upper byte decoded once), so the result is
// byte for byte that of UTF8ToAnsi; double-byte code pages and malformed UTF-8
// go to UTF8ToAnsi directly.
#include <string>

std::string TableUTF8ToAnsi(const std::string& utf8, int codePage);
