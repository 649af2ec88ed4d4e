#pragma once
// What a new IP node row and the batch IP window propose, from the project
// itself: its subnet (the segment most of its units use), the next free host
// and the next free node ID of a type.
#include <string>

#include "model/Project.h"
#include "shell/BatchIP.h"

class TMyADODataSet;

struct TProjectSubnet {
  bool Known = false;  // no unit has a valid IP address yet
  int Seg[3] = {0, 0, 0};
  std::string Mask;     // the mask most units in the segment use, or "255.255.255.0"
  std::string Gateway;  // likewise, or empty
};
TProjectSubnet ProjectSubnet(const TProject& project);

// The lowest node ID no unit uses: guard units from kGUBase + 1, the other
// types from 1 (below the guard units while there is room).
int NextFreeNodeID(const TProject& project, uint8_t ipNodeType);
// The lowest host of the project's segment no unit and no gateway uses; empty
// when the subnet is unknown or full.
std::string NextFreeIP(const TProject& project);

// The batch IP window's start: the project's segment from host 1, its mask
// and gateway (the fixed defaults only for a project without addresses).
TBatchIPSettings BatchIPDefaults(const TProject& project);

// Fills a new IP node row: node ID, IP, mask and gateway (the last two only
// when the row has those fields and the subnet is known).
void ProposeIPNodeRow(TMyADODataSet& ds, const TProject& project, uint8_t ipNodeType);
