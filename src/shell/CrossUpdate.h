#pragma once
// Which grids refresh a row after another grid on the same content frame
// reported a user edit. Grids over IP nodes (IP node grid, gateway table)
// refresh by the IP node's ID; the station tables by the row's ID (a guard
// unit's row ID is its IP node's ID).
#include <string>
#include <vector>

enum class TGridRole { IPNodeGrid, GatewayTable, RoomTable, NameList, DSList, IMList };

// The project content frame's pages. `guardUnit`: the reported IP node is of type guard unit.
std::vector<TGridRole> ProjectPageRefreshes(TGridRole source, const std::string& kind, bool guardUnit);
// The building content frame's pages.
std::vector<TGridRole> BuildingPageRefreshes(TGridRole source, const std::string& kind);

// The ID a grid of that role looks its row up by.
inline const std::string& RefreshID(TGridRole grid, const std::string& rowID, const std::string& ipNodeID) {
  return grid == TGridRole::IPNodeGrid || grid == TGridRole::GatewayTable ? ipNodeID : rowID;
}
