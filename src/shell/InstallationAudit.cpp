#include "shell/InstallationAudit.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "engines/DownloadPlan.h"
#include "engines/EngineText.h"
#include "engines/ResChecker.h"
#include "i18n/Lang.h"
#include "i18n/TextFill.h"
#include "library/DevicePage.h"
#include "library/LibRuntime.h"
#include "library/ValueCodec.h"
#include "library/ViewManager.h"
#include "model/CodePage.h"
#include "model/Errors.h"
#include "model/Project.h"
#include "model/Utility.h"
#include "net/FileTransceiver.h"
#include "net/ParamTransceiver.h"

namespace {

constexpr int kReadOk = 0, kExchangeFailed = 255, kOtherReturn = 254;

}  // namespace

// What one worker needs and gives back. The worker touches only the plain
// fields below the line; the pages and stores stay on the owning thread.
// A view's two pages, loaded once per audit and used in turn by its units on
// the owning thread: they turn a stored text and a device's bytes into the text
// the pages show. They hold no store, so nothing is written anywhere.
struct TInstallationAudit::TViewPages {
  TDevicePage Property{ptProperty};
  TDevicePage Param{ptParameter};
};

struct TInstallationAudit::TJob {
  struct TTableProbe {
    bool Generated = false;
    uint16_t ResID = 0;
    std::string MD5;
    TAuditVerdict Verdict = TAuditVerdict::Unchecked;
  };
  struct TRead {
    TDevicePage* Page = nullptr;
    int32_t ID = 0;
    int Len = 0;
    bool Compare = false;   // the project stores a value for it
    bool Version = false;   // the view's firmware version item
    std::string ProjectValue;
    int Rc = kExchangeFailed;
    std::string Data;
  };

  // Owning thread only: the unit's view, shared by the units of that view.
  const TViewPages* Pages = nullptr;

  // Set before the worker starts, then read by it.
  std::string IP;
  uint16_t DevAddr = 0xFFFF;
  std::array<TTableProbe, kAuditTableCount> Tables;
  std::vector<TRead> Reads;
  bool OwnVersion = false;  // one of Reads is the unit's view's version item
  const std::map<std::string, TVersionItem>* Versions = nullptr;  // read-only while workers run
  TFileTransceiver* Files = nullptr;
  TParamTransceiver* Params = nullptr;

  // Written by the worker; read by the owning thread once Done is set.
  bool Online = false;
  std::string DevType;
  int VersionRc = kExchangeFailed;  // the library view's version item, for a unit without a view
  int32_t VersionType = 0;
  std::string VersionData;
  std::atomic<int> Progress{0};
  std::atomic<bool> Done{false};
  std::atomic<bool> StopRequested{false};
  std::thread Worker;

  void Run() {
    const int steps = 1 + static_cast<int>(Tables.size() + Reads.size());
    int done = 0;
    auto step = [&] { Progress = ++done * 100 / steps; };
    std::string data;
    const int rc = Params->ReadProperty(IP, DevAddr, kDevTypeProperty, kDevTypeLen, 0, data);
    Online = rc != kExchangeFailed && rc != kOtherReturn;
    if (rc == kReadOk) DevType = Trim(data);
    step();
    if (Online) {
      for (auto& t : Tables) {
        if (StopRequested) break;
        if (t.Generated) t.Verdict = Check(t);
        step();
      }
      for (auto& r : Reads) {
        if (StopRequested) break;
        r.Rc = Params->ReadProperty(IP, DevAddr, static_cast<uint16_t>(r.ID), static_cast<uint8_t>(r.Len), 0, r.Data);
        step();
      }
      if (!StopRequested && Versions && !OwnVersion) {
        auto v = Versions->find(DevType);
        if (v != Versions->end()) {
          VersionType = v->second.DataType;
          VersionRc = Params->ReadProperty(IP, DevAddr, static_cast<uint16_t>(v->second.ID),
                                           static_cast<uint8_t>(v->second.Len), 0, VersionData);
        }
      }
    }
    Progress = 100;
    Done = true;
  }

