#pragma once
// The value item of one page row: the item's value text, its modified flag and
// the editor that shows it; and the page's collection of them.
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TBaseParam;
class TPTBaseProperties;

// Where an item's value came from. A library default is never the device's
// value: it is drawn as a default and never counts as modified.
enum class TValueOrigin { Default, Device, Store, File, User };

class TParamValueItem {
public:
  std::string FValueStr;
  TBaseParam* FParamDefine = nullptr;  // not owned
  bool FModified = false;
  TPTBaseProperties* FControl = nullptr;  // the row's editor, not owned
  TValueOrigin FOrigin = TValueOrigin::Default;
  bool FEdited = false;  // changed by the user since the last transfer of the item

  bool IsDefault() const { return FOrigin == TValueOrigin::Default; }
  // The value now comes from `origin`; a user edit marks the item edited, any
  // other source (and a write to the device) clears the mark.
  void SetOrigin(TValueOrigin origin);
  void MarkWritten();

  TBaseParam* ParamDefine() const { return FParamDefine; }
  const std::string& ValueStr() const { return FValueStr; }
  bool Modified() const { return FModified; }
  void SetModified(bool v) { FModified = v; }

  // Stores the text and shows it in the editor when there is one.
  void SetValueStr(const std::string& text);
  // Wire bytes of the value by the item's data type (no bytes without a type).
  std::string GetCommValueStr() const;
  // Decodes wire bytes into the text (unchanged for a type without decoding)
  // and shows it. EConvertError for a malformed reply.
  void SetCommValueStr(const std::string& bytes);
  void LoadDefault();
  int32_t DataTypeID() const;  // -1 without a data type
};

class TParamValueManager {
public:
  int ItemCount() const { return static_cast<int>(FValueItemList.size()); }
  TParamValueItem* AddItem(TBaseParam* param);
  TParamValueItem* GetItemByID(int32_t id) const;
  TParamValueItem* GetItems(int index) const;
  void Clear() { FValueItemList.clear(); }

  // Every item shows its library value, as a default: neither modified nor edited.
  void ResetToDefaultValue();
  // Every child: required "ID", "Value"; values for unknown IDs are ignored.
  void LoadParamValueFromNode(const pugi::xml_node& node);
  void SaveParamValueToNode(pugi::xml_node& node);

private:
  std::vector<std::pair<std::string, std::unique_ptr<TParamValueItem>>> FValueItemList;
};
