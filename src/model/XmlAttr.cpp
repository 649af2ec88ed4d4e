/*
 * Reads and writes XML attributes of the project file through pugixml, one by one or in a single
 * pass with TAttrReader. TAttrReader's constructor walks an element's attributes once and keeps
 * pointers to the values whose names are in its slot list. The typed getters then convert those
 * values without looking names up again. Number parsing goes through TryStrToInt, and failures
 * throw EConvertError with the element and attribute names.
 */
#include "model/XmlAttr.h"

#include <cstring>

#include "model/Utility.h"

namespace xmlattr {

namespace {
// Huge values are cut in messages so the message stays readable.
std::string Shown(const char* value) {
  std::string s(value);
  // For example, a 100-character value is shown as its first 40 characters followed by "...".
  if (s.size() > 40) {
    s.resize(40);
    s += "...";
  }
  return s;
}

[[noreturn]] void Fail(const pugi::xml_node& node, const char* name, const std::string& what) {
  // For example: "element <VideoResource>, attribute ResID: missing (a number is required)".
  throw EConvertError(std::string("element <") + node.name() + ">, attribute " + name + ": " + what);
}
}  // namespace

std::string Str(const pugi::xml_node& node, const char* name) {
  // pugixml gives an empty value for a missing attribute, so missing and empty read the same.
  return node.attribute(name).value();
}

void StrIfPresent(const pugi::xml_node& node, const char* name, std::string& value) {
  pugi::xml_attribute a = node.attribute(name);
  // An existing but empty attribute still clears value.
  if (a) value = a.value();
}

int32_t Int(const pugi::xml_node& node, const char* name) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) Fail(node, name, "missing (a number is required)");
  int32_t v = 0;
  if (!TryStrToInt(a.value(), v)) Fail(node, name, "'" + Shown(a.value()) + "' is not a valid integer value");
  return v;
}

int32_t IntInRange(const pugi::xml_node& node, const char* name, int32_t min, int32_t max) {
  int32_t v = Int(node, name);
  if (v < min || v > max)
    Fail(node, name, std::to_string(v) + " is out of range " + std::to_string(min) + ".." + std::to_string(max));
  return v;
}

namespace {
// Attribute names are short; an inline loop beats a call to strcmp here.
inline bool SameName(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}
}  // namespace

TAttrReader::TAttrReader(const pugi::xml_node& node, const char* const* names, size_t count)
    : FNode(node), FNames(names), FCount(count < kMaxSlots ? count : kMaxSlots) {
  size_t next = 0;
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* name = a.name();
    size_t slot = FCount;
    // Tries the slot after the previous match first and falls back to scanning every name. For
    // example, with ID, Name, ResID written in that order, each attribute matches on its first
    // comparison.
    if (next < FCount && SameName(FNames[next], name)) {
      slot = next;
    } else {
      for (size_t i = 0; i < FCount; ++i)
        if (SameName(FNames[i], name)) {
          slot = i;
          break;
        }
    }
    if (slot == FCount) continue;  // not ours
    // A repeated name keeps its first value.
    if (!FValues[slot]) FValues[slot] = a.value();
    // Set even for a repeated name, so the next guess follows the latest match; an attribute not
    // in the list leaves the guess unchanged.
    next = slot + 1;
  }
}

void TAttrReader::Fail(size_t slot, const std::string& what) const { xmlattr::Fail(FNode, FNames[slot], what); }

// Many attributes are empty: those need no copy.
void TAttrReader::Str(size_t slot, std::string& value) const {
  const char* v = FValues[slot];
  // A missing and an empty attribute both clear value.
  if (v && *v)
    value.assign(v);
  else
    value.clear();
}

void TAttrReader::StrIfPresent(size_t slot, std::string& value) const {
  // A missing attribute leaves value untouched, while an empty one clears it.
  if (const char* v = FValues[slot]) {
    if (*v)
      value.assign(v);
    else
      value.clear();
  }
}

int32_t TAttrReader::Int(size_t slot) const {
  const char* v = FValues[slot];
  if (!v) Fail(slot, "missing (a number is required)");
  int32_t r = 0;
  if (!TryStrToInt(v, r)) Fail(slot, "'" + Shown(v) + "' is not a valid integer value");
  return r;
}

int32_t TAttrReader::IntInRange(size_t slot, int32_t min, int32_t max) const {
  int32_t v = Int(slot);
  if (v < min || v > max)
    Fail(slot, std::to_string(v) + " is out of range " + std::to_string(min) + ".." + std::to_string(max));
  return v;
}

void Set(pugi::xml_node& node, const char* name, const std::string& value) {
  // pugixml appends a new attribute each time, so setting a name the node already has gives two
  // attributes, and TAttrReader keeps the first.
  node.append_attribute(name).set_value(value.c_str());
}

void Set(pugi::xml_node& node, const char* name, int32_t value) {
  node.append_attribute(name).set_value(value);
}

}  // namespace xmlattr
