#pragma once
// The three type catalogs of the device library: data types ("DataType.xml"),
// permissions ("Permission.xml") and editor kinds ("PCViewType.xml").
// Definitions refer to their entries by ID; the entries live as long as the
// catalog (the library runtime), so definitions keep plain pointers to them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

class TDPType {
public:
  bool FFixLen = false;
  int32_t FDataLen = 0;  // bytes on the wire; the length asked for when reading
  std::string FTypeName;
  int32_t FID = 0;       // selects the wire encoding
  std::string FKNXTypeName;
  std::string FPCType;

  int32_t ID() const { return FID; }
  int32_t DataLen() const { return FDataLen; }
  const std::string& Name() const { return FTypeName; }
  void LoadFromNode(const pugi::xml_node& node);
  void SaveToNode(pugi::xml_node& node) const;
};

class TPermission {
public:
  std::string FName;
  int32_t FID = 0;
  uint8_t FValue = 0;

  int32_t ID() const { return FID; }
  const std::string& Name() const { return FName; }
  void LoadFromNode(const pugi::xml_node& node);
  void SaveToNode(pugi::xml_node& node) const;
};

class TPCViewType {
public:
  std::string FName;  // editor kind name, matched without regard to case
  int32_t FID = 0;
  std::string FDesc;

  int32_t ID() const { return FID; }
  const std::string& Name() const { return FName; }
  void LoadFromNode(const pugi::xml_node& node);
  void SaveToNode(pugi::xml_node& node) const;
};

// One catalog: entries in file order, looked up linearly by ID (first wins).
template <class T>
class TTypeCatalog {
public:
  int Count() const { return static_cast<int>(FList.size()); }
  T* GetItems(int index) const {
    return index >= 0 && index < Count() ? FList[index].get() : nullptr;
  }
  T* GetByID(int32_t id) const {
    for (const auto& e : FList)
      if (e->FID == id) return e.get();
    return nullptr;
  }
  T& Add() {
    FList.push_back(std::make_unique<T>());
    return *FList.back();
  }
  void Delete(int index) {
    if (index >= 0 && index < Count()) FList.erase(FList.begin() + index);
  }
  void Clear() { FList.clear(); }

  // Empties the catalog, then reads every child of "Root" in order. A file that
  // cannot be read or parsed throws EFileError; a bad required number throws
  // EConvertError and keeps the entries read before it.
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;

private:
  std::vector<std::unique_ptr<T>> FList;
};

class TDPTypeManager : public TTypeCatalog<TDPType> {
public:
  TDPType* GetDPTypes(int index) const { return GetItems(index); }
  TDPType* GetDPTypeByID(int32_t id) const { return GetByID(id); }
};

class TPermissionManager : public TTypeCatalog<TPermission> {
public:
  TPermission* GetPermissionByID(int32_t id) const { return GetByID(id); }
};

class TPCViewTypeManager : public TTypeCatalog<TPCViewType> {
public:
  TPCViewType* GetTypeByID(int32_t id) const { return GetByID(id); }
};
