/*
 * Keeps a fixed grid of a unit's 24 video resource slots in step with the unit's resource list.
 * The constructor builds the rows once. LoadRows copies model values into matching rows inside an
 * internal-write scope, so those posts do not reach the model. A user's post passes through
 * BeforePost, which sets ResProp, and then AfterPost, whose Commit writes the row to the model and
 * reports it through FOnResChange. LoadVRes fills an empty list with default slots and enables the
 * slots addressed by the unit's stations. Free helpers name nodes and resources and list every
 * public resource of the project.
 */
#include "shell/VResConfig.h"

#include <algorithm>
#include <charconv>

#include "model/Utility.h"
#include "shell/StationSlots.h"  // TSlotInternalWrite

namespace {

std::vector<TVResSlot> BuildSlots() {
  std::vector<TVResSlot> s;
  // ResIDs 1–4 are VRES_DS1..4. IDs 5–20 are VRES_CAM1..16 (5 → CAM1, 20 → CAM16), and 21–24 are
  // VRES_QSW1..4.
  for (int i = 1; i <= 4; ++i) s.push_back({i, "VRES_DS" + std::to_string(i), rtDS});
  for (int i = 5; i <= 20; ++i) s.push_back({i, "VRES_CAM" + std::to_string(i - 4), rtCAM});
  for (int i = 21; i <= 24; ++i) s.push_back({i, "VRES_QSW" + std::to_string(i - 20), rtQSW});
  return s;
}

bool IsEditing(const TMyADODataSet& d) {
  return d.State() == TDataSetState::dsEdit || d.State() == TDataSetState::dsInsert;
}

}  // namespace

const std::vector<TVResSlot>& VResSlots() {
  // Built once, on the first call.
  static const std::vector<TVResSlot> slots = BuildSlots();
  return slots;
}

std::string GetIPNodeName(const TProject& project, const std::string& ipNodeID) {
  // An empty ID is never looked up; an unknown node gives an empty name.
  const TIPNode* n = ipNodeID.empty() ? nullptr : project.IPNodes.GetNodeByID(ipNodeID);
  return n ? n->Name : std::string();
}

std::string GetVResName(const TProject& project, const std::string& ipNodeID, const std::string& vresID) {
  const TIPNode* n = ipNodeID.empty() ? nullptr : project.IPNodes.GetNodeByID(ipNodeID);
  // The resource is looked up only within the named node.
  const TVideoResource* r = n && !vresID.empty() ? n->VideoResources.FindByID(vresID) : nullptr;
  return r ? r->Name : std::string();
}

std::vector<TPublicVRes> PublicVResList(const TProject& project) {
  std::vector<TPublicVRes> out;
  // Order follows the project's nodes, then each node's resources.
  for (const auto& n : project.IPNodes)
    for (const auto& r : n->VideoResources)
      if (r->ResProp == rpPublic)
        out.push_back({n->NodeID, n->IP, n->Name, r->ResID, r->Name, r->ResType, n->ID, r->ID});
  return out;
}

// ---- the grid ------------------------------------------------------------------

TVResConfig::TVResConfig() {
  auto& enabled = FData.AddBooleanField("Enabled");
  enabled.CustomDisplayTrue = "Yes";
  enabled.CustomDisplayFalse = "No";
  FData.AddIntegerField("ResID").ReadOnly = true;
  FData.AddStringField("Name", 100);
  FData.AddStringField("MapNodeID", 32).ReadOnly = true;
  FData.AddStringField("MapVResName", 200).ReadOnly = true;
  FData.AddStringField("MapVResID", 32).ReadOnly = true;
  FData.AddStringField("MapNodeName", 200).ReadOnly = true;
  FData.AddIntegerField("ResProp");
  FData.AddIntegerField("ResType").ReadOnly = true;
  // Hooks are installed before any row is appended, so the constructor's own rows pass the ResProp
  // rule as well.
  HookDataSet();
  FData.CreateDataSet();

  // Rows are posted inside a TSlotInternalWrite scope on FInternalEdit, the flag that AfterPost
  // checks through InternalEdit() before committing.
  TSlotInternalWrite internal(FInternalEdit);
  FData.DisableControls();
  for (const TVResSlot& s : VResSlots()) {
    FData.Append();
    FData.FieldByName("Enabled").SetAsBoolean(false);
    FData.FieldByName("ResID").SetAsInteger(s.ResID);
    FData.FieldByName("Name").SetAsString(s.Name);
    FData.FieldByName("ResProp").SetAsInteger(rpNone);
    FData.FieldByName("ResType").SetAsInteger(s.ResType);
    FData.Post();
  }
  FData.First();
  FData.EnableControls();
}

