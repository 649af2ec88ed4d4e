#pragma once
// XML files in any encoding. The bytes are turned into UTF-8 before they are
// parsed, from the encoding their byte-order mark or declaration names (iconv),
// so captions written in GB2312, Big5, a Windows code page or UTF-16 read as
// what they say. Without a mark or a declared encoding a file is UTF-8, as XML
// has it.
#include <string>
#include <string_view>

// The encoding of the bytes as iconv names it, or "" for UTF-8: a byte-order
// mark or the shape of "<" in UTF-16/32 first, else the declaration's
// "encoding". A declaration naming UTF-8, or UTF-16/32 in a file whose bytes
// are plainly 8-bit, counts as UTF-8.
std::string XmlDeclaredEncoding(std::string_view bytes);

// Turns the bytes into UTF-8 in place (without a byte-order mark). False with
// a reason, leaving the bytes as they were, when iconv does not know the
// declared encoding or a byte sequence is not valid in it.
bool XmlToUTF8(std::string& bytes, std::string& error);
