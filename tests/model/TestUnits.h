#pragma once
// Small projects built in code: units in node order and their stations, with
// fresh IDs and plain names, for tests that need a few objects rather than a file.
#include <memory>
#include <string>

#include "model/IPNode.h"
#include "model/Project.h"
#include "model/Utility.h"

namespace testunits {

// A unit named "Unit <n>" on `ip`, or on 127.0.0.<n> when none is given.
inline TIPNode* AddUnit(TProject& p, int nodeID, uint8_t type, const std::string& ip = "",
                        uint8_t ext = ipemExt_None) {
  auto n = std::make_unique<TIPNode>();
  n->ID = GetGUIDStr();
  n->NodeID = nodeID;
  n->Name = "Unit " + std::to_string(nodeID);
  n->IP = ip.empty() ? "127.0.0." + std::to_string(nodeID) : ip;
  n->ExtendMode = ext;
  n->SetIPNodeType(type);
  return p.IPNodes.SortAdd(std::move(n));
}

// A station at `addr`, named "S<addr>" unless a name is given.
template <class T>
TBaseDeviceNode* AddStation(TDeviceNodes* list, const std::string& addr, const std::string& name = "") {
  auto s = std::make_unique<T>();
  s->ID = GetGUIDStr();
  s->Addr = addr;
  s->Name = name.empty() ? "S" + addr : name;
  return list->SortAdd(std::move(s));
}

}  // namespace testunits
