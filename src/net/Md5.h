#pragma once
// MD5 digests as their 16 raw bytes (the protocol never uses hex text for them).
#include <string>

std::string MD5Raw(const std::string& bytes);
// Digest of a file's whole content; a file that cannot be opened gives the digest of empty input.
std::string MD5File(const std::string& path);