  // The check engine's one query; a refusal by the device means it holds no such table.
  TAuditVerdict Check(const TTableProbe& t) {
    TResChecker c;
    c.IP = IP;
    c.ResID = t.ResID;
    c.Transceiver = Files;
    c.RefMD5 = t.MD5;
    c.DoCheck();
    if (c.State == rcsDone) return c.Synchronized() ? TAuditVerdict::Synchronized : TAuditVerdict::Differs;
    const std::string refused = EngineText("DM_ERR_ResCheck_ReqFail", "Error Code:");
    return c.ErrorStr.compare(0, refused.size(), refused) == 0 ? TAuditVerdict::NotHeld : TAuditVerdict::NoAnswer;
  }
};

const std::vector<TTableKind>& TInstallationAudit::Tables() { return AllResourcesChain(); }

namespace {

// The first item of the page with the version data type: the firmware version the view shows.
const TParamValueItem* FirstVersionItem(TDevicePage& page) {
  TParamValueManager& values = page.Values();
  for (int i = 0; i < values.ItemCount(); ++i) {
    const TParamValueItem* v = values.GetItems(i);
    if (v->FParamDefine && v->FParamDefine->FDPType && v->FParamDefine->FDPType->FID == DPT2_Version) return v;
  }
  return nullptr;
}

std::map<std::string, TInstallationAudit::TVersionItem> LibraryVersionItems() {
  std::map<std::string, TInstallationAudit::TVersionItem> out;
  for (int i = 0; i < ViewLib().Count(); ++i) {
    const TViewFile* view = ViewLib().Items(i);
    const std::string type = Trim(view->FDeviceType);
    if (type.empty() || out.count(type)) continue;  // the first view of a type, as a device frame offers it
    for (TParamType kind : {ptProperty, ptParameter}) {
      TDevicePage page(kind);
      page.SetViewID(view->FViewID);
      if (!page.LoadContent()) break;
      if (const TParamValueItem* v = FirstVersionItem(page)) {
        const TBaseParam* item = v->FParamDefine;
        out[type] = {item->FID, item->FDPType->FDataLen, item->FDPType->FID};
        break;
      }
    }
  }
  return out;
}

}  // namespace

TInstallationAudit::TInstallationAudit(TProject& project, TFileTransceiver& files, TParamTransceiver& params,
                                       TAuditOptions options)
    : FProject(project), FFiles(files), FParams(params), FOptions(std::move(options)) {
  if (FOptions.MaxParallel == 0) FOptions.MaxParallel = 1;
}

TInstallationAudit::~TInstallationAudit() {
  // Only the workers are waited for: the library may be gone by now.
  for (auto& j : FJobs) j->StopRequested = true;
  for (auto& j : FJobs)
    if (j->Worker.joinable()) j->Worker.join();
}

