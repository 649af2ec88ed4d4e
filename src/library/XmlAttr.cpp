#include "library/XmlAttr.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/Errors.h"

std::optional<int32_t> ParseDecInt(const std::string& text) {
  size_t i = 0;
  bool neg = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    neg = text[i] == '-';
    ++i;
  }
  if (i >= text.size()) return std::nullopt;
  long long v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > 2147483648LL) return std::nullopt;
  }
  if (neg) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(v);
}

int32_t StrToIntStrict(const std::string& text, const std::string& what) {
  auto v = ParseDecInt(text);
  if (!v) throw EConvertError("'" + text + "' is not a valid integer value (" + what + ")");
  return *v;
}

std::string AttrText(const pugi::xml_node& node, const char* name) {
  return node.attribute(name).value();
}

static std::string Where(const pugi::xml_node& node, const char* name) {
  return std::string("element \"") + node.name() + "\", attribute \"" + name + "\"";
}

int32_t AttrReqInt(const pugi::xml_node& node, const char* name) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) throw EConvertError("missing integer value (" + Where(node, name) + ")");
  return StrToIntStrict(a.value(), Where(node, name));
}

int32_t AttrOptInt(const pugi::xml_node& node, const char* name, int32_t def) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) return def;
  return StrToIntStrict(a.value(), Where(node, name));
}

void SetAttr(pugi::xml_node& node, const char* name, const std::string& value) {
  node.append_attribute(name).set_value(value.c_str());
}

void SetAttr(pugi::xml_node& node, const char* name, long long value) {
  node.append_attribute(name).set_value(std::to_string(value).c_str());
}

void LoadXmlFile(pugi::xml_document& doc, const std::string& fileName) {
  pugi::xml_parse_result r = doc.load_file(fileName.c_str());
  if (!r) {
    if (r.status == pugi::status_file_not_found || r.status == pugi::status_io_error)
      throw EFileError("cannot read file \"" + fileName + "\"");
    throw EFileError("\"" + fileName + "\" is not a well-formed XML file: " + r.description() +
                     " at offset " + std::to_string(r.offset));
  }
}

void SaveXmlFile(const pugi::xml_document& doc, const std::string& fileName) {
  namespace fs = std::filesystem;
  const std::string tmp = fileName + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) throw EFileError("cannot write file \"" + fileName + "\"");
    doc.save(f, "  ", pugi::format_default, pugi::encoding_utf8);
    f.flush();
    if (!f) {
      f.close();
      std::error_code ec;
      fs::remove(tmp, ec);
      throw EFileError("cannot write file \"" + fileName + "\"");
    }
  }
  std::error_code ec;
  fs::rename(tmp, fileName, ec);
  if (ec) {
    fs::remove(tmp, ec);
    throw EFileError("cannot write file \"" + fileName + "\"");
  }
}
