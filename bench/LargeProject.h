/*
 * Builds one fixed in-memory project for the benchmarks. It holds 20 buildings, 32 common-station
 * units with four stations each, a chosen number of DS & IM units with doors, monitors and video
 * resources, and 32 guard units. The unit numbers fall in three separate ranges, and each unit is
 * placed in a building by its node number modulo 20. Addresses come from a caller-supplied
 * function, which is loopback by default. Every ID is a fresh GUID, so two calls never share IDs.
 */
#pragma once
// The large installation every benchmark works on, so their figures compare.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/Project.h"
#include "model/Utility.h"

// Loopback addresses only: the benchmarks that talk to units serve them here.
inline std::string LargeProjectIP(int nodeID, int /*index*/) {
  return "127." + std::to_string(nodeID / 250) + "." + std::to_string(nodeID % 250) + ".1";
}

// `dsimUnits` DS & IM units (500 by default; an estate has 2000) with 4 door
// stations, 32 monitors and 24 video resources each, 32 common-station units,
// 32 guard units, 20 buildings.
inline constexpr int kLargeProjectOtherUnits = 64;  // the common-station and guard units
inline std::unique_ptr<TProject> LargeProject(
    const std::function<std::string(int nodeID, int index)>& ipFor = LargeProjectIP, int dsimUnits = 500) {
  auto p = std::make_unique<TProject>();
  p->Name = "Large installation";
  p->Description = "Benchmark\nproject";
  std::vector<std::string> buildings;
  for (int b = 1; b <= 20; ++b) {
    auto x = std::make_unique<TBuilding>();
    x->ID = GetGUIDStr();
    x->BuildingNo = std::to_string(b);
    x->Name = "Building " + std::to_string(b);
    buildings.push_back(x->ID);
    p->Buildings.SortAdd(std::move(x));
  }
  int index = 0;
  // index counts units in creation order across all three loops, so ipFor sees 0 for the first
  // common-station unit and 32 for the first DS & IM unit.
  auto unit = [&](int nodeID, uint8_t type, const std::string& name) {
    auto n = std::make_unique<TIPNode>();
    n->ID = GetGUIDStr();
    n->NodeID = nodeID;
    n->SetIPNodeType(type);
    n->Name = name;
    n->IP = ipFor(nodeID, index++);
    n->NetMask = "255.255.255.0";
    n->Gateway = "127.0.0.254";
    // Node 33 goes to buildings[13], since 33 % 20 = 13.
    n->Building = buildings[static_cast<size_t>(nodeID) % buildings.size()];
    return n;
  };
  for (int i = 1; i <= 32; ++i) {
    auto n = unit(i, ipntCS, "CS_" + WideStr_z(i, 2));
    for (int a = 1; a <= 4; ++a) {
      auto c = std::make_unique<TCSNode>();
      c->ID = GetGUIDStr();
      c->Addr = WideStr_z(a, 2);
      c->Name = "Common station " + std::to_string(a);
      c->Input = "90" + std::to_string(a);
      n->CSNodes()->Add(std::move(c));
    }
    p->IPNodes.SortAdd(std::move(n));
  }
  for (int i = 1; i <= dsimUnits; ++i) {
    // The DS & IM numbers run from 33 to 32 + dsimUnits, right after common stations 1 to 32.
    int id = 32 + i;
    auto n = unit(id, ipntDSandIM, "Unit_" + WideStr_z(id, 3));
    n->Input = std::to_string(i);
    for (int a = 1; a <= 4; ++a) {
      auto d = std::make_unique<TDSNode>();
      d->ID = GetGUIDStr();
      d->Addr = WideStr_z(a, 2);
      d->Name = "Door " + std::to_string(a);
      d->Input = WideStr_z(a, 2);
      n->DSNodes()->Add(std::move(d));
    }
    for (int a = 1; a <= 32; ++a) {
      auto m = std::make_unique<TIMNode>();
      m->ID = GetGUIDStr();
      m->Addr = WideStr_z(a, 2);
      m->Name = "Resident M\xC3\xBCller " + std::to_string(a);
      m->Uni_Name = m->Name;
      m->Input = "1" + WideStr_z(a, 2);
      n->IMNodes()->Add(std::move(m));
    }
    for (int r = 1; r <= 24; ++r) {
      auto v = std::make_unique<TVideoResource>();
      v->ID = GetGUIDStr();
      v->ResID = r;
      v->Name = "Camera " + std::to_string(r);
      // Resources 1 to 4 are rtDS, 5 to 20 are rtCAM and 21 to 24 are rtQSW.
      v->ResType = r <= 4 ? rtDS : r <= 20 ? rtCAM : rtQSW;
      v->ResProp = rpPublic;
      v->Enabled = true;
      n->VideoResources.Add(std::move(v));
    }
    p->IPNodes.SortAdd(std::move(n));
  }
  // Guard units from 601 (2101 for 2000 DS & IM units): above every other number.
  const int guardBase = 100 * ((32 + dsimUnits) / 100 + 1);
  // With 500 DS & IM units, 532 / 100 + 1 = 6 gives a base of 600. Any value of dsimUnits yields a
  // base above 32 + dsimUnits.
  for (int i = 1; i <= 32; ++i)
    p->IPNodes.SortAdd(unit(guardBase + i, ipntGL, "GU_" + std::to_string(guardBase + i)));
  return p;
}