void TInstallationAudit::Prepare(TDownloadPlanner& planner, TUnitAudit& unit, TIPNode& node, TJob& job) {
  job.IP = node.IP;
  job.DevAddr = FOptions.DevAddr;
  job.Files = &FFiles;
  job.Params = &FParams;
  const auto& kinds = Tables();
  for (size_t i = 0; i < kinds.size() && i < job.Tables.size(); ++i) {
    try {
      TPlanItem item = planner.Item(kinds[i], node);
      job.Tables[i].ResID = static_cast<uint16_t>(item.Table->ResID);
      job.Tables[i].MD5 = item.MD5;
      job.Tables[i].Generated = true;
    } catch (const std::exception&) {
      job.Tables[i].Verdict = TAuditVerdict::NotGenerated;  // e.g. an address that is no number
    }
  }

  if (node.ViewID.empty() || !ViewLib().GetViewByID(node.ViewID)) return;
  unit.ViewID = node.ViewID;
  auto& pages = FPages[node.ViewID];
  if (!pages) {
    pages = std::make_unique<TViewPages>();
    for (TDevicePage* page : {&pages->Property, &pages->Param}) {
      page->SetViewID(node.ViewID);
      page->LoadContent();
    }
  }
  job.Pages = pages.get();
  const TDeviceValueStore* stored = FProject.ValueStoreManager.GetByID(node.ID);
  bool haveVersion = false;  // the first version item, properties before parameters, is the firmware's
  for (TDevicePage* page : {&pages->Property, &pages->Param}) {
    const TStoreValues* list =
        stored ? (page->IsPropertyPage() ? &stored->PropertyValues : &stored->ParamValues) : nullptr;
    TParamValueManager& values = page->Values();
    for (int i = 0; i < values.ItemCount(); ++i) {
      TParamValueItem* v = values.GetItems(i);
      const TBaseParam* item = v->FParamDefine;
      if (!item || !item->FDPType) continue;  // nothing to read it with
      bool seen = false;
      for (const auto& r : job.Reads) seen = seen || (r.Page == page && r.ID == item->FID);
      if (seen) continue;  // duplicated rows of one item
      TJob::TRead r;
      r.Page = page;
      r.ID = item->FID;
      r.Len = item->FDPType->FDataLen;
      const TStoreValue* sv = item->FID != kDevTypeProperty && list ? list->FindByID(item->FID) : nullptr;
      r.Compare = sv != nullptr;
      r.Version = !haveVersion && item->FDPType->FID == DPT2_Version;
      haveVersion = haveVersion || r.Version;
      if (sv) {
        v->SetValueStr(sv->Value);  // as the page shows the stored text
        r.ProjectValue = v->ValueStr();
      }
      if (r.Compare || r.Version) job.Reads.push_back(std::move(r));
    }
  }
}

bool TInstallationAudit::Start(const std::vector<TIPNode*>& nodes) {
  Stop();
  FUnits.clear();
  FJobs.clear();
  FNext = 0;
  if (nodes.empty()) return false;
  TDownloadPlanner planner(FProject);  // the gateway table once for all units
  FVersionItems = LibraryVersionItems();
  size_t launched = 0;
  FPages.clear();  // views are read afresh: the library may have changed
  for (TIPNode* n : nodes) {
    TUnitAudit u;
    u.UnitID = n->ID;
    u.NodeID = n->NodeID;
    u.IP = n->IP;
    u.Name = n->Name;
    auto job = std::make_unique<TJob>();
    if (n->IP.empty()) {
      u.State = TUnitAuditState::Offline;
      u.Brief = LangStr("DM_AUD_NoIP");
      u.Progress = 100;
    } else if (!ReachableFromBind(FOptions.Bind, n->IP)) {
      u.State = TUnitAuditState::Offline;
      u.Brief = NotContactedBrief(n->IP);
      u.Progress = 100;
    } else {
      Prepare(planner, u, *n, *job);
      job->OwnVersion = std::any_of(job->Reads.begin(), job->Reads.end(), [](const auto& r) { return r.Version; });
      job->Versions = &FVersionItems;
    }
    FUnits.push_back(std::move(u));
    FJobs.push_back(std::move(job));
    // Each unit starts as soon as its bytes are ready, so the next unit's
    // tables are made while this one is asked.
    if (FUnits.back().State == TUnitAuditState::Waiting && launched < FOptions.MaxParallel) {
      Launch(FUnits.size() - 1);
      ++launched;
    }
  }
  FBusy = true;
  Tick();
  return true;
}

void TInstallationAudit::Launch(size_t i) {
  FUnits[i].State = TUnitAuditState::Running;
  TJob* job = FJobs[i].get();
  job->Worker = std::thread([job] { job->Run(); });
}

bool TInstallationAudit::Tick() {
  if (!FBusy) return false;
  size_t running = 0;
  for (size_t i = 0; i < FUnits.size(); ++i) {
    TUnitAudit& u = FUnits[i];
    if (u.State != TUnitAuditState::Running) continue;
    TJob& job = *FJobs[i];
    u.Progress = job.Progress;
    if (!job.Done) {
      ++running;
      continue;
    }
    job.Worker.join();
    Collect(u, job);
  }
  while (running < FOptions.MaxParallel && FNext < FUnits.size()) {
    if (FUnits[FNext].State == TUnitAuditState::Waiting) {
      Launch(FNext);
      ++running;
    }
    ++FNext;
  }
  FBusy = running > 0 || FNext < FUnits.size();
  return FBusy;
}