void TVResConfig::HookDataSet() {
  // The rule holds for the grid's own writes too, where it changes only what is shown.
  FData.BeforePost = [this, before = FData.BeforePost](TMyADODataSet& d) {
    ApplyPropRule();
    if (before) before(d);
  };
  FData.AfterPost = [this, after = FData.AfterPost](TMyADODataSet& d) {
    if (after) after(d);
    // Only posts outside an internal-write scope reach the model: user edits, SetStationDefaults,
    // ClearMap and SetMap.
    if (!InternalEdit()) Commit();
  };
}

void TVResConfig::ApplyPropRule() {
  TField& prop = FData.FieldByName("ResProp");
  // A mapping wins and forces rpMap. An enabled row keeps Private or Public, and any other value
  // becomes Private. A disabled row becomes rpNone. For example, ClearMap on an enabled row sets
  // rpNone, which this turns into rpPrivate.
  if (!FData.FieldByName("MapNodeID").AsString().empty()) {
    prop.SetAsInteger(rpMap);
  } else if (FData.FieldByName("Enabled").AsBoolean()) {
    int32_t p = prop.IsNull() ? 0 : prop.AsInteger();
    if (p != rpPrivate && p != rpPublic) prop.SetAsInteger(rpPrivate);
  } else {
    prop.SetAsInteger(rpNone);
  }
}

void TVResConfig::SetProject(TProject* project) {
  FProject = project;
  // The project supplies only the node and resource names shown in mapped rows.
  LoadVRes();
}

void TVResConfig::QueryLeave() {
  // A pending edit is posted, and so committed, before the view is left.
  if (IsEditing(FData)) FData.Post();
}

bool TVResConfig::LocateResID(int32_t resID) {
  const int col = FData.FieldByName("ResID").Index();
  for (int r = 0; r < FData.GetRecordCount(); ++r) {
    // Rows are scanned through their view values; the row index r is 0-based, while SetRecNo is
    // 1-based.
    const auto* v = std::get_if<int32_t>(&FData.ViewValue(r, col));
    if (v && *v == resID) {
      // Any pending edit ends before the cursor moves.
      FData.CheckBrowseMode();
      FData.SetRecNo(r + 1);
      return true;
    }
  }
  return false;
}

void TVResConfig::LoadVRes() {
  if (!FVideoResources) return;
  // A list that already has resources is only shown. Defaults and station slots apply just to an
  // empty list.
  if (!FVideoResources->empty()) {
    LoadRows([](int32_t) { return true; });
    return;
  }
  // This adds every slot missing from the list, disabled and rpNone, matching the grid's initial
  // rows.
  SaveDefault();
  if (!FIPNode) return;
  // CS units take their CS stations and DS or DSandIM units their DS stations. Other types get
  // only the defaults.
  switch (FIPNode->IPNodeType) {
    case ipntCS: SetStationDefaults(FIPNode->CSNodes()); break;
    case ipntDS:
    case ipntDSandIM: SetStationDefaults(FIPNode->DSNodes()); break;
    default: break;
  }
  // The station posts moved the cursor, so it goes back to the first row.
  FData.First();
}

void TVResConfig::SaveDefault() {
  for (const TVResSlot& s : VResSlots()) {
    if (FVideoResources->FindByResID(s.ResID)) continue;
    auto r = std::make_unique<TVideoResource>();
    r->ID = GetGUIDStr();
    r->ResID = s.ResID;
    r->Name = s.Name;
    r->ResType = s.ResType;
    r->ResProp = rpNone;
    r->Enabled = false;
    FVideoResources->SortAdd(std::move(r));
  }
}

void TVResConfig::SetStationDefaults(const TDeviceNodes* stations) {
  if (!stations) return;
  for (const auto& st : *stations) {
    int32_t n = 0;
    const std::string& a = st->Addr;
    auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), n);
    // Addr must be all digits: "7" enables slot 7 (VRES_CAM3), while "7a" or "" is skipped. A
    // number outside 1..24 finds no row.
    if (a.empty() || ec != std::errc() || end != a.data() + a.size()) continue;  // no number, no slot
    if (!LocateResID(n)) continue;
    // Posted as the user would: the resource becomes enabled and public.
    FData.Edit();
    FData.FieldByName("Enabled").SetAsBoolean(true);
    FData.FieldByName("ResProp").SetAsInteger(rpPublic);
    FData.Post();
  }
}

void TVResConfig::ReloadRows() {
  // A reload during an edit would overwrite the row being typed.
  if (IsEditing(FData)) return;  // the user's pending row is not overwritten
  LoadRows([](int32_t) { return true; });
}

