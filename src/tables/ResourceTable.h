#pragma once
// The device tables as the rest of the program knows them: kind name, resource
// number and file name on the device. The download windows, the CLI and the
// device simulator all read this one table, so a number or name lives here only.
#include <string>
#include <string_view>
#include <vector>

enum class TTableKind { Room, Gateway, DSNames, DSNamesUTF8, IMNames, IMGUMap, Video };

// Which arguments a table's generator takes.
enum TTableArg : unsigned { taNone = 0, taBuilding = 1, taNode = 2 };

struct TResourceTableEntry {
  TTableKind Kind;
  const char* KindName;   // "room", "gateway", … (CLI and simulator)
  int ResID;              // resource number that identifies the table to the device
  const char* FileName;   // file name on the device
  const char* Generator;  // the TProject method that builds the bytes
  unsigned Args;          // TTableArg bits
  bool UTF8;              // UTF-8 with byte-order mark instead of ANSI bytes
};

// Every downloadable table, in the order of the resource numbers' table.
const std::vector<TResourceTableEntry>& ResourceTables();

// Look-ups; nullptr when nothing matches.
const TResourceTableEntry* FindResourceByKind(std::string_view kindName);
const TResourceTableEntry* FindResourceByID(int resID);
const TResourceTableEntry* FindResourceByKind(TTableKind kind);

// The door-station name list that a download sends: the UTF-8 form when the
// project's EnableUnicode is set, the ANSI one otherwise.
const TResourceTableEntry& DSNameListResource(bool enableUnicode);

// Default file name of the name export ("Export Name List").
inline constexpr const char* kExportNameListFile = "NameList.csv";
