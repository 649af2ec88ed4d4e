#include "shell/ParamCompare.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "i18n/Lang.h"
#include "library/DevicePage.h"
#include "model/ParamValueStore.h"

TParamCompare::TParamCompare(IParamExchange& exchange, TValueStoreManager* stores)
    : FExchange(exchange), FStores(stores) {}

TParamCompare::~TParamCompare() = default;

bool TParamCompare::Load(const TApplyTarget& target) {
  FTarget = target;
  FRows.clear();
  FSucceeded = false;
  FMessage.clear();
  FProject = std::make_unique<TDevicePage>(ptParameter);
  FProject->FDeviceID = target.DeviceID;
  FProject->FStores = FStores;
  FProject->SetViewID(target.ViewID);
  if (!FProject->LoadContent()) return false;
  FProject->LoadFromStore();
  FDevice = std::make_unique<TDevicePage>(ptParameter);
  FDevice->FDevIP = target.IP;
  FDevice->FDevAddr = target.Addr;
  FDevice->FExchange = &FExchange;
  FDevice->OnMessage = [this](const std::string& m) { FMessage = m; };
  FDevice->SetViewID(target.ViewID);
  return FDevice->LoadContent();
}

void TParamCompare::Start() {
  if (!FDevice) return;
  FRows.clear();
  FSucceeded = false;
  FMessage.clear();
  FDevice->StartUpload();
}

bool TParamCompare::Running() const { return FDevice && FDevice->Running(); }

void TParamCompare::Tick() {
  if (!Running()) return;
  try {
    FDevice->Tick();
  } catch (const std::exception& e) {
    FDevice->Stop();
    FMessage = e.what();
  }
  if (FDevice->Running()) return;
  FSucceeded = FMessage == LangStr("DM_TIP_Up_Succ");
  if (FSucceeded) BuildRows();
}

void TParamCompare::RunToEnd(int boundMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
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
    for (const TCompareRow& c : FRows) seen = seen || c.ID == id;
    if (seen) continue;
    TCompareRow row;
    row.ID = id;
    row.Caption = r->Row->Caption;
    row.Device = r->Value->ValueStr();
    const TParamValueItem* p = FProject->Values().GetItemByID(id);
    row.Project = p ? p->ValueStr() : std::string();
    if (FFile)
      for (const TApplyItem& i : FFile->Items)
        if (i.ID == id) row.File = i.Value;
    // A read-only item (a counter, a status) is the device's own: shown, never a difference.
    row.ReadOnly = r->Item->FReadOnly;
    row.Differs = !row.ReadOnly && (row.Device != row.Project || (row.File && *row.File != row.Device));
    FRows.push_back(std::move(row));
  }
}

int TParamCompare::DiffCount() const {
  int n = 0;
  for (const TCompareRow& r : FRows) n += r.Differs;
  return n;
}

void TParamCompare::TakeIntoProject(const std::vector<int32_t>& ids) {
  if (!FStores || ids.empty()) return;
  TDeviceValueStore* store = FStores->GetByID(FTarget.DeviceID);
  if (!store) store = FStores->CreateNew(FTarget.DeviceID);
  for (TCompareRow& r : FRows) {
    if (r.ReadOnly || std::find(ids.begin(), ids.end(), r.ID) == ids.end()) continue;
    store->ParamValues.SetValueByID(r.ID, r.Device);
    r.Project = r.Device;
    r.Differs = !r.ReadOnly && r.File && *r.File != r.Device;
  }
  if (OnProjectChange) OnProjectChange();
}
