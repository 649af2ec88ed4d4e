#pragma once
// One entry point for "the bytes of table X": the CLI, the download windows and
// the simulator pick a table from ResourceTables() and generate it here.
#include <string>

#include "tables/ResourceTable.h"

class TProject;

// The generator's exact bytes. Arguments the table does not take are ignored.
// Throws EConvertError when a station address or VirtualAddr is not a number.
std::string GenerateTable(TProject& project, const TResourceTableEntry& table, const std::string& buildingID,
                          const std::string& ipNodeID);

// The export table as "Export Name List" writes it: ANSI bytes, no byte-order mark.
std::string ExportNameListBytes(TProject& project);
// Writes those bytes to the file, replacing it; EFileError on failure (the old file stays).
void ExportNameList(TProject& project, const std::string& fileName);
