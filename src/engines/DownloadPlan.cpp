/*
 * Turns a project into per-unit table downloads and checks, and parses the unit and table-kind
 * selections that feed them. TDownloadPlanner builds the gateway table once at construction and
 * generates every other kind on demand. FillDownload and FillCheck then copy a table's file name,
 * resource ID, bytes or digest, and the unit's IP and ID, into a worker. The free functions map
 * kind names, pick units by NodeID, and decide which units a loopback-bound program may contact.
 */
#include "engines/DownloadPlan.h"

#include <algorithm>
#include <set>

#include "engines/EngineText.h"
#include "engines/ResChecker.h"
#include "engines/ResDownloader.h"
#include "model/Project.h"
#include "net/Md5.h"
#include "shell/FormatSettings.h"
#include "tables/GenerateTable.h"

namespace {

// One user-facing kind name; DownloadKindByName and DownloadKindNames both walk kKinds, so an
// entry added there is accepted and listed at once.
struct TKindName {
  const char* Name;
  TTableKind Kind;
};
// The kinds a user names; the UTF-8 DS list is chosen by the project's option, not by name.
constexpr TKindName kKinds[] = {{"gateway", TTableKind::Gateway}, {"room", TTableKind::Room},
                                {"ds-names", TTableKind::DSNames}, {"im-names", TTableKind::IMNames},
                                {"video", TTableKind::Video},     {"im-gu-map", TTableKind::IMGUMap}};

}  // namespace

// Generated with an empty building and ID; the bytes are copied once into FGatewayBytes, the
// buffer every gateway worker shares.
TDownloadPlanner::TDownloadPlanner(TProject& project) : FProject(project) {
  FGateway.Table = FindResourceByKind(TTableKind::Gateway);
  FGateway.Content = GenerateTable(FProject, *FGateway.Table, "", "");
  FGateway.MD5 = MD5Raw(FGateway.Content);
  FGatewayBytes = std::make_shared<const std::string>(FGateway.Content);
}

// A gateway request returns the copy made at construction, so later project edits are not
// reflected; every other kind is regenerated on each call, and DSNames and DSNamesUTF8 both
// resolve through EnableUnicode.
TPlanItem TDownloadPlanner::Item(TTableKind kind, const TIPNode& node) {
  if (kind == TTableKind::Gateway) return FGateway;
  TPlanItem item;
  if (kind == TTableKind::DSNames || kind == TTableKind::DSNamesUTF8)
    item.Table = &DSNameListResource(FProject.EnableUnicode);
  else
    item.Table = FindResourceByKind(kind);
  item.Content = GenerateTable(FProject, *item.Table, node.Building, node.ID);
  item.MD5 = MD5Raw(item.Content);
  return item;
}

void TDownloadPlanner::FillDownload(TResDownloader& d, TTableKind kind, const TIPNode& node, TFileTransceiver& t) {
  // The gateway table is the same for every unit: their workers share one copy
  // (an estate sends it to 2000 units at once).
  const bool shared = kind == TTableKind::Gateway;
  // For the gateway only the entry and digest are taken; Content stays empty because the bytes go
  // through the shared buffer, so no per-unit copy is made.
  TPlanItem item = shared ? TPlanItem{FGateway.Table, {}, FGateway.MD5} : Item(kind, node);
  d.Transceiver = &t;
  if (shared)
    d.LoadResShared(FGatewayBytes, item.MD5);
  else
    d.LoadResString(item.Content, item.MD5);
  d.ResFile = item.Table->FileName;
  d.IP = node.IP;
  d.ResID = static_cast<uint16_t>(item.Table->ResID);
  d.RefID = node.ID;
}

void TDownloadPlanner::FillCheck(TResChecker& c, TTableKind kind, const TIPNode& node, TFileTransceiver& t) {
  TPlanItem item = Item(kind, node);
  c.Transceiver = &t;
  c.IP = node.IP;
  c.ResID = static_cast<uint16_t>(item.Table->ResID);
  c.RefID = node.ID;
  c.RefMD5 = item.MD5;
}

const std::vector<TTableKind>& AllResourcesChain() {
  static const std::vector<TTableKind> chain = {TTableKind::Gateway, TTableKind::Room,  TTableKind::DSNames,
                                                TTableKind::IMNames, TTableKind::Video, TTableKind::IMGUMap};
  return chain;
}

bool DownloadKindByName(const std::string& name, TTableKind& kind) {
  for (const auto& k : kKinds)
    if (name == k.Name) {
      kind = k.Kind;
      return true;
    }
  return false;
}

std::string DownloadKindNames() {
  std::string s;
  for (const auto& k : kKinds) s += std::string(s.empty() ? "" : ", ") + k.Name;
  return s;
}

bool SelectNodes(const TProject& project, const std::string& list, std::vector<TIPNode*>& nodes, std::string& why) {
  nodes.clear();
  if (list == "all") {
    for (const auto& n : project.IPNodes) nodes.push_back(n.get());
    return true;
  }
  std::set<int32_t> wanted;
  size_t start = 0;
  // Using <= parses the piece after the last comma, so "3,7" yields "3" then "7", while "", "3,"
  // and "3,,7" produce an empty item and are rejected.
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(start, end - start);
    // At most 10 digits keeps std::stoll from overflowing; a value above INT32_MAX is then
    // rejected with the unknown-NodeID message.
    if (item.empty() || item.size() > 10 || !std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      why = "'" + item + "' is not a NodeID (give NodeIDs separated by commas, or all)";
      return false;
    }
    long long id = std::stoll(item);
    if (!project.IPNodes.GetNodeByNodeID(static_cast<int32_t>(id)) || id > INT32_MAX) {
      why = "no unit with NodeID " + item + " in the project";
      return false;
    }
    wanted.insert(static_cast<int32_t>(id));
    start = end + 1;
  }
  // The set drops duplicates and the walk follows IPNodes, so "7,3,7" gives the units 3 and 7 once
  // each, in project order.
  for (const auto& n : project.IPNodes)
    if (wanted.count(n->NodeID)) nodes.push_back(n.get());
  return true;
}

std::string UpdateTimeBrief(double receiveTime) {
  return EngineText("DM_LABEL_UpdateTime", "Update time:") + DateToStr(receiveTime) + " " + TimeToStr(receiveTime);
}

static bool IsLoopback(const std::string& ip) { return ip.rfind("127.", 0) == 0; }

bool ReachableFromBind(const std::string& bindAddress, const std::string& ip) {
  return !IsLoopback(bindAddress) || IsLoopback(ip);
}

std::string NotContactedBrief(const std::string& ip) {
  if (ip.empty()) return EngineText("DM_TIP_NotContactedNoIP", "not contacted: the unit has no IP address");
  std::string text =
      EngineText("DM_TIP_NotContactedOutside", "not contacted: %s is outside 127.0.0.0/8 and the bind address is loopback");
  size_t at = text.find("%s");
  return at == std::string::npos ? text : text.replace(at, 2, ip);
}
