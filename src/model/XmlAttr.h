#pragma once
// Reading and writing the attributes of the project file. A missing text
// attribute reads as empty text; a required number is converted strictly and a
// bad one throws EConvertError naming the element and the attribute.
#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>
#include <string>

#include "model/Errors.h"

namespace xmlattr {

// Text of the attribute, empty when missing.
std::string Str(const pugi::xml_node& node, const char* name);
// Sets `value` only when the attribute exists.
void StrIfPresent(const pugi::xml_node& node, const char* name, std::string& value);
// Required 32-bit integer.
int32_t Int(const pugi::xml_node& node, const char* name);
// Required integer that must fit in min..max (the one-byte fields).
int32_t IntInRange(const pugi::xml_node& node, const char* name, int32_t min, int32_t max);

void Set(pugi::xml_node& node, const char* name, const std::string& value);
void Set(pugi::xml_node& node, const char* name, int32_t value);

// One pass over an element's attributes for a fixed list of names (slots).
// Files list the attributes in the order written, so each name is first
// compared with the slot after the previous match; large projects load in
// about one comparison per attribute. The first attribute of a name wins.
class TAttrReader {
public:
  static constexpr size_t kMaxSlots = 24;
  TAttrReader(const pugi::xml_node& node, const char* const* names, size_t count);

  bool Has(size_t slot) const { return FValues[slot] != nullptr; }
  const char* Raw(size_t slot) const { return FValues[slot]; }  // nullptr when missing
  void Str(size_t slot, std::string& value) const;               // empty when missing
  void StrIfPresent(size_t slot, std::string& value) const;
  int32_t Int(size_t slot) const;  // required
  int32_t IntInRange(size_t slot, int32_t min, int32_t max) const;
  const pugi::xml_node& Node() const { return FNode; }

private:
  [[noreturn]] void Fail(size_t slot, const std::string& what) const;
  pugi::xml_node FNode;
  const char* const* FNames;
  size_t FCount;
  const char* FValues[kMaxSlots] = {};
};

}  // namespace xmlattr
