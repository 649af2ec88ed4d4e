#pragma once
// The project document: one installation, read from and written to a .pf file.
#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "model/Building.h"
#include "model/IPNode.h"
#include "model/ParamValueStore.h"

class TProject {
public:
  TProject();
  TProject(const TProject&) = delete;
  TProject& operator=(const TProject&) = delete;
  ~TProject();

  std::string Name;
  std::string IPSeg;        // kept as read; nothing edits it
  std::string Description;  // may hold line breaks
  std::string Brief;        // shown as "Mark"
  TIPNodes IPNodes;
  TIPTable IPTable;         // placeholder, never written
  TNameList NameList;       // placeholder, written empty
  TBuildings Buildings;
  bool Modifyed = false;
  TValueStoreManager ValueStoreManager;
  pugi::xml_document ProjectDoc;
  bool EnableUnicode = false;

  // False when the file cannot be read, is not well-formed XML or lacks the
  // "QM-Project" mark (LoadError() then says why). A bad required number inside
  // a valid file throws EConvertError naming the element and attribute; what
  // was read before it stays. Callers must not save over a file that failed.
  bool LoadFromFile(const std::string& fileName);
  // Writes to a temporary file beside the target, flushes it and renames it
  // over the target. Any failure throws EFileError, leaves the old file
  // intact and Modifyed unchanged.
  bool SaveToFile(const std::string& fileName);
  // Why the last LoadFromFile returned false.
  const std::string& LoadError() const { return FLoadError; }

  void LoadFromNode(const pugi::xml_node& node);
  void SaveToNode(pugi::xml_node& node) const;

  // Inputs and names from an export table (GenExportRoomTable). False for a
  // wrong header or fewer than two lines; EFileError when the file cannot be
  // read; EConvertError for a non-numeric GATEWAY_SN. Does not set Modifyed.
  bool ImportNames(const std::string& fileName);

  int32_t GetVResID(const std::string& ipNodeID, const std::string& vresID) const;
  std::string GetGatewayNodeID(const std::string& ipNodeID) const;
  std::string GetGLNodeInput(int32_t nodeID) const;
  // Text is UTF-8 already: the bytes without a byte-order mark.
  static std::string GetUTF8AnsiStr(const std::string& text) { return text; }
  void RemoveVResMap(const std::string& ipNodeID, const std::string& vresID);
  void RemoveVResIPMap(const std::string& ipNodeID);

  // Device tables, defined in tables/. ANSI bytes unless stated.
  std::string GenBuildingRoomTable(const std::string& BuildingID);
  std::string GenGatewayTable();
  std::string GenDSNameList(const std::string& BuildingID, const std::string& IPNodeID);
  std::string GenDSNameList_Unicode(const std::string& BuildingID, const std::string& IPNodeID);  // UTF-8 with BOM
  std::string GenIMNameList(const std::string& BuildingID, const std::string& IPNodeID);
  std::string GenIMMapGL(const std::string& IPNodeID);
  std::string GenVResTable(const std::string& IPNodeID);
  std::string GenExportRoomTable();  // UTF-8 text limited to the ANSI code page

private:
  std::string FLoadError;
};
