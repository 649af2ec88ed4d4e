/*
 * Compares a device's values with the project's by loading two device pages for the same view:
 * FProject is filled from the value store, and FDevice is read from the unit through the exchange.
 * Start begins the read and StartWrite begins a download of chosen rows. Tick drives whichever one
 * runs and, once it stops, judges success by the page's final message. A successful read builds
 * the rows; a successful write copies the project values into the written rows' device column.
 * Load must come before Start, and SetFile may come at any time.
 */
#include "shell/ParamCompare.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "i18n/Lang.h"
#include "library/DevicePage.h"
#include "library/ViewTypeEditors.h"
#include "model/ParamValueStore.h"

TParamCompare::TParamCompare(IParamExchange& exchange, TValueStoreManager* stores, TParamType kind)
    : FExchange(exchange), FStores(stores), FKind(kind) {}

TParamCompare::~TParamCompare() = default;

bool TParamCompare::Load(const TApplyTarget& target) {
  FTarget = target;
  FRows.clear();
  FSucceeded = false;
  FMessage.clear();
  FProject = std::make_unique<TDevicePage>(FKind);
  FProject->FDeviceID = target.DeviceID;
  FProject->FStores = FStores;
  FProject->SetViewID(target.ViewID);
  if (!FProject->LoadContent()) return false;
  FProject->LoadFromStore();
  FDevice = std::make_unique<TDevicePage>(FKind);
  FDevice->FDevIP = target.IP;
  FDevice->FDevAddr = target.Addr;
  FDevice->FExchange = &FExchange;
  // The device page reports its results only through this message; Tick compares it with the
  // localized success texts.
  FDevice->OnMessage = [this](const std::string& m) { FMessage = m; };
  FDevice->SetViewID(target.ViewID);
  return FDevice->LoadContent();
}

void TParamCompare::SetFile(TApplySource file) {
  FFile = std::move(file);
  for (TCompareRow& r : FRows) {
    r.File.reset();
    for (const TApplyItem& i : FFile->Items)
      if (i.ID == r.ID) r.File = i.Value;
    MarkDiffers(r);
  }
}

void TParamCompare::Start() {
  if (!FDevice) return;
  FRows.clear();
  FSucceeded = false;
  FWriting = false;
  FMessage.clear();
  FDevice->StartUpload();
}

bool TParamCompare::StartWrite(const std::vector<int32_t>& ids) {
  if (!FDevice || Running()) return false;
  FWritten.clear();
  // Only the chosen items are marked, so Download Modified writes them alone.
  for (int i = 0; i < FDevice->Values().ItemCount(); ++i) FDevice->Values().GetItems(i)->FModified = false;
  for (const TCompareRow& r : FRows) {
    if (r.ReadOnly || std::find(ids.begin(), ids.end(), r.ID) == ids.end()) continue;
    for (int i = 0; i < FDevice->Values().ItemCount(); ++i) {
      TParamValueItem* v = FDevice->Values().GetItems(i);
      if (v->FParamDefine->FID != r.ID) continue;
      v->SetValueStr(r.Project);
      v->FModified = true;
    }
    FWritten.push_back(r.ID);
  }
  if (FWritten.empty()) return false;
  FSucceeded = false;
  FMessage.clear();
  FWriting = true;
  FDevice->StartDownloadModified();
  return Running();
}

bool TParamCompare::Running() const { return FDevice && FDevice->Running(); }

void TParamCompare::Tick() {
  if (!Running()) return;
  try {
    FDevice->Tick();
  } catch (const std::exception& e) {
    // Stopping after a throw ends the run, so the code below treats it as finished with the
    // exception text as the message, which never equals a success text.
    FDevice->Stop();
    FMessage = e.what();
  }
  if (FDevice->Running()) return;
  if (FWriting) {
    FWriting = false;
    FSucceeded = FMessage == LangStr("DM_TIP_Down_Succ");
    if (!FSucceeded) return;
    for (TCompareRow& r : FRows) {
      if (std::find(FWritten.begin(), FWritten.end(), r.ID) == FWritten.end()) continue;
      // After a successful write the device holds the project's value, so the row's difference is
      // worked out again from that.
      r.Device = r.Project;
      MarkDiffers(r);
    }
    return;
  }
  FSucceeded = FMessage == LangStr("DM_TIP_Up_Succ");
  if (FSucceeded) BuildRows();
}

void TParamCompare::MarkDiffers(TCompareRow& row) const {
  // A read-only item (a counter, a status) is the device's own: shown, never a difference.
  // A device value that only departs from the library default differs from nothing the
  // project holds.
  const bool fromProject = !row.ProjectIsDefault && row.Device != row.Project;
  // e.g. Device "5" with a stored Project "3" differs; Device "5" with a default Project "3" and a
  // file value "5" does not.
  row.Differs = !row.ReadOnly && (fromProject || (row.File && *row.File != row.Device));
}

void TParamCompare::RunToEnd(int boundMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  // Polls with a 1 ms sleep until the run ends or boundMs has passed; the page is stopped either
  // way.
  while (Running() && std::chrono::steady_clock::now() < until) {
    Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (FDevice) FDevice->Stop();
}

void TParamCompare::BuildRows() {
  for (const auto& r : FDevice->Rows()) {
    if (r->IsGroup || !r->Value) continue;
    const int32_t id = r->Item->FID;
    bool seen = false;
    // An item shown in several rows of the page is listed once, with the values of its first row.
    for (const TCompareRow& c : FRows) seen = seen || c.ID == id;
    if (seen) continue;
    TCompareRow row;
    row.ID = id;
    row.Caption = r->Row->Caption;
    row.Device = r->Value->ValueStr();
    const TParamValueItem* p = FProject->Values().GetItemByID(id);
    row.Project = p ? p->ValueStr() : std::string();
    // An item the project page lacks counts as default, so it can differ only from the file.
    row.ProjectIsDefault = !p || p->IsDefault();
    if (FFile)
      for (const TApplyItem& i : FFile->Items)
        if (i.ID == id) row.File = i.Value;
    row.ReadOnly = r->Item->FReadOnly;
    if (const auto* choice = dynamic_cast<const TPTComboBoxProperties*>(r->Editor.get())) row.Choices = choice->Items;
    MarkDiffers(row);
    FRows.push_back(std::move(row));
  }
}

std::string TCompareRow::Shown(const std::string& value) const {
  for (const auto& [v, caption] : Choices)
    if (v == value) return caption;
  return value;
}

int TParamCompare::DiffCount() const {
  int n = 0;
  // Each differing row adds 1.
  for (const TCompareRow& r : FRows) n += r.Differs;
  return n;
}

void TParamCompare::TakeIntoProject(const std::vector<int32_t>& ids) {
  if (!FStores || ids.empty()) return;
  TDeviceValueStore* store = FStores->GetByID(FTarget.DeviceID);
  // A device with no store yet gets one, so taking values never stops for lack of a store.
  if (!store) store = FStores->CreateNew(FTarget.DeviceID);
  for (TCompareRow& r : FRows) {
    if (r.ReadOnly || std::find(ids.begin(), ids.end(), r.ID) == ids.end()) continue;
    (FKind == ptProperty ? store->PropertyValues : store->ParamValues).SetValueByID(r.ID, r.Device);
    r.Project = r.Device;
    // The row now holds a stored value equal to the device's, so only a file value can still make
    // it differ.
    r.ProjectIsDefault = false;
    MarkDiffers(r);
  }
  if (OnProjectChange) OnProjectChange();
}
