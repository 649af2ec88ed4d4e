/*
 * Maps the project's IP nodes to and from a grid dataset. LoadIPNodeRows and FillIPNodeRow write
 * project nodes into rows. CheckIPNodeRow runs its checks in a mode-dependent order and reports
 * the first failure with its field, and IPNodeRowRefusal words that failure for the user.
 * CommitIPNodeRow copies an accepted row back, inserting a node or updating the one with the row's
 * ID string. Uni_Name exists only in the full grid, and the fill and commit steps look it up with
 * FindField, so the batch rows work unchanged.
 */
#include "shell/IPNodeGrid.h"

#include <algorithm>
#include <functional>

#include "i18n/Lang.h"
#include "library/LibRuntime.h"
#include "library/ViewManager.h"
#include "model/Errors.h"
#include "model/Utility.h"

namespace {
void DeclareFields(TMyADODataSet& ds, bool withUnicode) {
  ds.AddStringField("ID", 32);
  ds.AddStringField("IP", 15);
  ds.AddIntegerField("NodeType").ZeroHide = false;
  ds.AddStringField("Building", 32);
  ds.AddStringField("Input", 10);
  ds.AddIntegerField("State").ZeroHide = false;
  ds.AddStringField("MacAddr", 12);
  ds.AddStringField("Brief", 200);
  ds.AddStringField("NodeName", 100);
  ds.AddStringField("ViewID", 32);
  // NodeID is a text cell over an integer member: the fill writes to_string and the commit parses
  // with StrToInt.
  ds.AddStringField("NodeID", 4);
  ds.AddIntegerField("ExtendMode").ZeroHide = false;
  // Selected is never written by FillIPNodeRow nor read by CommitIPNodeRow.
  auto& sel = ds.AddBooleanField("Selected");
  sel.SetDisplayLabel("Selected");
  sel.CustomDisplayTrue = "Yes";
  sel.CustomDisplayFalse = "No";
  ds.AddStringField("Mask", 20);
  ds.AddStringField("Gateway", 20);
  ds.AddStringField("MFGSN", 20);
  if (withUnicode) ds.AddStringField("Uni_Name", 100);
}

std::string Text(const TMyADODataSet& ds, const char* name) { return ds.FieldByName(name).AsString(); }

int32_t Int(const TMyADODataSet& ds, const char* name) {
  const TField& f = ds.FieldByName(name);
  return f.IsNull() ? 0 : f.AsInteger();
}
}  // namespace

void DeclareIPNodeFields(TMyADODataSet& ds) { DeclareFields(ds, true); }
void DeclareBatchIPFields(TMyADODataSet& ds) { DeclareFields(ds, false); }

void FillIPNodeRow(TMyADODataSet& ds, const TIPNode& n) {
  ds.FieldByName("ID").SetAsString(n.ID);
  ds.FieldByName("IP").SetAsString(n.IP);
  ds.FieldByName("NodeType").SetAsInteger(n.IPNodeType);
  ds.FieldByName("Building").SetAsString(n.Building);
  ds.FieldByName("Input").SetAsString(n.Input);
  ds.FieldByName("State").SetAsInteger(n.State);
  ds.FieldByName("MacAddr").SetAsString(n.Mac);
  ds.FieldByName("Brief").SetAsString(n.Brief);
  ds.FieldByName("NodeName").SetAsString(n.Name);
  ds.FieldByName("ViewID").SetAsString(n.ViewID);
  ds.FieldByName("NodeID").SetAsString(std::to_string(n.NodeID));
  ds.FieldByName("ExtendMode").SetAsInteger(n.ExtendMode);
  ds.FieldByName("Mask").SetAsString(n.NetMask);
  ds.FieldByName("Gateway").SetAsString(n.Gateway);
  ds.FieldByName("MFGSN").SetAsString(n.Serialno);
  // Without a Uni_Name field, as in the batch rows, the name is skipped.
  if (TField* u = ds.FindField("Uni_Name")) u->SetAsString(n.Uni_Name);
}

