#include "model/ProjectGenerator.h"
#include <algorithm>

#include "model/Errors.h"
#include "model/Utility.h"

namespace {
constexpr int kGUBase = 200;

std::string Seg(const TNewProjectData& d) {
  return std::to_string(d.Seg[0]) + "." + std::to_string(d.Seg[1]) + "." + std::to_string(d.Seg[2]) + ".";
}

std::unique_ptr<TIPNode> NewNode(const TNewProjectData& d, int nodeID, uint8_t type, const std::string& name,
                                 bool withIP, uint8_t extendMode) {
  auto n = std::make_unique<TIPNode>();
  n->ID = GetGUIDStr();
  n->NodeID = nodeID;
  n->SetIPNodeType(type);
  n->Name = name;
  if (withIP) n->IP = Seg(d) + std::to_string(nodeID);
  n->NetMask = "255.255.255.0";
  n->Gateway = Seg(d) + "200";
  n->ExtendMode = extendMode;
  return n;
}

std::string Range(int from, int to) {
  return from == to ? std::to_string(from) : std::to_string(from) + " to " + std::to_string(to);
}

std::string RangeText(const char* what, int value, int max) {
  return std::string(what) + " must be from 0 to " + std::to_string(max) + ", not " + std::to_string(value) + ".";
}
}  // namespace

std::string CheckNewProjectData(const TNewProjectData& d) {
  for (int part : d.Seg)
    if (part < 0 || part > kMaxSegPart)
      return "Each part of the IP segment must be from 0 to " + std::to_string(kMaxSegPart) + ", not " +
             std::to_string(part) + ".";
  if (d.GUCount < 0 || d.GUCount > kMaxGUCount) return RangeText("The guard unit count", d.GUCount, kMaxGUCount);
  if (d.CSCount < 0 || d.CSCount > kMaxCSCount) return RangeText("The CS count", d.CSCount, kMaxCSCount);
  if (d.DSIMCount < 0 || d.DSIMCount > kMaxDSIMCount)
    return RangeText("The DS & IM count", d.DSIMCount, kMaxDSIMCount);
  // Door-station-and-monitor units follow the common-station units; with guard
  // units present they must stop below the guard units' first number.
  if (d.GUCount > 0 && d.DSIMCount > 0) {
    int dsFirst = d.CSCount + 1, dsLast = d.CSCount + d.DSIMCount;
    int guFirst = kGUBase + 1, guLast = kGUBase + d.GUCount;
    if (dsLast >= guFirst && dsFirst <= guLast) {
      int from = std::max(dsFirst, guFirst), to = std::min(dsLast, guLast);
      return (from == to ? "Node ID " : "Node IDs ") + Range(from, to) +
             " would be used twice: DS & IM units get " + Range(dsFirst, dsLast) + ", guard units " +
             Range(guFirst, guLast) + ". Lower the DS & IM count to at most " + std::to_string(kGUBase - d.CSCount) +
             " or create no guard units.";
    }
  }
  return {};
}

void BuildCSNode(TProject& project, const TNewProjectData& d) {
  for (int n = 1; n <= d.CSCount; ++n)
    project.IPNodes.SortAdd(NewNode(d, n, ipntCS, "CS_" + WideStr_z(n, 2), true, ipemExt_None));
}

void BuildGUNode(TProject& project, const TNewProjectData& d) {
  for (int n = 1; n <= d.GUCount; ++n) {
    int id = kGUBase + n;
    project.IPNodes.SortAdd(NewNode(d, id, ipntGL, "GU_" + WideStr_z(id, 3), true, ipemExt_None));
  }
}

void BuildDSIMNode(TProject& project, const TNewProjectData& d) {
  for (int n = 1; n <= d.DSIMCount; ++n) {
    int id = d.CSCount + n;
    project.IPNodes.SortAdd(NewNode(d, id, ipntDSandIM, "Unit_" + WideStr_z(id, 3), id < kGUBase, ipemExt_32));
  }
}

std::unique_ptr<TProject> GetProjectData(const TNewProjectData& d) {
  std::string err = CheckNewProjectData(d);
  if (!err.empty()) throw EConvertError(err);
  auto p = std::make_unique<TProject>();
  p->Name = d.Name;
  p->Description = d.Description;
  p->Brief = d.Mark;
  p->EnableUnicode = d.EnableUnicode;
  BuildCSNode(*p, d);
  BuildGUNode(*p, d);
  BuildDSIMNode(*p, d);
  return p;
}
