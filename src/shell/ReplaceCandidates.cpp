/*
 * Narrows a discovery scan to the units that may replace a project's unit and gives the reason a
 * picked one is refused. Both paths first reduce the scan with LatestRecords; candidates are
 * judged by node ID against the project, and a refusal also checks serial numbers, the library's
 * device types and the unit's addresses.
 */
#include "shell/ReplaceCandidates.h"

#include <algorithm>

#include "i18n/Lang.h"
#include "i18n/TextFill.h"
#include "library/LibRuntime.h"
#include "library/ViewManager.h"
#include "model/IPNode.h"
#include "model/Project.h"
#include "model/Utility.h"
#include "net/Bytes.h"

namespace {
bool SameUnit(const TNetIPNode& a, const TNetIPNode& b) { return a.Serialno == b.Serialno && a.Mac == b.Mac; }

const TIPNode* ProjectUnitByNodeID(const TProject& project, int nodeID) {
  for (const auto& n : project.IPNodes)
    if (n->NodeID == nodeID) return n.get();
  return nullptr;
}

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& t : v) s += (s.empty() ? "" : ", ") + t;
  return s;
}
}  // namespace

std::vector<TNetIPNode> LatestRecords(const std::vector<TNetIPNode>& found) {
  std::vector<TNetIPNode> out;
  for (const TNetIPNode& n : found) {
    // A later record of the same serial and MAC overwrites the earlier one in place, keeping its
    // position of first arrival.
    auto it = std::find_if(out.begin(), out.end(), [&](const TNetIPNode& o) { return SameUnit(o, n); });
    if (it == out.end())
      out.push_back(n);
    else
      *it = n;
  }
  return out;
}

bool HoldsNodeIDOf(const TNetIPNode& found, const TIPNode& unit) {
  if (found.Nodeid != unit.NodeID || found.Nodeid == kFactoryNodeID) return false;
  // With no serial kept for the project's unit, any holder of its ID counts; otherwise only one
  // whose trimmed serial differs, so the original unit is not offered for itself.
  return Trim(unit.Serialno).empty() || Trim(found.Serialno) != Trim(unit.Serialno);
}

std::vector<TReplaceCandidate> ReplacementCandidates(const std::vector<TNetIPNode>& found, const TProject& project,
                                                     const TIPNode* replacing) {
  const std::vector<TNetIPNode> units = LatestRecords(found);
  std::vector<TReplaceCandidate> out;
  for (const TNetIPNode& n : units) {
    const bool factory = n.Nodeid == kFactoryNodeID;
    const bool resumable = replacing && HoldsNodeIDOf(n, *replacing);
    // Units whose node ID a project unit already holds are hidden, unless they answer with the
    // factory ID or carry the replaced unit's ID.
    if (!factory && !resumable && ProjectUnitByNodeID(project, n.Nodeid)) continue;
    TReplaceCandidate c;
    c.Node = n;
    c.Factory = factory;
    c.Resumable = resumable;
    c.DuplicateSerial = std::count_if(units.begin(), units.end(), [&](const TNetIPNode& o) {
                          return o.Serialno == n.Serialno;
                        }) > 1;
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<std::string> ExpectedDevTypes(const TIPNode& unit) {
  std::vector<std::string> types;
  TViewManager& lib = ViewLib();
  // A view ID the library does not know falls back to the class list.
  if (const TViewFile* v = unit.ViewID.empty() ? nullptr : lib.GetViewByID(unit.ViewID)) {
    types.push_back(Trim(v->FDeviceType));
    return types;
  }
  for (const std::string& t : lib.GetDeviceTypeListByClass(unit.IPNodeType == ipntGL ? "GL" : "IPG")) {
    const std::string trimmed = Trim(t);
    if (std::find(types.begin(), types.end(), trimmed) == types.end()) types.push_back(trimmed);
  }
  return types;
}

std::string ReplacementRefusal(const TNetIPNode& picked, const std::vector<TNetIPNode>& found, const TProject& project,
                               const TIPNode& unit) {
  const std::vector<TNetIPNode> units = LatestRecords(found);
  const auto sameSerial = std::count_if(units.begin(), units.end(), [&](const TNetIPNode& o) {
    return o.Serialno == picked.Serialno;
  });
  // Checks run in order and the first failure is the answer; duplicates are counted over the whole
  // scan, deduplicated.
  if (sameSerial > 1) return FillText(LangStr("DM_RPL_DuplicateSerial"), {picked.Serialno});
  const TIPNode* holder = ProjectUnitByNodeID(project, picked.Nodeid);
  // A node ID held by the replaced unit itself passes, so an unfinished replacement can resume;
  // the factory ID never counts as held.
  if (picked.Nodeid != kFactoryNodeID && holder && holder != &unit)
    return FillText(LangStr("DM_RPL_InProject"), {std::to_string(picked.Nodeid)});
  const std::vector<std::string> types = ExpectedDevTypes(unit);
  if (types.empty()) return LangStr("DM_RPL_NoKind");
  if (std::find(types.begin(), types.end(), Trim(picked.DevType)) == types.end())
    return FillText(LangStr("DM_RPL_OtherKind"), {Trim(picked.DevType), Joined(types)});
  if (!IsDottedIPv4(unit.IP) || !IsDottedIPv4(unit.NetMask) || !IsDottedIPv4(unit.Gateway))
    return LangStr("DM_RPL_NoAddress");
  return "";
}