void LoadIPNodeRows(TMyADODataSet& ds, const TProject& project, const TIPNodeGridMode& mode) {
  // Controls are disabled during the rebuild and re-enabled on both the normal and the exception
  // path, and the exception is then rethrown.
  ds.DisableControls();
  try {
    if (ds.Active()) ds.Close();
    // The set is recreated each time, so the rows come fresh from the project instead of being
    // merged with an earlier load.
    ds.CreateDataSet();
    for (const auto& n : project.IPNodes) {
      // Building mode keeps only the nodes whose Building equals BuildingID exactly.
      if (mode.Building && n->Building != mode.BuildingID) continue;
      ds.Append();
      FillIPNodeRow(ds, *n);
      ds.Post();
    }
    ds.First();
  } catch (...) {
    ds.EnableControls();
    throw;
  }
  ds.EnableControls();
}

std::string CheckIPNodeRow(const TMyADODataSet& ds, const TProject& project, const TIPNodeGridMode& mode,
                           std::string* field) {
  const std::string id = Text(ds, "ID");
  auto checkAddress = [&](const char* field, const char* key) -> std::string {
    std::string v = Text(ds, field);
    // A blank address passes; only a non-blank, invalid one is refused, so mask and gateway may be
    // left empty.
    return !Trim(v).empty() && !IsValidIP(v) ? LangStr(key) : std::string();
  };
  auto checkInput = [&]() -> std::string { return strisint(Text(ds, "Input")) ? std::string() : LangStr("DM_TIP_InvalidInput"); };
  // The node with the row's own ID is skipped, so an edited row does not clash with itself. The
  // comparison is on exact strings, and a blank IP is not checked.
  auto checkIPUnique = [&]() -> std::string {
    const std::string ip = Text(ds, "IP");
    if (!Trim(ip).empty())
      for (const auto& n : project.IPNodes)
        if (n->ID != id && n->IP == ip) return LangStr("DM_TIP_IPExists");
    return {};
  };
  auto checkNodeID = [&]() -> std::string {
    int32_t nodeID;
    try {
      nodeID = StrToInt(Text(ds, "NodeID"));
    } catch (const EConvertError& e) {
      // A node ID that does not parse is refused with StrToInt's own message.
      return e.what();
    }
    for (const auto& n : project.IPNodes)
      if (n->ID != id && n->NodeID == nodeID) return LangStr("DM_TIP_NodeIDExists");
    return {};
  };
  // Each check with the field it refuses.
  using TCheck = std::pair<const char*, std::function<std::string()>>;
  std::vector<TCheck> checks;
  auto ip = [&] { return checkAddress("IP", "DM_TIP_InvalidIP"); };
  // The building grid checks NodeID first and never checks mask or gateway; the full grid checks
  // NodeID last. With a bad IP and a duplicate node ID, the building grid reports the node ID and
  // the full grid reports the IP.
  if (mode.Building)
    checks = {{"NodeID", checkNodeID}, {"IP", ip}, {"Input", checkInput}, {"IP", checkIPUnique}};
  else
    checks = {{"IP", ip}, {"Mask", [&] { return checkAddress("Mask", "DM_TIP_Invalidmask"); }},
              {"Gateway", [&] { return checkAddress("Gateway", "DM_TIP_Invalidgateway"); }}, {"Input", checkInput},
              {"IP", checkIPUnique}, {"NodeID", checkNodeID}};
  for (auto& [name, c] : checks)
    if (std::string msg = c(); !msg.empty()) {
      // Both uniqueness checks report "IP" and "NodeID", the fields they concern.
      if (field) *field = name;
      return msg;
    }
  return {};
}

