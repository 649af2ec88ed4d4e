/*
 * Converts between the discovery dataset's rows and the project's IP nodes. The fields are
 * declared once, each found device becomes one posted row, and the current row is read back in one
 * of three ways: as a device record, as a new project node, or as settings copied onto an existing
 * node. Every match against the project goes by node ID alone, through GetNodeByNodeID.
 */
#include "shell/Discovery.h"

#include "model/Utility.h"

namespace {
std::string Text(const TMyADODataSet& ds, const char* name) { return ds.FieldByName(name).AsString(); }
int32_t Int(const TMyADODataSet& ds, const char* name) {
  const TField& f = ds.FieldByName(name);
  // A null integer cell reads as 0, so a row with an empty node ID maps to node ID 0.
  return f.IsNull() ? 0 : f.AsInteger();
}
}  // namespace

void DeclareDiscoveryFields(TMyADODataSet& ds) {
  ds.AddIntegerField("NodeID").ZeroHide = false;
  ds.AddStringField("IP", 15);
  ds.AddStringField("MacAddr", 12);
  ds.AddStringField("MFgSN", 20);
  ds.AddStringField("Gateway", 20);
  ds.AddStringField("NetMask", 20);
  ds.AddStringField("DeviceType", 20);
  for (const char* b : {"Select", "Added", "CanChangeIP"}) {
    auto& f = ds.AddBooleanField(b);
    f.CustomDisplayTrue = "Yes";
    f.CustomDisplayFalse = "No";
  }
  ds.AddIntegerField("State").ZeroHide = false;
  // oldip gets the same address as IP when the row is made, so the IP the device was found with
  // survives an edit of the IP cell.
  ds.AddStringField("oldip", 20);
}

void AddDiscoveryRow(TMyADODataSet& ds, const TNetIPNode& n, const TProject& project) {
  // Added and State both come from this one lookup, so a listed device shows Added = Yes with
  // State 1, and otherwise No with 0.
  bool added = project.IPNodes.GetNodeByNodeID(n.Nodeid) != nullptr;
  ds.Append();
  ds.FieldByName("Select").SetAsBoolean(false);
  ds.FieldByName("NodeID").SetAsInteger(n.Nodeid);
  ds.FieldByName("IP").SetAsString(n.IP);
  ds.FieldByName("NetMask").SetAsString(n.Mask);
  ds.FieldByName("Gateway").SetAsString(n.Gateway);
  ds.FieldByName("MacAddr").SetAsString(n.Mac);
  ds.FieldByName("MFgSN").SetAsString(n.Serialno);
  ds.FieldByName("DeviceType").SetAsString(n.DevType);
  ds.FieldByName("oldip").SetAsString(n.IP);
  ds.FieldByName("CanChangeIP").SetAsBoolean(n.Canmodifyip);
  ds.FieldByName("Added").SetAsBoolean(added);
  ds.FieldByName("State").SetAsInteger(added ? 1 : 0);
  ds.Post();
}

TNetIPNode DiscoveryRowDevice(const TMyADODataSet& ds) {
  TNetIPNode n;
  n.IP = Text(ds, "IP");
  n.Mask = Text(ds, "NetMask");
  n.Gateway = Text(ds, "Gateway");
  n.Mac = Text(ds, "MacAddr");
  n.Serialno = Text(ds, "MFgSN");
  n.DevType = Text(ds, "DeviceType");
  n.Nodeid = Int(ds, "NodeID");
  // Select, Added, State and CanChangeIP are not read back; only the address, identity and
  // previous IP reach the record.
  n.Oldip = Text(ds, "oldip");
  return n;
}

TIPNode& AddDiscoveredNode(const TMyADODataSet& ds, TProject& project) {
  auto node = std::make_unique<TIPNode>();
  node->ID = GetGUIDStr();
  node->IP = Text(ds, "IP");
  node->NetMask = Text(ds, "NetMask");
  node->Gateway = Text(ds, "Gateway");
  node->Mac = Text(ds, "MacAddr");
  node->Serialno = Text(ds, "MFgSN");
  node->DevType = Text(ds, "DeviceType");
  node->NodeID = Int(ds, "NodeID");
  node->Input = AnsiStr_z(node->NodeID, 3);
  node->SetIPNodeType(ipntNone);
  // SortAdd takes ownership of the node, and the returned reference points at the node held in the
  // project's list.
  return *project.IPNodes.SortAdd(std::move(node));
}

bool UpdateNodeFromDiscovery(const TMyADODataSet& ds, TProject& project) {
  // The node ID is only the key here and is never rewritten. Name, input, type and building keep
  // their project values; only the six network and identity fields are replaced.
  TIPNode* n = project.IPNodes.GetNodeByNodeID(Int(ds, "NodeID"));
  if (!n) return false;
  n->IP = Text(ds, "IP");
  n->NetMask = Text(ds, "NetMask");
  n->Gateway = Text(ds, "Gateway");
  n->Mac = Text(ds, "MacAddr");
  n->Serialno = Text(ds, "MFgSN");
  n->DevType = Text(ds, "DeviceType");
  return true;
}
