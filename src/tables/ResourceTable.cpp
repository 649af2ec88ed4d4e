/*
 * Holds the single list of downloadable tables and looks up entries by kind name, by resource
 * number or by kind. Each look-up is a linear scan that returns the first match.
 */
#include "tables/ResourceTable.h"

const std::vector<TResourceTableEntry>& ResourceTables() {
  // Built once on the first call. Both door-station lists share one device file name and differ in
  // ResID and in the UTF8 flag.
  static const std::vector<TResourceTableEntry> tables = {
      {TTableKind::Room, "room", 1001, "DeviceMapTable.csv", "GenBuildingRoomTable", taBuilding, false},
      {TTableKind::Gateway, "gateway", 1002, "IPMapTable.csv", "GenGatewayTable", taNone, false},
      {TTableKind::DSNames, "ds-names", 1011, "DSNameListTable.csv", "GenDSNameList", taBuilding | taNode, false},
      {TTableKind::DSNamesUTF8, "ds-names-utf8", 2011, "DSNameListTable.csv", "GenDSNameList_Unicode",
       taBuilding | taNode, true},
      {TTableKind::IMNames, "im-names", 1012, "IMNameListTable.csv", "GenIMNameList", taBuilding | taNode, false},
      {TTableKind::IMGUMap, "im-gu-map", 1013, "imglmap_table.csv", "GenIMMapGL", taNode, false},
      {TTableKind::Video, "video", 1014, "VideoResource.csv", "GenVResTable", taNode, false},
  };
  return tables;
}

const TResourceTableEntry* FindResourceByKind(std::string_view kindName) {
  for (const auto& e : ResourceTables())
    if (kindName == e.KindName) return &e;
  return nullptr;
}

const TResourceTableEntry* FindResourceByID(int resID) {
  for (const auto& e : ResourceTables())
    if (e.ResID == resID) return &e;
  return nullptr;
}

const TResourceTableEntry* FindResourceByKind(TTableKind kind) {
  for (const auto& e : ResourceTables())
    if (e.Kind == kind) return &e;
  return nullptr;
}

const TResourceTableEntry& DSNameListResource(bool enableUnicode) {
  // Both kinds are in the list above, so this dereference never meets a null pointer.
  return *FindResourceByKind(enableUnicode ? TTableKind::DSNamesUTF8 : TTableKind::DSNames);
}
