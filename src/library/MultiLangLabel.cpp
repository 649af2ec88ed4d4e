/*
 * Converts multi-language captions and value lists between their in-memory lists, XML elements and
 * single-line strings. A caption is a list of language/text pairs matched by code without regard
 * to case. Its string form joins "code::text" pairs with "@@", and a value list packs value,
 * caption and description with "@$@" and "@!@", separating values with "@:@". Loading from either
 * form clears the list first.
 */
#include "library/MultiLangLabel.h"

#include <strings.h>

#include "i18n/Language.h"

namespace {

bool SameCode(const std::string& a, const std::string& b) {
  // Equal length plus a case-insensitive compare of that many bytes, so "enu" matches "ENU" but
  // "EN" does not.
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    // Skipping past the inserted text keeps a replacement that contains `from` from being matched
    // again.
    pos += to.size();
  }
}

// Cuts `text` into the parts between separators; an empty rest ends the loop,
// so a trailing separator adds no empty part.
std::vector<std::string> SplitParts(const std::string& text, const std::string& sep) {
  std::vector<std::string> parts;
  std::string rest = text;
  while (!rest.empty()) {
    size_t p = rest.find(sep);
    if (p == std::string::npos) {
      parts.push_back(rest);
      break;
    }
    parts.push_back(rest.substr(0, p));
    // Empty parts between separators are kept: "a@@@@b" gives "a", "", "b", and "@@a" gives "",
    // "a"; empty text gives no parts.
    rest.erase(0, p + sep.size());
  }
  return parts;
}

}  // namespace

std::string TMuiltiLangLabel::GetLabels(const std::string& language) const {
  for (const auto& it : FLabelList)
    if (SameCode(it.FLanguage, language)) return it.FText;
  return {};
}

void TMuiltiLangLabel::SetLabels(const std::string& language, const std::string& text) {
  for (auto& it : FLabelList)
    if (SameCode(it.FLanguage, language)) {
      // Only the first matching pair is changed, the same one GetLabels reads.
      it.FText = text;
      return;
    }
  FLabelList.push_back({language, text});
}

std::string TMuiltiLangLabel::LangLabel(const std::string& language) const {
  std::string s = GetLabels(language);
  // An empty text for the requested language counts as missing too, so the English text is used
  // then.
  if (s.empty()) s = GetLabels("ENU");
  return s;
}

std::string TMuiltiLangLabel::CurrLangLabel() const { return LangLabel(CurrLanguage()); }

void TMuiltiLangLabel::LoadFromNode(const pugi::xml_node& owner, const char* name) {
  FLabelList.clear();
  pugi::xml_node el = owner.child(name);
  if (!el) return;
  for (pugi::xml_node it : el.children()) {
    // Text and comment nodes are skipped; any element name is accepted, though SaveToNode writes
    // "Items".
    if (it.type() != pugi::node_element) continue;
    FLabelList.push_back({it.attribute("Language").value(), it.attribute("Text").value()});
  }
}

void TMuiltiLangLabel::SaveToNode(pugi::xml_node& owner, const char* name) const {
  pugi::xml_node el = owner.append_child(name);
  for (const auto& it : FLabelList) {
    pugi::xml_node n = el.append_child("Items");
    n.append_attribute("Language").set_value(it.FLanguage.c_str());
    n.append_attribute("Text").set_value(it.FText.c_str());
  }
}

std::string TMuiltiLangLabel::GetLabelStr() const {
  std::string s;
  for (size_t i = 0; i < FLabelList.size(); ++i) {
    if (i) s += "@@";
    s += FLabelList[i].FLanguage + "::" + FLabelList[i].FText;
  }
  // Only CRLF pairs are encoded, keeping the string on one line: ENU "Up\r\nDown" and CHS "X" give
  // "ENU::Up#13#10Down@@CHS::X".
  ReplaceAll(s, "\r\n", "#13#10");
  return s;
}

void TMuiltiLangLabel::SetLabelStr(const std::string& text) {
  FLabelList.clear();
  for (const std::string& part : SplitParts(text, "@@")) {
    size_t p = part.find("::");
    // The part is split at the first "::", so a part without one is dropped and the text may
    // itself contain "::".
    if (p == std::string::npos) continue;
    std::string t = part.substr(p + 2);
    ReplaceAll(t, "#13#10", "\r\n");
    FLabelList.push_back({part.substr(0, p), t});
  }
}

TValueItem* TValueList::GetValues(int index) const {
  // An out-of-range index returns nullptr instead of throwing.
  if (index < 0 || index >= ValueCount()) return nullptr;
  return FValueList[index].get();
}

TValueItem& TValueList::Add() {
  FValueList.push_back(std::make_unique<TValueItem>());
  return *FValueList.back();
}

void TValueList::Assign(const TValueList& other) {
  FValueList.clear();
  // Each item is copied into a freshly added one, so the two lists share no items.
  for (const auto& it : other.FValueList) Add().Assign(*it);
}

void TValueList::LoadFromNode(const pugi::xml_node& owner, const char* name) {
  FValueList.clear();
  pugi::xml_node el = owner.child(name);
  if (!el) return;
  for (pugi::xml_node it : el.children()) {
    if (it.type() != pugi::node_element) continue;
    TValueItem& v = Add();
    v.FValue = it.attribute("Value").value();
    v.FPCLabel.LoadFromNode(it, "PCLabel");
    v.FPCDesc.LoadFromNode(it, "PCDesc");
  }
}

void TValueList::SaveToNode(pugi::xml_node& owner, const char* name) const {
  pugi::xml_node el = owner.append_child(name);
  for (const auto& it : FValueList) {
    pugi::xml_node n = el.append_child("Items");
    n.append_attribute("Value").set_value(it->FValue.c_str());
    it->FPCLabel.SaveToNode(n, "PCLabel");
    it->FPCDesc.SaveToNode(n, "PCDesc");
  }
}

std::string TValueList::GetValueStr() const {
  std::string s;
  for (size_t i = 0; i < FValueList.size(); ++i) {
    // For example, value "1" with caption ENU::On and no description gives "1@$@ENU::On@!@".
    if (i) s += "@:@";
    s += FValueList[i]->FValue + "@$@" + FValueList[i]->FPCLabel.GetLabelStr() + "@!@" +
         FValueList[i]->FPCDesc.GetLabelStr();
  }
  return s;
}

// A part without "@$@" is a bare value; one without "@!@" has a caption but no
// description. Nothing is dropped, so a hand-written list still shows its values.
void TValueList::SetValueStr(const std::string& text) {
  FValueList.clear();
  for (const std::string& part : SplitParts(text, "@:@")) {
    TValueItem& v = Add();
    size_t p = part.find("@$@");
    if (p == std::string::npos) {
      v.FValue = part;
      continue;
    }
    v.FValue = part.substr(0, p);
    std::string rest = part.substr(p + 3);
    size_t q = rest.find("@!@");
    // With no "@!@", substr takes the whole rest as the caption and the description stays empty.
    v.FPCLabel.SetLabelStr(rest.substr(0, q));
    if (q != std::string::npos) v.FPCDesc.SetLabelStr(rest.substr(q + 3));
  }
}