void TInstallationAudit::Collect(TUnitAudit& u, TJob& job) {
  u.Progress = 100;
  u.Online = job.Online;
  for (size_t t = 0; t < job.Tables.size(); ++t) u.Tables[t] = job.Tables[t].Verdict;
  if (!u.Online) {
    u.State = TUnitAuditState::Offline;
    u.Brief = EngineText("DM_ERR_ResCheck_ReqNoReply", "Request No Reply");
    return;
  }
  u.DevType = job.DevType;
  for (int i = 0; i < ViewLib().Count() && !u.LibraryHasView; ++i)
    u.LibraryHasView = !u.DevType.empty() && Trim(ViewLib().Items(i)->FDeviceType) == u.DevType;

  if (job.Pages && job.Pages->Param.HasView()) {
    // A page refuses a device of another type; the values of such a view say nothing about it.
    const TProperty* p2 = job.Pages->Param.View()->Define().FProperties.GetItemByID(kDevTypeProperty);
    const std::string viewType = p2 ? Trim(UTF8ToAnsi(p2->FValue)) : std::string();
    if (!viewType.empty() && viewType != u.DevType) {
      u.Brief = FillText(LangStr("DM_AUD_TypeMismatch"), {viewType});
    } else {
      for (const auto& r : job.Reads) {
        std::string device;
        bool read = r.Rc == kReadOk && !(r.Page->IsPropertyPage() && r.Data.empty());
        if (read) {
          TParamValueItem* v = r.Page->Values().GetItemByID(r.ID);
          try {
            v->SetCommValueStr(r.Data);
            device = v->ValueStr();
          } catch (const std::exception&) {
            read = false;  // a reply too short for its type
          }
        }
        if (r.Version && read) u.Firmware = device;
        if (!r.Compare || (read && device == r.ProjectValue)) continue;
        TValueDifference d;
        d.Property = r.Page->IsPropertyPage();
        d.ID = r.ID;
        const TParamValueItem* v = r.Page->Values().GetItemByID(r.ID);
        d.Caption = v && v->FParamDefine ? v->FParamDefine->FPCLabel.CurrLangLabel() : std::to_string(r.ID);
        d.ProjectValue = r.ProjectValue;
        d.DeviceValue = read ? device : LangStr("DM_AUD_Unread");
        u.Differences.push_back(std::move(d));
      }
    }
  }
  if (u.Firmware.empty() && job.VersionRc == kReadOk) {
    try {
      u.Firmware = DecodeDPTValue(job.VersionType, job.VersionData, "");
    } catch (const std::exception&) {
    }  // a reply too short for a version: none shown
  }
  u.State = UnitInStep(u) ? TUnitAuditState::InStep : TUnitAuditState::Problem;
}

void TInstallationAudit::Stop() {
  for (auto& j : FJobs) j->StopRequested = true;
  for (size_t i = 0; i < FJobs.size(); ++i) {
    TJob& j = *FJobs[i];
    if (!j.Worker.joinable()) continue;
    j.Worker.join();
    if (i < FUnits.size() && FUnits[i].State == TUnitAuditState::Running) Collect(FUnits[i], j);
  }
  // Units never started keep "Waiting"; nothing was asked of them.
  FNext = FUnits.size();
  FBusy = false;
}

bool UnitInStep(const TUnitAudit& u) {
  if (!u.Online || !u.Brief.empty() || !u.Differences.empty()) return false;
  for (TAuditVerdict v : u.Tables)
    if (v != TAuditVerdict::Synchronized) return false;
  return true;
}

bool AllInStep(const std::vector<TUnitAudit>& units) {
  for (const auto& u : units)
    if (u.State != TUnitAuditState::InStep) return false;
  return true;
}
