#pragma once
// The rows of the flat tables over the project (room table, name list, the
// door-station and indoor-monitor lists of a building): which object each
// row stands for, its kind text, and how an edit reaches that object.
#include <cstdint>
#include <string>
#include <vector>

#include "model/Project.h"

// Row kinds: "GL" is a guard unit itself; the others are stations of an IP
// node, named by the node's type and the list they sit in.
namespace rowkind {
inline const char* const GL = "GL";
inline const char* const CS = "CS";
inline const char* const DS = "DS";
inline const char* const DSIM_DS = "DSIM_DS";
inline const char* const DSIM_IM = "DSIM_IM";
inline const char* const IM = "IM";
}  // namespace rowkind

// Which table a walk fills.
enum class TRowSet {
  RoomTable,  // every kind
  NameList,   // GL, DSIM_IM, IM
  DSList,     // CS, DS, DSIM_DS
  IMList,     // DSIM_IM, IM
};

struct TStationRow {
  std::string Kind;
  TIPNode* IPNode = nullptr;
  // The object the row edits: the IP node itself for "GL", else a station.
  TBaseDeviceNode* Object = nullptr;
  const std::string& ID() const { return Object->ID; }
};

// The rows of a table, in the model's order: IP nodes in list order (only
// those of `building` when given), per node its stations in list order.
std::vector<TStationRow> CollectStationRows(const TProject& project, const TBuilding* building, TRowSet set);

// The station list of an IP node that a row kind names; none when the node's
// type carries no such list (or the kind is "GL" or unknown).
TDeviceNodes* StationListOfKind(const TIPNode& node, const std::string& kind);

// The object a row names: for "GL" the IP node `ipNodeID` of type guard unit,
// else the station `id` in the list that the kind names. None when gone.
TBaseDeviceNode* FindRowObject(const TProject& project, const std::string& kind, const std::string& ipNodeID,
                               const std::string& id);

// Room table "Device RT": 1 common station, 2 door station, 3 indoor monitor,
// 4 guard unit; 0 for an unknown kind.
int DeviceRTOfKind(const std::string& kind);

// The logic address a table shows: a station's address; for a guard unit
// empty in the room table and "00" in the name list.
std::string RowLogicAddr(const TStationRow& row, TRowSet set);

// The device address an online check of a station row uses: the address read
// as a decimal number, plus 319 for common and door stations. False when the
// address is not a number or the result does not fit a device address.
bool OnlineDeviceAddr(const std::string& kind, const std::string& addr, uint16_t& deviceAddr);
