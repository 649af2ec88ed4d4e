#pragma once
// Texts of the device library: a caption in several languages and a list of
// named values, with their XML element forms and one-line text forms.
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

struct TLanguageItem {
  std::string FLanguage;  // language code such as "ENU"
  std::string FText;
};

class TMuiltiLangLabel {
public:
  int LabelCount() const { return static_cast<int>(FLabelList.size()); }
  const TLanguageItem& Item(int i) const { return FLabelList.at(i); }
  void Clear() { FLabelList.clear(); }

  // Text of the first pair with that code (any case), or empty text.
  std::string GetLabels(const std::string& language) const;
  void SetLabels(const std::string& language, const std::string& text);
  void AddLabel(const std::string& language, const std::string& text) {
    FLabelList.push_back({language, text});
  }
  // The current language's text, else the English one, else empty text.
  std::string CurrLangLabel() const;
  std::string LangLabel(const std::string& language) const;  // same rule for a given language
  void Assign(const TMuiltiLangLabel& other) { FLabelList = other.FLabelList; }

  void LoadFromNode(const pugi::xml_node& owner, const char* name);
  void SaveToNode(pugi::xml_node& owner, const char* name) const;

  std::string GetLabelStr() const;
  void SetLabelStr(const std::string& text);

private:
  std::vector<TLanguageItem> FLabelList;
};

class TValueItem {
public:
  TMuiltiLangLabel FPCLabel;
  std::string FValue;
  TMuiltiLangLabel FPCDesc;

  void Assign(const TValueItem& other) {
    FPCLabel.Assign(other.FPCLabel);
    FValue = other.FValue;
    FPCDesc.Assign(other.FPCDesc);
  }
};

class TValueList {
public:
  TValueList() = default;
  TValueList(const TValueList& other) { Assign(other); }
  TValueList& operator=(const TValueList& other) {
    if (this != &other) Assign(other);
    return *this;
  }

  int ValueCount() const { return static_cast<int>(FValueList.size()); }
  TValueItem* GetValues(int index) const;
  TValueItem& Add();
  void Clear() { FValueList.clear(); }
  void Assign(const TValueList& other);

  void LoadFromNode(const pugi::xml_node& owner, const char* name);
  void SaveToNode(pugi::xml_node& owner, const char* name) const;

  std::string GetValueStr() const;
  void SetValueStr(const std::string& text);

private:
  std::vector<std::unique_ptr<TValueItem>> FValueList;
};
