#pragma once
// A device definition: the properties and parameters of one device model, the
// groups that show them, and a small header. Definitions travel inside device
// view files ("Define" element); this program reads them and writes a loaded
// definition back element for element.
#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "library/DPTypeUnit.h"
#include "library/MultiLangLabel.h"
#include "model/Utility.h"

class TBaseManager {
public:
  virtual ~TBaseManager() = default;
  bool FModifyed = false;
};

class TBaseObj {
public:
  TBaseObj();
  virtual ~TBaseObj() = default;

  std::string FPKey;  // fresh GUID key, replaced by "PKey" when read
  int32_t FID = 0;
  std::string FName;  // internal name, never shown

  int32_t ID() const { return FID; }
  const std::string& Name() const { return FName; }

  virtual std::unique_ptr<TBaseObj> Clone() const = 0;
  virtual void Assign(const TBaseObj& other) = 0;
  virtual void LoadFromNode(const pugi::xml_node& node);  // "ID", "PKey"
  virtual void SaveToNode(pugi::xml_node& node) const;
};

// Owning list of definition objects in document order.
template <class T>
class TBaseObjs {
public:
  explicit TBaseObjs(TBaseManager* manager = nullptr) : FManager(manager) {}
  TBaseObjs(const TBaseObjs&) = delete;
  TBaseObjs& operator=(const TBaseObjs&) = delete;

  TBaseManager* FManager;

  int Count() const { return static_cast<int>(FItems.size()); }
  T* Items(int i) const { return i >= 0 && i < Count() ? FItems[i].get() : nullptr; }
  T* GetItemByID(int32_t id) const {
    for (const auto& it : FItems)
      if (it->FID == id) return it.get();
    return nullptr;
  }
  T* Add(std::unique_ptr<T> item) {
    FItems.push_back(std::move(item));
    Changed();
    return FItems.back().get();
  }
  // Appends one item per child element, whatever its name; nothing sorted or merged.
  void LoadFromNode(const pugi::xml_node& container) {
    for (pugi::xml_node n : container.children()) {
      if (n.type() != pugi::node_element) continue;
      auto item = std::make_unique<T>();
      item->LoadFromNode(n);
      FItems.push_back(std::move(item));
      Changed();
    }
  }
  void SaveToNode(pugi::xml_node& container, const char* elementName) const {
    for (const auto& it : FItems) {
      pugi::xml_node n = container.append_child(elementName);
      it->SaveToNode(n);
    }
  }
  void ClearItems() {
    while (!FItems.empty()) FItems.pop_back();
    Changed();
  }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

private:
  void Changed() {
    if (FManager) FManager->FModifyed = true;
  }
  std::vector<std::unique_ptr<T>> FItems;
};

enum TParamType { ptProperty = 0, ptParameter = 1 };

class TBaseParam : public TBaseObj {
public:
  explicit TBaseParam(TParamType type) : FParamType(type) {}

  std::string FValue;  // properties' reset value; property 2: the expected device type
  bool FReadOnly = false;
  std::string FDesc;
  std::string FDefaultValue;
  std::string FMinValue;
  std::string FMaxValue;
  TMuiltiLangLabel FPCLabel;
  TMuiltiLangLabel FPCDesc;
  TValueList FValueList;
  TDPType* FDPType = nullptr;          // catalog entry, not owned
  TPCViewType* FViewType = nullptr;    // catalog entry, not owned
  TParamType FParamType;
  TPermission* FPermission = nullptr;  // catalog entry, not owned
  bool FIsDiscard = false;
  int32_t FGroupID = -1;               // -1: no group
  // The IDs as read, written back when a catalog lacks the entry.
  int32_t FDPTypeID = -1, FViewTypeID = -1, FPermissionID = 0;

  const std::string& Value() const { return FValue; }
  bool ReadOnly() const { return FReadOnly; }
  const std::string& DefaultValue() const { return FDefaultValue; }
  const std::string& MinValue() const { return FMinValue; }
  const std::string& MaxValue() const { return FMaxValue; }
  TDPType* DPType() const { return FDPType; }
  TPCViewType* ViewType() const { return FViewType; }
  TPermission* Permission() const { return FPermission; }
  const TMuiltiLangLabel& PCLabel() const { return FPCLabel; }
  const TValueList& ValueList() const { return FValueList; }
  TParamType ParamType() const { return FParamType; }
  int32_t GroupID() const { return FGroupID; }

  void Assign(const TBaseObj& other) override;
  void LoadFromNode(const pugi::xml_node& node) override;
  // A reference the catalog lacked is written with the ID it was read with.
  void SaveToNode(pugi::xml_node& node) const override;
  // Empty text when all three references are set, else what is missing.
  std::string MissingReference() const;
};

class TProperty : public TBaseParam {
public:
  TProperty() : TBaseParam(ptProperty) {}
  std::unique_ptr<TBaseObj> Clone() const override;
};

class TParam : public TBaseParam {
public:
  TParam() : TBaseParam(ptParameter) {}
  std::unique_ptr<TBaseObj> Clone() const override;
};

class TBaseGroup : public TBaseObj {
public:
  TMuiltiLangLabel FPCLabel;
  TMuiltiLangLabel FPCDesc;
  TPermission* FPermission = nullptr;
  int32_t FPermissionID = 0;  // as read

  const TMuiltiLangLabel& PCLabel() const { return FPCLabel; }
  TPermission* Permission() const { return FPermission; }

  void Assign(const TBaseObj& other) override;
  void LoadFromNode(const pugi::xml_node& node) override;
  void SaveToNode(pugi::xml_node& node) const override;
};

class TPropertyGroup : public TBaseGroup {
public:
  std::unique_ptr<TBaseObj> Clone() const override;
};

class TParamGroup : public TBaseGroup {
public:
  std::unique_ptr<TBaseObj> Clone() const override;
};

class TDeviceDefine : public TBaseManager {
public:
  TDeviceDefine();
  TDeviceDefine(const TDeviceDefine&) = delete;
  TDeviceDefine& operator=(const TDeviceDefine&) = delete;

  TBaseObjs<TProperty> FProperties{this};
  TBaseObjs<TParam> FParameters{this};
  TBaseObjs<TPropertyGroup> FPropertyGroups{this};
  TBaseObjs<TParamGroup> FParamGroups{this};
  TDateTime FCreateTime;
  bool FIsNew = true;
  TDateTime FModifyTime;
  uint16_t FMVer = 0, FBVer = 0, FSVer = 1;
  std::string FDeviceName;
  std::string FBaseAddr = "00000000";
  bool FLocked = false;
  bool FIsLastVersion = false;
  std::string FDeviceClass;

  const std::string& DeviceName() const { return FDeviceName; }
  const std::string& DeviceClass() const { return FDeviceClass; }
  std::string Version() const;  // "BB.MM.SS"
  TBaseObjs<TProperty>& Properties() { return FProperties; }
  TBaseObjs<TParam>& Parameters() { return FParameters; }
  TBaseObjs<TPropertyGroup>& PropertyGroups() { return FPropertyGroups; }
  TBaseObjs<TParamGroup>& ParamGroups() { return FParamGroups; }

  // Reads "DefineInfo" (required) and the containers present, appending items.
  void LoadFromNode(const pugi::xml_node& node);
  void SaveToNode(pugi::xml_node& node) const;
  void LoadFromFile(const std::string& fileName);
  void ImportFromFile(const std::string& fileName) { LoadFromFile(fileName); }
  void SaveToFile(const std::string& fileName);
  // Empty text when every reference of every item and group names a catalog
  // entry, else the first one that does not (the library refuses such a view).
  std::string CheckWritable() const;
};
