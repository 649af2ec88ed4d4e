/*
 * Reads and writes XML attributes on pugixml nodes, and loads and saves whole XML documents. Every
 * integer reader goes through StrToIntStrict, so any bad number raises EConvertError with the
 * element and attribute names that Where builds. Loading runs in a fixed order: read the raw
 * bytes, pass them through XmlToUTF8, then parse them with pugixml; LoadXmlFile turns
 * ReadXmlFile's message into an EFileError.
 */
#include "library/XmlAttr.h"

#include <sstream>

#include "model/Errors.h"
#include "model/TextFile.h"
#include "model/Utility.h"
#include "model/XmlEncoding.h"

std::optional<int32_t> ParseDecInt(const std::string& text) {
  int32_t v = 0;
  if (!TryStrToInt(text, v)) return std::nullopt;
  return v;
}

int32_t StrToIntStrict(const std::string& text, const std::string& what) {
  auto v = ParseDecInt(text);
  if (!v) throw EConvertError("'" + text + "' is not a valid integer value (" + what + ")");
  return *v;
}

// pugixml gives an empty string for a missing attribute, so absent and empty read the same here.
std::string AttrText(const pugi::xml_node& node, const char* name) {
  return node.attribute(name).value();
}

static std::string Where(const pugi::xml_node& node, const char* name) {
  return std::string("element \"") + node.name() + "\", attribute \"" + name + "\"";
}

int32_t AttrReqInt(const pugi::xml_node& node, const char* name) {
  pugi::xml_attribute a = node.attribute(name);
  // Absence is checked first, so a missing attribute gets its own message instead of reaching the
  // conversion with empty text.
  if (!a) throw EConvertError("missing integer value (" + Where(node, name) + ")");
  return StrToIntStrict(a.value(), Where(node, name));
}

int32_t AttrOptInt(const pugi::xml_node& node, const char* name, int32_t def) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) return def;
  return StrToIntStrict(a.value(), Where(node, name));
}

void SetAttr(pugi::xml_node& node, const char* name, const std::string& value) {
  // append_attribute always adds a new attribute, so writing the same name twice to one node
  // leaves two attributes of that name.
  node.append_attribute(name).set_value(value.c_str());
}

void SetAttr(pugi::xml_node& node, const char* name, long long value) {
  node.append_attribute(name).set_value(std::to_string(value).c_str());
}

bool ReadXmlFile(pugi::xml_document& doc, const std::string& fileName, std::string& error) {
  std::string bytes;
  try {
    bytes = ReadFileBytes(fileName);
  } catch (const EFileError&) {
    error = "cannot read file \"" + fileName + "\"";
    return false;
  }
  std::string why;
  if (!XmlToUTF8(bytes, why)) {
    error = "\"" + fileName + "\" cannot be read: " + why;
    return false;
  }
  // After XmlToUTF8 the encoding is forced to UTF-8 rather than detected; r.offset counts bytes
  // into this buffer.
  pugi::xml_parse_result r = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!r) {
    error = "\"" + fileName + "\" is not a well-formed XML file: " + r.description() + " at offset " +
            std::to_string(r.offset);
    return false;
  }
  return true;
}

void LoadXmlFile(pugi::xml_document& doc, const std::string& fileName) {
  std::string error;
  if (!ReadXmlFile(doc, fileName, error)) throw EFileError(error);
}

void SaveXmlFile(const pugi::xml_document& doc, const std::string& fileName) {
  std::ostringstream text;
  doc.save(text, "  ", pugi::format_default, pugi::encoding_utf8);
  WriteFileAtomic(fileName, text.str());
}
