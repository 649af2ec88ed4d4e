#pragma once
// Which table goes where: for each table kind, the content, the file name, the
// resource ID and the building a unit gets, as the table download windows and
// the CLI both need it; the order of the all-resources chain; and picking units
// by NodeID. Widget-free; runs on the thread that owns the project.
#include <memory>
#include <string>
#include <vector>

#include "tables/ResourceTable.h"

class TProject;
class TIPNode;
class TResDownloader;
class TResChecker;
class TFileTransceiver;

struct TPlanItem {
  const TResourceTableEntry* Table = nullptr;  // file name and resource ID
  std::string Content;                         // the table's bytes
  std::string MD5;                             // 16 raw digest bytes of Content
};

class TDownloadPlanner {
public:
  // The gateway table is the same for every unit: it is generated here, once.
  explicit TDownloadPlanner(TProject& project);

  // The table of `kind` for `node`, generated now from the project as it is.
  // DSNames means the name list the project's Unicode option selects (resource
  // 1011, or 2011 with the UTF-8 variant). A unit gets its own building's
  // tables; a unit without a building gets those of all buildings.
  TPlanItem Item(TTableKind kind, const TIPNode& node);

  // Fill a worker as the download / check windows do.
  void FillDownload(TResDownloader& d, TTableKind kind, const TIPNode& node, TFileTransceiver& t);
  void FillCheck(TResChecker& c, TTableKind kind, const TIPNode& node, TFileTransceiver& t);

  const std::string& GatewayTable() const { return FGateway.Content; }
  const std::string& GatewayMD5() const { return FGateway.MD5; }
  TProject& Project() const { return FProject; }

private:
  TProject& FProject;
  TPlanItem FGateway;
  std::shared_ptr<const std::string> FGatewayBytes;  // what every unit's worker sends
};

// The all-resources chain: gateway, room, DS names, IM names, video, IM-to-guard-unit map.
const std::vector<TTableKind>& AllResourcesChain();

// A table kind a download or check can name ("gateway", "room", "ds-names",
// "im-names", "video", "im-gu-map"); false for anything else.
bool DownloadKindByName(const std::string& name, TTableKind& kind);
std::string DownloadKindNames();  // "gateway, room, …" for messages

// Units by a comma-separated list of NodeIDs or "all", in the project's order.
// False with the reason in `why` for a malformed list or an unknown NodeID.
bool SelectNodes(const TProject& project, const std::string& list, std::vector<TIPNode*>& nodes, std::string& why);

// False when the program is bound to a loopback address and `ip` lies outside
// 127.0.0.0/8: such a unit is never contacted from a loopback rehearsal.
bool ReachableFromBind(const std::string& bindAddress, const std::string& ip);
// Why such a unit was left out, for its result line.
std::string NotContactedBrief(const std::string& ip);

// "Update time:" followed by the device's receive time in the short date and long time formats.
std::string UpdateTimeBrief(double receiveTime);
