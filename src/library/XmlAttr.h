#pragma once
// Attribute readers shared by the library's XML classes: text attributes read
// as empty text when absent; required numbers are converted strictly and a bad
// one ends the load with a conversion error naming the element and attribute.
#include <pugixml.hpp>

#include <cstdint>
#include <optional>
#include <string>

// Strict decimal integer: optional sign and digits only, within 32 bits.
std::optional<int32_t> ParseDecInt(const std::string& text);
// Same, throwing EConvertError with `what` in the message.
int32_t StrToIntStrict(const std::string& text, const std::string& what);

std::string AttrText(const pugi::xml_node& node, const char* name);
int32_t AttrReqInt(const pugi::xml_node& node, const char* name);
// An attribute that may be absent (gives `def`) but must be a number when present.
int32_t AttrOptInt(const pugi::xml_node& node, const char* name, int32_t def);

void SetAttr(pugi::xml_node& node, const char* name, const std::string& value);
void SetAttr(pugi::xml_node& node, const char* name, long long value);

// Loads a whole XML file, transcoded to UTF-8 from the encoding it declares;
// throws EFileError when it cannot be read, its encoding is unknown, or it
// cannot be parsed.
void LoadXmlFile(pugi::xml_document& doc, const std::string& fileName);
// The same, giving false and the reason instead of throwing.
bool ReadXmlFile(pugi::xml_document& doc, const std::string& fileName, std::string& error);
// Writes indented UTF-8 XML through a temporary file that replaces the target
// only once complete, so a failed write never leaves a half-written file.
void SaveXmlFile(const pugi::xml_document& doc, const std::string& fileName);