std::string IPNodeRowRefusal(const TMyADODataSet& ds, const std::string& field, const std::string& message) {
  static const std::pair<const char*, const char*> kLabels[] = {
      {"IP", "DM_LABEL_IP"}, {"Mask", "DM_LABEL_NetMask"}, {"Gateway", "DM_LABEL_Gateway"},
      {"Input", "DM_LABEL_Input"}, {"NodeID", "DM_LABEL_NodeID"}};
  std::string label = field;
  // An unlisted field keeps its own name as its label.
  for (auto [f, key] : kLabels)
    if (field == f) label = LangStr(key);
  const TField* f = ds.FindField(field);
  std::string text = LangStr("DM_TIP_RowFieldError");
  // Up to four %s are filled in this order: node ID, label, cell value (empty when there is no
  // such field), message. The loop stops early when the text has fewer.
  for (const std::string& arg : {Text(ds, "NodeID"), label, f ? f->AsString() : std::string(), message}) {
    size_t at = text.find("%s");
    if (at == std::string::npos) break;
    text.replace(at, 2, arg);
  }
  return text;
}

TIPNode* CommitIPNodeRow(const TMyADODataSet& ds, TProject& project, bool inserting, const TIPNodeGridMode& mode) {
  auto take = [&](TIPNode& n) {
    // The node ID is parsed first, so if StrToInt throws, nothing of an existing node has changed
    // yet; rows are expected to have passed checkNodeID.
    n.NodeID = StrToInt(Text(ds, "NodeID"));
    n.IP = Text(ds, "IP");
    n.Name = Text(ds, "NodeName");
    n.Building = Text(ds, "Building");
    int32_t type = Int(ds, "NodeType");
    // SetIPNodeType runs only for a new node or a changed type. Out-of-range values are clamped,
    // so 300 becomes 255.
    if (inserting || type != n.IPNodeType) n.SetIPNodeType(static_cast<uint8_t>(std::clamp(type, 0, 255)));
    n.State = static_cast<TDeviceState>(std::clamp(Int(ds, "State"), 0, 255));
    n.Mac = Text(ds, "MacAddr");
    n.Input = Text(ds, "Input");
    n.Brief = Text(ds, "Brief");
    n.ViewID = Text(ds, "ViewID");
    // Building mode leaves the node's mask and gateway as they were, matching the checks that skip
    // them.
    if (!mode.Building) {
      n.NetMask = Text(ds, "Mask");
      n.Gateway = Text(ds, "Gateway");
    }
    if (ds.FindField("Uni_Name")) n.Uni_Name = Text(ds, "Uni_Name");
    n.ExtendMode = static_cast<uint8_t>(std::clamp(Int(ds, "ExtendMode"), 0, 255));
  };
  if (inserting) {
    auto node = std::make_unique<TIPNode>();
    // A new node keeps the ID already in the row; none is generated here.
    node->ID = Text(ds, "ID");
    take(*node);
    return project.IPNodes.SortAdd(std::move(node));
  }
  TIPNode* n = project.IPNodes.GetNodeByID(Text(ds, "ID"));
  if (!n) return nullptr;
  int32_t before = n->NodeID;
  take(*n);
  // Only a change of node ID re-sorts the list; other edits leave the order alone.
  if (n->NodeID != before) {
    project.IPNodes.Sort(TIPNodeCompare);
  }
  return n;
}

std::vector<std::pair<std::string, std::string>> BuildingChoices(const TProject& project) {
  // The leading empty pair lets a node have no building.
  std::vector<std::pair<std::string, std::string>> out{{"", ""}};
  for (const auto& b : project.Buildings) out.emplace_back(b->ID, b->Name);
  return out;
}

std::vector<std::pair<std::string, std::string>> IPNodeViewChoices() {
  std::vector<std::pair<std::string, std::string>> out{{"", ""}};
  try {
    // A logic_error from the view library leaves the list with just the empty item.
    for (const char* cls : {"IPG", "GL"})
      for (TViewFile* v : ViewLib().GetViewListByClass(cls)) out.emplace_back(v->ViewID(), v->DisplayText());
  } catch (const std::logic_error&) {
    // No library loaded (a grid shown on its own): only the empty item.
  }
  return out;
}
