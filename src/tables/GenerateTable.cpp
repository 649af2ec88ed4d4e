/*
 * Sends a table entry to the project's generator for its kind, passing only the arguments that
 * generator takes, and wraps the name export as ANSI bytes and as a file.
 */
#include "tables/GenerateTable.h"

#include "model/CodePage.h"
#include "model/Project.h"
#include "model/TextFile.h"

std::string GenerateTable(TProject& project, const TResourceTableEntry& table, const std::string& buildingID,
                          const std::string& ipNodeID) {
  const std::string& b = buildingID;
  const std::string& n = ipNodeID;
  switch (table.Kind) {
    case TTableKind::Room: return project.GenBuildingRoomTable(b);
    case TTableKind::Gateway: return project.GenGatewayTable();
    case TTableKind::DSNames: return project.GenDSNameList(b, n);
    case TTableKind::DSNamesUTF8: return project.GenDSNameList_Unicode(b, n);
    case TTableKind::IMNames: return project.GenIMNameList(b, n);
    case TTableKind::IMGUMap: return project.GenIMMapGL(n);
    case TTableKind::Video: return project.GenVResTable(n);
  }
  // Reached only for a Kind value outside the enumerators, and gives empty bytes.
  return {};
}

std::string ExportNameListBytes(TProject& project) {
  // GenExportRoomTable returns UTF-8 text, so it is turned back into bytes of the system code
  // page.
  return UTF8ToAnsi(project.GenExportRoomTable(), SystemAnsiCodePage());
}

void ExportNameList(TProject& project, const std::string& fileName) {
  WriteFileAtomic(fileName, ExportNameListBytes(project));
}