void TVResConfig::LoadRows(const std::function<bool(int32_t)>& which) {
  if (!FVideoResources) return;
  TSlotInternalWrite internal(FInternalEdit);
  // LocateResID moves the cursor, so the user's row is restored afterwards, or the first row if it
  // is gone.
  TBookmark keep = FData.GetBookmark();
  FData.DisableControls();
  for (const auto& r : *FVideoResources) {
    // Model entries for which `which` is false are skipped as well.
    if (!which(r->ResID) || !LocateResID(r->ResID)) continue;  // outside 1..24: not shown
    FData.Edit();
    FData.FieldByName("Enabled").SetAsBoolean(r->Enabled);
    FData.FieldByName("Name").SetAsString(r->Name);
    FData.FieldByName("ResProp").SetAsInteger(r->ResProp);
    FData.FieldByName("MapNodeID").SetAsString(r->MapNodeID);
    FData.FieldByName("MapVResID").SetAsString(r->MapResID);
    // Without a project, the mapped names show empty.
    FData.FieldByName("MapNodeName").SetAsString(FProject ? GetIPNodeName(*FProject, r->MapNodeID) : "");
    FData.FieldByName("MapVResName").SetAsString(FProject ? GetVResName(*FProject, r->MapNodeID, r->MapResID) : "");
    FData.Post();
  }
  if (FData.BookmarkValid(keep)) FData.GotoBookmark(keep);
  else FData.First();
  FData.EnableControls();
}

void TVResConfig::Commit() {
  if (!FVideoResources) return;
  // Commit works on the current row, the one just posted.
  const int32_t resID = FData.FieldByName("ResID").AsInteger();
  TVideoResource* r = FVideoResources->FindByResID(resID);
  if (FData.FieldByName("Enabled").AsBoolean()) {
    auto take = [&](TVideoResource& res) {
      // A name the user left alone keeps the model's text where the cell could not hold all of it.
      TField& name = FData.FieldByName("Name");
      // Running the model's name through the cell's parse and format gives what the cell would
      // show for it. When that equals the cell, the user left the name alone, and a model name
      // longer than the 100-character cell is not cut.
      if (name.FormatText(name.ParseText(res.Name)) != name.AsString()) res.Name = name.AsString();
      res.ResProp = static_cast<TResProp>(FData.FieldByName("ResProp").AsInteger());
      res.MapNodeID = FData.FieldByName("MapNodeID").AsString();
      res.MapResID = FData.FieldByName("MapVResID").AsString();
      res.Enabled = true;
    };
    // An existing resource is updated. Otherwise a new one with a fresh GUID is added in sorted
    // order and reported as an add.
    if (r) {
      take(*r);
      if (FOnResChange) FOnResChange(*r, vnetUpdate);
      return;
    }
    auto fresh = std::make_unique<TVideoResource>();
    fresh->ID = GetGUIDStr();
    fresh->ResID = resID;
    // ResType comes from the row, which is fixed per slot.
    fresh->ResType = static_cast<TResType>(FData.FieldByName("ResType").AsInteger());
    take(*fresh);
    TVideoResource* added = FVideoResources->SortAdd(std::move(fresh));
    if (FOnResChange) FOnResChange(*added, vnetAdd);
  } else if (r) {
    // Slots of this unit that map to the resource lose their mapping with
    // the others' below: their rows must show it.
    std::vector<int32_t> mapping;
    // This collects the ResIDs of this unit's other slots that map to the resource being disabled.
    if (FIPNode)
      for (const auto& m : *FVideoResources)
        if (m.get() != r && m->MapNodeID == FIPNode->ID && m->MapResID == r->ID) mapping.push_back(m->ResID);
    // The host removes every unit's mappings to this resource first.
    if (FOnResChange) FOnResChange(*r, vnetDelete);
    FVideoResources->DisableByResID(resID);
    if (!mapping.empty())
      LoadRows([&](int32_t id) { return std::find(mapping.begin(), mapping.end(), id) != mapping.end(); });
  }
}

void TVResConfig::EditRow() {
  // Calling Edit again is avoided while a row is already being edited.
  if (!IsEditing(FData)) FData.Edit();
}

void TVResConfig::ClearMap() {
  // With no rows there is no current record to change.
  if (FData.IsEmpty()) return;
  EditRow();
  FData.FieldByName("MapNodeID").Clear();
  FData.FieldByName("MapVResID").Clear();
  FData.FieldByName("MapVResName").Clear();
  FData.FieldByName("MapNodeName").Clear();
  // The rule in BeforePost turns this into rpPrivate when the row is enabled.
  FData.FieldByName("ResProp").SetAsInteger(rpNone);
  FData.Post();
}

void TVResConfig::SetMap(const TVResSelection& sel) {
  if (FData.IsEmpty()) return;
  EditRow();
  FData.FieldByName("MapVResID").SetAsString(sel.VResID);
  FData.FieldByName("MapVResName").SetAsString(sel.VResName);
  FData.FieldByName("MapNodeID").SetAsString(sel.IPNodeID);
  FData.FieldByName("MapNodeName").SetAsString(sel.IPNodeName);
  // When sel.IPNodeID is empty, the rule sees no mapping, so an enabled row becomes rpPrivate and
  // a disabled one rpNone.
  FData.FieldByName("ResProp").SetAsInteger(rpMap);
  FData.Post();
}
