/*
 * Derives proposals for new IP units from the project's existing units. ProjectSubnet picks the
 * most used first three octets and, within that segment, the most used valid mask and gateway.
 * NextFreeIP and BatchIPDefaults build on that subnet, NextFreeNodeID scans the IDs in use, and
 * ProposeIPNodeRow writes the results into a dataset row.
 */
#include "shell/ProjectDefaults.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>

#include "dataset/DataSet.h"
#include "model/ProjectGenerator.h"
#include "model/Utility.h"

namespace {
using TQuad = std::array<int, 4>;

bool ParseQuad(const std::string& s, TQuad& q) {
  if (!IsValidIP(s)) return false;
  char tail = 0;
  // The trailing %c matches only when text follows the fourth number, so requiring a count of
  // exactly 4 rejects any tail.
  return std::sscanf(s.c_str(), "%d.%d.%d.%d%c", &q[0], &q[1], &q[2], &q[3], &tail) == 4;
}

std::string SegOf(const TQuad& q) {
  return std::to_string(q[0]) + "." + std::to_string(q[1]) + "." + std::to_string(q[2]) + ".";
}

// The most frequent value; ties go to the first seen.
template <class T>
T MostCommon(const std::vector<T>& values) {
  std::map<T, int> count;
  T best{};
  int top = 0;
  for (const T& v : values)
    if (++count[v] > top) {
      top = count[v];
      best = v;
    }
  return best;
}
}  // namespace

TProjectSubnet ProjectSubnet(const TProject& project) {
  TProjectSubnet s;
  std::vector<std::string> segs;
  for (const auto& n : project.IPNodes)
    if (TQuad q; ParseQuad(n->IP, q)) segs.push_back(SegOf(q));
  if (segs.empty()) return s;
  const std::string seg = MostCommon(segs);
  std::vector<std::string> masks, gateways;
  for (const auto& n : project.IPNodes) {
    if (TQuad q; !ParseQuad(n->IP, q) || SegOf(q) != seg) continue;
    if (IsValidIP(n->NetMask)) masks.push_back(n->NetMask);
    if (IsValidIP(n->Gateway)) gateways.push_back(n->Gateway);
  }
  s.Known = true;
  std::sscanf(seg.c_str(), "%d.%d.%d.", &s.Seg[0], &s.Seg[1], &s.Seg[2]);
  s.Mask = masks.empty() ? "255.255.255.0" : MostCommon(masks);
  if (!gateways.empty()) s.Gateway = MostCommon(gateways);
  return s;
}

int NextFreeNodeID(const TProject& project, uint8_t ipNodeType) {
  std::set<int> used;
  for (const auto& n : project.IPNodes) used.insert(n->NodeID);
  const int first = ipNodeType == ipntGL ? kGUBase + 1 : 1;
  // For a guard unit the loop has no upper bound and ends at the first free ID; other types stop
  // after kGUBase. e.g. with 1, 2, 3 used, a non-guard type gets 4.
  for (int id = first; id <= kGUBase || ipNodeType == ipntGL; ++id)
    if (!used.count(id)) return id;
  // No room below the guard units: the first free number above every unit.
  return used.empty() ? first : std::max(*used.rbegin() + 1, first);
}

std::string NextFreeIP(const TProject& project) {
  TProjectSubnet s = ProjectSubnet(project);
  if (!s.Known) return {};
  std::set<std::string> used;
  for (const auto& n : project.IPNodes) {
    // Gateways count as used as well, so a proposed host never repeats a unit's gateway.
    used.insert(n->IP);
    used.insert(n->Gateway);
  }
  const std::string seg = SegOf({s.Seg[0], s.Seg[1], s.Seg[2], 0});
  for (int h = 1; h <= 254; ++h)
    if (!used.count(seg + std::to_string(h))) return seg + std::to_string(h);
  return {};
}

TBatchIPSettings BatchIPDefaults(const TProject& project) {
  TBatchIPSettings b;
  TProjectSubnet s = ProjectSubnet(project);
  if (!s.Known) return b;
  for (int i = 0; i < 3; ++i) b.IP[i] = s.Seg[i];
  b.IP[3] = 1;
  TQuad q;
  // When the chosen mask does not parse as four numbers, the struct's own mask is left.
  if (ParseQuad(s.Mask, q)) std::copy(q.begin(), q.end(), b.Mask);
  if (ParseQuad(s.Gateway, q)) {
    std::copy(q.begin(), q.end(), b.Gateway);
  } else {
    for (int i = 0; i < 3; ++i) b.Gateway[i] = s.Seg[i];  // the segment's own, host as before
  }
  return b;
}

void ProposeIPNodeRow(TMyADODataSet& ds, const TProject& project, uint8_t ipNodeType) {
  // The node ID is always written; the other fields are written only when a known subnet still has
  // a free host.
  ds.FieldByName("NodeID").SetAsString(std::to_string(NextFreeNodeID(project, ipNodeType)));
  std::string ip = NextFreeIP(project);
  if (ip.empty()) return;
  ds.FieldByName("IP").SetAsString(ip);
  TProjectSubnet s = ProjectSubnet(project);
  // s.Mask cannot be empty here, because NextFreeIP returned a host only for a known subnet.
  if (TField* f = ds.FindField("Mask")) f->SetAsString(s.Mask);
  if (TField* f = ds.FindField("Gateway"); f && !s.Gateway.empty()) f->SetAsString(s.Gateway);
}
