/*
 * Maps the grid that reported a user edit to the other grids on the same page that must refresh
 * that row, one function per content frame. The lists depend on the row kind and, for the gateway
 * table, on whether the IP node is a guard unit.
 */
#include "shell/CrossUpdate.h"

#include "shell/StationRows.h"

std::vector<TGridRole> ProjectPageRefreshes(TGridRole source, const std::string& kind, bool guardUnit) {
  using G = TGridRole;
  switch (source) {
    case G::GatewayTable:
      if (guardUnit) return {G::IPNodeGrid, G::NameList, G::RoomTable};
      return {G::IPNodeGrid};
    case G::NameList:
    case G::RoomTable: {
      std::vector<G> out;
      // GL rows also refresh the grids over IP nodes; the name list and room table always refresh
      // each other.
      if (kind == rowkind::GL) out = {G::IPNodeGrid, G::GatewayTable};
      out.push_back(source == G::NameList ? G::RoomTable : G::NameList);
      return out;
    }
    default:
      return {};
  }
}

std::vector<TGridRole> BuildingPageRefreshes(TGridRole source, const std::string& kind) {
  using G = TGridRole;
  const bool gl = kind == rowkind::GL;
  switch (source) {
    case G::DSList: return {G::RoomTable};
    case G::IMList: return {G::NameList, G::RoomTable};
    case G::NameList:
      if (gl) return {G::IPNodeGrid, G::IMList, G::RoomTable};
      return {G::IMList, G::RoomTable};
    case G::RoomTable:
      if (gl) return {G::IPNodeGrid, G::NameList};
      // A non-GL room table edit also refreshes the DS and IM lists.
      return {G::DSList, G::IMList, G::NameList};
    default:
      return {};
  }
}
