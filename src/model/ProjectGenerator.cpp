/*
 * Checks the new-project dialog's values and builds a fresh TProject from them, adding
 * common-station, guard-unit and door-station-and-monitor nodes to IPNodes. GetProjectData runs
 * CheckNewProjectData with the default English texts and throws its message before building
 * anything.
 */
#include "model/ProjectGenerator.h"
#include <algorithm>
#include <initializer_list>

#include "model/Errors.h"
#include "model/Utility.h"

namespace {

std::string Seg(const TNewProjectData& d) {
  // Gives the three segment parts, each followed by a dot, so {192,168,243} yields "192.168.243."
  // and a node number is appended after it.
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

// Fills each "%d" / "%s" of `format` with the next argument.
std::string Fill(const std::string& format, std::initializer_list<std::string> args) {
  std::string out;
  auto arg = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 'd' || format[i + 1] == 's') &&
        arg != args.end()) {
      out += *arg++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

std::string Num(int n) { return std::to_string(n); }

std::string Range(const TNewProjectTexts& t, int from, int to) {
  return from == to ? Num(from) : Fill(t.Range, {Num(from), Num(to)});
}
}  // namespace

std::string CheckNewProjectData(const TNewProjectData& d, const TNewProjectTexts& t) {
  for (int part : d.Seg)
    if (part < 0 || part > kMaxSegPart) return Fill(t.SegPart, {Num(kMaxSegPart), Num(part)});
  if (d.GUCount < 0 || d.GUCount > kMaxGUCount) return Fill(t.GUCount, {Num(kMaxGUCount), Num(d.GUCount)});
  if (d.CSCount < 0 || d.CSCount > kMaxCSCount) return Fill(t.CSCount, {Num(kMaxCSCount), Num(d.CSCount)});
  if (d.DSIMCount < 0 || d.DSIMCount > kMaxDSIMCount) return Fill(t.DSIMCount, {Num(kMaxDSIMCount), Num(d.DSIMCount)});
  // Door-station-and-monitor units follow the common-station units; with guard
  // units present they must stop below the guard units' first number.
  if (d.GUCount > 0 && d.DSIMCount > 0) {
    int dsFirst = d.CSCount + 1, dsLast = d.CSCount + d.DSIMCount;
    int guFirst = kGUBase + 1, guLast = kGUBase + d.GUCount;
    // Example: CSCount 10, DSIMCount 195 and GUCount 5 give units 11..205 and guards 201..205. The
    // overlap 201..205 picks NodeIDsClash, and the suggested limit kGUBase - CSCount is 190.
    if (dsLast >= guFirst && dsFirst <= guLast) {
      int from = std::max(dsFirst, guFirst), to = std::min(dsLast, guLast);
      return Fill(from == to ? t.NodeIDClash : t.NodeIDsClash,
                  {Range(t, from, to), Range(t, dsFirst, dsLast), Range(t, guFirst, guLast), Num(kGUBase - d.CSCount)});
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
    // Units numbered kGUBase or higher get no IP; number 200 would equal the gateway address set
    // in NewNode. All these units use ipemExt_32.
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
  // The order is CS, then guard units, then DS & IM units. SortAdd places each node, so this order
  // is not necessarily the list order.
  BuildCSNode(*p, d);
  BuildGUNode(*p, d);
  BuildDSIMNode(*p, d);
  return p;
}
