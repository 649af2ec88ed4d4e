/*
 * Builds the upgrade window's model from a project: the constructor turns each IP node into a row,
 * naming its view from the library's device choices, then the caller ticks rows and picks a
 * package. CheckOK gates closing, the text methods fill language strings through a local filler,
 * and SelectedNodes maps ticked rows back to project nodes; the project must outlive the
 * selection.
 */
#include "engines/UpgradeSelection.h"

#include <algorithm>
#include <stdexcept>

#include "engines/EngineText.h"
#include "library/LibRuntime.h"
#include "library/ViewManager.h"
#include "model/IPNode.h"
#include "model/Project.h"

std::string IPNodeTypeText(int type) {
  switch (type) {
    case ipntNone: return EngineText("DM_LABEL_None", "None");
    case ipntGL: return EngineText("DM_LABEL_GardUnit", "Gard Unit");
    case ipntCS: return EngineText("DM_LABEL_CS", "Common Station");
    case ipntDSandIM: return EngineText("DM_LABEL_DSIM", "Door Station & Indoor Monitor");
    case ipntDS: return EngineText("DM_LABEL_DS", "Door Station");
    case IpntIM: return EngineText("DM_LABEL_IM", "Indoor Monitor");
    default: return std::to_string(type);
  }
}

std::vector<std::pair<std::string, std::string>> UpgradeViewChoices() {
  std::vector<std::pair<std::string, std::string>> list{{"", ""}};
  try {
    // Views of both classes are appended in this order, so a throw partway keeps the entries
    // already added.
    for (const char* cls : {"IPG", "GL"})
      for (TViewFile* v : ViewLib().GetViewListByClass(cls)) list.emplace_back(v->ViewID(), v->DisplayText());
  } catch (const std::logic_error&) {
    // no library loaded: only the empty entry
  }
  return list;
}

TUpgradeSelection::TUpgradeSelection(TProject& project) : FProject(project) {
  auto choices = UpgradeViewChoices();
  for (const auto& n : FProject.IPNodes) {
    TUpgradeSelRow r;
    r.NodeID = n->NodeID;
    r.IP = n->IP;
    r.Name = n->Name;
    r.ID = n->ID;
    r.NodeType = IPNodeTypeText(n->IPNodeType);
    // Every choice is compared, so the last entry with the node's view ID wins; a node with no
    // view, or one the library lacks, keeps DevType empty.
    for (const auto& c : choices)
      if (!n->ViewID.empty() && c.first == n->ViewID) r.DevType = c.second;
    FRows.push_back(std::move(r));
  }
}

bool TUpgradeSelection::ChoosePackage(const std::string& path, std::string* why) {
  TFirmwarePackageInfo info;
  // Reading into a local means a bad package leaves FPackage and FInfo as they were.
  if (!ReadFirmwarePackage(path, info, why)) return false;
  FPackage = path;
  FInfo = info;
  return true;
}

std::string TUpgradeSelection::CheckOK() const {
  // The package is checked first, so with neither chosen the user is asked for the firmware.
  if (FPackage.empty()) return EngineText("DM_ERR_QuerySelFirmware", "Please select firmware file!");
  for (const auto& r : FRows)
    if (r.Select) return {};
  return EngineText("DM_ERR_SelUpgradeNode", "Please select upgrade node!");
}

namespace {
// Fills the first "%s" (or "%d") of `format` with each value in turn.
std::string Fill(std::string format, const std::vector<std::string>& values) {
  // from moves past each inserted value, so a value holding "%s" is not filled again. Example:
  // "Upgrade %d unit(s) with firmware for %s, version %s?" with {"2","X","1.0"} gives "Upgrade 2
  // unit(s) with firmware for X, version 1.0?".
  size_t from = 0;
  for (const auto& v : values) {
    size_t s = format.find("%s", from), d = format.find("%d", from);
    size_t at = std::min(s, d);
    if (at == std::string::npos) break;
    format.replace(at, 2, v);
    from = at + v.size();
  }
  return format;
}
}  // namespace

std::string TUpgradeSelection::PackageText() const {
  if (FPackage.empty()) return {};
  return Fill(EngineText("DM_LABEL_PackageInfo", "Device type: %s    Version: %s"), {FInfo.DevType, FInfo.FirmVersion});
}

std::string TUpgradeSelection::ConfirmText() const {
  int n = 0;
  for (const auto& r : FRows)
    if (r.Select) ++n;
  return Fill(EngineText("DM_QUERY_ConfirmUpgrade", "Upgrade %d unit(s) with firmware for %s, version %s?"),
              {std::to_string(n), FInfo.DevType, FInfo.FirmVersion});
}

void TUpgradeSelection::SelectAll(bool on) {
  for (auto& r : FRows) r.Select = on;
}

std::vector<TIPNode*> TUpgradeSelection::SelectedNodes() const {
  std::vector<TIPNode*> nodes;
  for (const auto& r : FRows)
    if (r.Select)
      if (TIPNode* n = FProject.IPNodes.GetNodeByID(r.ID)) nodes.push_back(n);
  return nodes;
}
