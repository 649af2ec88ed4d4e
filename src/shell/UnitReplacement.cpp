/*
 * Drives the replacement of a project unit by a picked device as a fixed sequence of steps: set
 * its node ID, set its IP settings, wait until it answers as the expected device type, download
 * the tables, copy stored values, upgrade firmware and check the tables. Start validates the pick
 * and resets the steps from the chosen one on. Begin enters a step and End records its outcome,
 * beginning the next step on Done, so a run is a chain of Begin and End calls driven by Tick.
 * TakeReplies drains discovery events and keeps FRec matching the device as it now appears on the
 * network.
 */
#include "shell/UnitReplacement.h"

#include <algorithm>
#include <exception>
#include <map>

#include "engines/DownloadPlan.h"
#include "engines/FirmUpgradeList.h"
#include "engines/ResRun.h"
#include "i18n/Lang.h"
#include "i18n/TextFill.h"
#include "library/DevicePage.h"
#include "library/ParamExchange.h"
#include "model/IPNode.h"
#include "model/ParamValueStore.h"
#include "model/Project.h"
#include "model/Utility.h"
#include "shell/ProjectTreeDevice.h"
#include "shell/ReplaceCandidates.h"
#include "shell/ReplaceDiscovery.h"
#include "shell/UnitActions.h"

namespace {
using TClock = std::chrono::steady_clock;

// Both tables are indexed by a TReplaceStep's numeric value, so their order has to follow the
// enum's.
const char* const kStepNames[kReplaceStepCount] = {"node-id", "ip", "wait", "tables", "params", "firmware", "check"};
const char* const kStepKeys[kReplaceStepCount] = {"DM_RPL_StepNodeID", "DM_RPL_StepIP",       "DM_RPL_StepWait",
                                                  "DM_RPL_StepTables", "DM_RPL_StepParams",   "DM_RPL_StepFirmware",
                                                  "DM_RPL_StepCheck"};

// Items that name this very unit: they belong to the new unit, never copied from the old one.
bool IsIdentityItem(const TBaseParam& def) {
  // An item counts as identity by its parameter name, or by ID when it is the device-type
  // property.
  static const char* const names[] = {"DevType", "SerialNo", "MacAddr", "IPAddr", "NetMask", "Gateway", "NodeNo"};
  if (def.FID == TDeviceTypeCheck::kDeviceTypeProperty) return true;
  return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return def.FName == n; });
}

// Rounds up to whole seconds: 1 ms gives "1", 1000 gives "1" and 1001 gives "2".
std::string Seconds(int ms) { return std::to_string((ms + 999) / 1000); }

}  // namespace

const char* ReplaceStepName(TReplaceStep step) { return kStepNames[static_cast<size_t>(step)]; }

// Matches the step names exactly and case-sensitively; step is written only on a match.
bool ReplaceStepByName(const std::string& name, TReplaceStep& step) {
  for (size_t i = 0; i < kReplaceStepCount; ++i) {
    if (name != kStepNames[i]) continue;
    step = static_cast<TReplaceStep>(i);
    return true;
  }
  return false;
}

std::string ReplaceStepNames() {
  std::string s;
  for (const char* n : kStepNames) s += (s.empty() ? "" : ", ") + std::string(n);
  return s;
}

std::string ReplaceStepCaption(TReplaceStep step) { return LangStr(kStepKeys[static_cast<size_t>(step)]); }

TUnitReplacement::TUnitReplacement(TProject& project, TIPNode& unit, IReplaceDiscovery& discovery,
                                   IParamExchange& exchange, TFileTransceiver& files, TReplaceOptions options)
    : FProject(project), FUnit(unit), FDiscovery(discovery), FExchange(exchange), FFiles(files),
      FOptions(std::move(options)) {
  FSteps.resize(kReplaceStepCount);
  // Each entry of FSteps holds the step of its own index, which indexing by FCurrent and the step
  // comparisons rely on.
  for (size_t i = 0; i < kReplaceStepCount; ++i) FSteps[i].Step = static_cast<TReplaceStep>(i);
}

TUnitReplacement::~TUnitReplacement() {
  Stop();
  FFirm.reset();  // waits for a stopped upgrade's worker
}

bool TUnitReplacement::Enabled(TReplaceStep step) const {
  if (step == TReplaceStep::Params) return !FOptions.SkipParams;
  if (step == TReplaceStep::Firmware) return !FOptions.FirmwarePackage.empty();
  return true;
}

bool TUnitReplacement::Start(const TNetIPNode& picked, TReplaceStep from) {
  FError.clear();
  if (Running()) {
    FError = LangStr("DM_RPL_Busy");
    return false;
  }
  // The checks run in order and stop at the first refusal: the candidate itself, an IP change the
  // device cannot take, an unreachable unit, then an unreadable firmware package.
  FError = ReplacementRefusal(picked, FDiscovery.Found(), FProject, FUnit);
  const bool ipChanges = picked.IP != FUnit.IP || picked.Mask != FUnit.NetMask || picked.Gateway != FUnit.Gateway;
  // The IP-change refusal applies only when the run includes the IP step and the device reports it
  // cannot change its IP.
  if (FError.empty() && from <= TReplaceStep::IP && ipChanges && !picked.Canmodifyip)
    FError = LangStr("DM_RPL_NoIPChange");
  if (FError.empty() && !ReachableFromBind(FOptions.Bind, FUnit.IP)) FError = NotContactedBrief(FUnit.IP);
  std::string why;
  if (FError.empty() && !FOptions.FirmwarePackage.empty() && from <= TReplaceStep::Firmware &&
      !ReadFirmwarePackage(FOptions.FirmwarePackage, FPackage, &why))
    FError = LangStr("DM_ERR_BadFirmware") + " " + FOptions.FirmwarePackage + ": " + why;
  if (!FError.empty()) return false;

  FRec = picked;
  FFrom = from;
  for (TReplaceStepResult& s : FSteps) {
    if (s.Step < from) continue;  // earlier steps keep what they showed
    s.State = Enabled(s.Step) ? TStepState::NotRun : TStepState::Skipped;
    s.Progress = 0;
    s.Message = s.State == TStepState::Skipped ? LangStr("DM_RPL_Skipped") : "";
  }
  FDiscovery.TakeEvents();  // replies from before the run say nothing about it
  FActive = true;
  Begin(static_cast<size_t>(from));
  return true;
}

bool TUnitReplacement::Retry() {
  // Restarts from the first failed or stopped step with the last picked record, which TakeReplies
  // has kept at the device's current address and node ID.
  const auto failed = FailedStep();
  return failed && Start(FRec, *failed);
}

// A stopped firmware upgrade keeps Running true until its worker ends, so Start refuses a new run
// in the meantime.
bool TUnitReplacement::Running() const { return FActive || (FFirm && FFirm->AnyInProgress()); }

bool TUnitReplacement::Succeeded() const {
  // Steps before FFrom are not judged, so a retried run succeeds on the steps it actually ran.
  return !FActive && std::all_of(FSteps.begin(), FSteps.end(), [this](const TReplaceStepResult& s) {
    return s.Step < FFrom || s.State == TStepState::Done || s.State == TStepState::Skipped;
  });
}

std::optional<TReplaceStep> TUnitReplacement::FailedStep() const {
  for (const TReplaceStepResult& s : FSteps)
    if (s.State == TStepState::Failed || s.State == TStepState::Stopped) return s.Step;
  return std::nullopt;
}

int64_t TUnitReplacement::Elapsed() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - FStepStart).count();
}

bool TUnitReplacement::Due() {
  const auto now = TClock::now();
  // The first call of a step always sends, since FSent starts false; later calls send again only
  // after ResendMs since the last send.
  if (FSent && now - FLastSend < std::chrono::milliseconds(FOptions.ResendMs)) return false;
  FSent = true;
  FLastSend = now;
  return true;
}

void TUnitReplacement::Begin(size_t index) {
  while (index < FSteps.size() && FSteps[index].State == TStepState::Skipped) ++index;
  if (index >= FSteps.size()) {
    FActive = false;
    // The project now describes the new unit, so a later replacement window
    // does not take it for one left unfinished.
    if (Succeeded() && (FUnit.Serialno != FRec.Serialno || FUnit.Mac != FRec.Mac)) {
      FUnit.Serialno = FRec.Serialno;
      FUnit.Mac = FRec.Mac;
      FProject.Modifyed = true;
    }
    return;
  }
  FCurrent = index;
  Current().State = TStepState::Running;
  Current().Progress = 0;
  Current().Message.clear();
  FStepStart = TClock::now();
  // The send and reply state is reset per step, so a reply or send from the previous step does not
  // count toward this one.
  FSent = FAnswered = false;
  FResult = 0;
  try {
    switch (Current().Step) {
      case TReplaceStep::NodeID:
        // A step whose target already holds is Done at once, and End then begins the next step
        // within this same call.
        if (FRec.Nodeid == FUnit.NodeID) return End(TStepState::Done, LangStr("DM_RPL_Already"));
        break;
      case TReplaceStep::IP:
        if (FRec.IP == FUnit.IP && FRec.Mask == FUnit.NetMask && FRec.Gateway == FUnit.Gateway)
          return End(TStepState::Done, LangStr("DM_RPL_Already"));
        break;
      case TReplaceStep::Wait:
        // Setting the next check to the step's start lets the first type check go out on the first
        // tick.
        FNextCheck = FStepStart;
        break;
      case TReplaceStep::Tables: StartResRun(rwtDownload); break;
      case TReplaceStep::Params:
        FJobs = ValueJobs();
        FJob = 0;
        FValuesWritten = 0;
        if (FJobs.empty()) return End(TStepState::Done, LangStr("DM_RPL_NoValues"));
        StartValueJob();
        break;
      case TReplaceStep::Firmware:
        FFirm = std::make_unique<TFirmUpgradeList>();
        // Open and Add failures fail the step immediately; Add's reason is taken from the last
        // row's brief when there is one.
        if (!FFirm->Open()) return End(TStepState::Failed, LangStr("DM_ERR_CANT_OPEN_RES_PORT"));
        if (FFirm->Add(FUnit, FOptions.FirmwarePackage, FPackage) != farAdded)
          return End(TStepState::Failed, FFirm->Rows().empty() ? std::string() : FFirm->Rows().back().Brief);
        break;
      case TReplaceStep::Check: StartResRun(rwtCheck); break;
    }
  } catch (const std::exception& e) {
    End(TStepState::Failed, e.what());  // e.g. a table that cannot be generated
  }
}

void TUnitReplacement::End(TStepState state, const std::string& message) {
  TReplaceStepResult& s = Current();
  s.State = state;
  s.Message = message;
  if (state == TStepState::Done) s.Progress = 100;
  // The per-step helpers are released on every end; FFirm is kept so that a stopped upgrade can
  // still finish its worker.
  FTypeCheck.reset();
  FResRun.reset();
  FPlanner.reset();
  FApply.reset();
  // Done moves straight on to the next step; any other state ends the run.
  if (state == TStepState::Done) return Begin(FCurrent + 1);
  FActive = false;
}

void TUnitReplacement::Stop() {
  if (!FActive) return;
  if (FResRun) FResRun->Stop();
  if (FApply) FApply->Stop();
  if (FFirm) FFirm->StopAll();  // Running() stays true until its worker has ended
  End(TStepState::Stopped, LangStr("DM_TIP_BulkStopped"));
}

void TUnitReplacement::TakeReplies() {
  for (const TDiscoveryEvent& e : FDiscovery.TakeEvents()) {
    // Events from other devices, compared by serial number and trimmed device type, are ignored.
    if (e.Node.Serialno != FRec.Serialno || Trim(e.Node.DevType) != Trim(FRec.DevType)) continue;
    const bool idStep = Current().Step == TReplaceStep::NodeID && e.Kind == TDiscoveryEvent::NodeIDReply;
    const bool ipStep = Current().Step == TReplaceStep::IP && e.Kind == TDiscoveryEvent::SetupReply;
    // The unit as it now is: its address and node ID follow every reply.
    if (e.Kind == TDiscoveryEvent::SetupReply) {
      FRec.IP = e.Node.IP;
      FRec.Mask = e.Node.Mask;
      FRec.Gateway = e.Node.Gateway;
    } else {
      FRec.IP = e.Node.IP;
      // A node ID is taken from a discovery find or from a reply with result 0; a refused node-ID
      // reply keeps the previous value.
      if (e.Kind == TDiscoveryEvent::Found || e.Result == 0) FRec.Nodeid = e.Node.Nodeid;
    }
    // Only the reply kind that belongs to the current step marks it answered, and its result code
    // is kept for that step.
    if (idStep || ipStep) {
      FAnswered = true;
      FResult = e.Result;
    }
  }
}

void TUnitReplacement::Tick() {
  if (FFirm && !FActive) FFirm->Tick();  // a stopped upgrade's worker ends
  if (!FActive) return;
  TakeReplies();
  // An exception from a step fails it; an open table run is stopped first.
  try {
    switch (Current().Step) {
      case TReplaceStep::NodeID: TickNodeID(); break;
      case TReplaceStep::IP: TickIP(); break;
      case TReplaceStep::Wait: TickWait(); break;
      case TReplaceStep::Tables:
      case TReplaceStep::Check: TickTables(); break;
      case TReplaceStep::Params: TickValues(); break;
      case TReplaceStep::Firmware: TickFirmware(); break;
    }
  } catch (const std::exception& e) {
    if (FResRun) FResRun->Stop();
    End(TStepState::Failed, e.what());
  }
}

void TUnitReplacement::TickNodeID() {
  if (FAnswered) {
    // Done needs result 0 and the device now reporting the project's node ID; result 0 with
    // another ID clears the flag and sending goes on.
    if (FResult == 0 && FRec.Nodeid == FUnit.NodeID) return End(TStepState::Done, std::to_string(FUnit.NodeID));
    if (FResult != 0) return End(TStepState::Failed, FillText(LangStr("DM_RPL_NodeIDRefused"), {std::to_string(FResult)}));
    FAnswered = false;
  }
  // The time bound is measured from the step's start, not from the last send.
  if (Elapsed() >= FOptions.NodeIDBoundMs)
    return End(TStepState::Failed, FillText(LangStr("DM_RPL_NodeIDTimeout"),
                                            {std::to_string(FUnit.NodeID), Seconds(FOptions.NodeIDBoundMs)}));
  // Due allows one send per ResendMs; a send that fails fails the step at once.
  if (Due() && !FDiscovery.ModifyNodeID(FRec, static_cast<uint16_t>(FUnit.NodeID)))
    End(TStepState::Failed, LangStr("DM_RPL_SendFailed"));
}

void TUnitReplacement::TickIP() {
  // Done once a setup reply shows the device at the project's IP, since FRec.IP follows each
  // reply.
  if (FAnswered && FRec.IP == FUnit.IP) return End(TStepState::Done, FUnit.IP);
  FAnswered = false;
  if (Elapsed() >= FOptions.IPBoundMs)
    return End(TStepState::Failed, FillText(LangStr("DM_RPL_IPTimeout"), {Seconds(FOptions.IPBoundMs)}));
  if (!Due()) return;
  TNetIPNode setup = FRec;
  // The request names the device by its current IP in Oldip and carries the project's IP settings
  // and node ID.
  setup.Oldip = FRec.IP;
  setup.IP = FUnit.IP;
  setup.Mask = FUnit.NetMask;
  setup.Gateway = FUnit.Gateway;
  setup.Nodeid = FUnit.NodeID;
  if (!FDiscovery.SetupNode(setup)) End(TStepState::Failed, LangStr("DM_RPL_SendFailed"));
}

void TUnitReplacement::TickWait() {
  const std::vector<std::string> types = ExpectedDevTypes(FUnit);
  if (FTypeCheck && FTypeCheck->Tick()) {
    if (FTypeCheck->Succeeded()) {
      const std::string type = FTypeCheck->DevType();
      if (std::find(types.begin(), types.end(), type) == types.end())
        return End(TStepState::Failed, FillText(LangStr("DM_RPL_OtherKind"), {type, types.empty() ? "" : types[0]}));
      return End(TStepState::Done, FillText(LangStr("DM_RPL_Answers"), {FUnit.IP}));
    }
    // A failed check is retried after ComeBackPollMs, until ComeBackBoundMs has passed since the
    // step began.
    FTypeCheck.reset();
    FNextCheck = TClock::now() + std::chrono::milliseconds(FOptions.ComeBackPollMs);
  }
  if (FTypeCheck) return;
  if (Elapsed() >= FOptions.ComeBackBoundMs)
    return End(TStepState::Failed, FillText(LangStr("DM_RPL_NoComeBack"), {FUnit.IP, Seconds(FOptions.ComeBackBoundMs)}));
  // Progress grows with elapsed time and is capped at 99: 30 s of a 60 s bound gives 50; max(1,
  // ...) keeps a zero bound from dividing by zero.
  Current().Progress = static_cast<int>(std::min<int64_t>(99, Elapsed() * 100 / std::max(1, FOptions.ComeBackBoundMs)));
  if (TClock::now() < FNextCheck) return;
  TDeviceIdentity id;
  id.Valid = true;
  id.DevIP = FUnit.IP;
  id.DevAddr = 65535;
  // A guard unit is asked as class "GL", every other unit type as "IPG".
  id.DevClass = FUnit.IPNodeType == ipntGL ? "GL" : "IPG";
  FTypeCheck = std::make_unique<TDeviceTypeCheck>(&FExchange);
  FTypeCheck->Start(id);
}

void TUnitReplacement::StartResRun(int work) {
  FPlanner = std::make_unique<TDownloadPlanner>(FProject);
  FResRun = std::make_unique<TResRun>(*FPlanner, FFiles, AllResourcesChain());
  // The run covers only this unit, so Rows().front() in TickTables is its row.
  FResRun->Start(static_cast<TResWorkType>(work), {&FUnit});
}

void TUnitReplacement::TickTables() {
  const bool busy = FResRun->Tick();
  const TResRunRow& row = FResRun->Rows().front();
  int sum = 0;
  for (int p : row.Progress) sum += p;
  // Progress is the average of the row's per-table percentages.
  Current().Progress = row.Progress.empty() ? 0 : sum / static_cast<int>(row.Progress.size());
  if (busy) return;
  if (row.Sync == svSynchronized) return End(TStepState::Done, row.Brief);
  std::string why = row.Brief;
  // A completed check that differs names the unsynchronized tables; a download, or a check that
  // failed, reports the row's brief.
  if (FResRun->Work() == rwtCheck && !row.Failed) why = TablesNotSynchronized(*FResRun, row);
  End(TStepState::Failed, why);
}

std::vector<TUnitReplacement::TValueJob> TUnitReplacement::ValueJobs() const {
  std::vector<TValueJob> jobs;
  std::vector<TIPNode*> units{&FUnit};
  // The targets from both calls to ApplyTargetsOf are joined, those for false first.
  std::vector<TApplyTarget> targets = ApplyTargetsOf(units, false);
  for (TApplyTarget& t : ApplyTargetsOf(units, true)) targets.push_back(std::move(t));
  std::map<std::pair<int, std::string>, std::unique_ptr<TDevicePage>> pages;  // one per kind and view
  // Properties are gathered before parameters, so all property jobs run first.
  for (const TParamType kind : {ptProperty, ptParameter}) {
    for (const TApplyTarget& t : targets) {
      const TDeviceValueStore* store = FProject.ValueStoreManager.GetByID(t.DeviceID);
      const TStoreValues* values = store ? (kind == ptProperty ? &store->PropertyValues : &store->ParamValues) : nullptr;
      // A target without stored values of this kind, or without a view, produces no job.
      if (!values || values->Count() == 0 || t.ViewID.empty()) continue;
      auto& page = pages[{kind, t.ViewID}];
      if (!page) {
        page = std::make_unique<TDevicePage>(kind);
        page->SetViewID(t.ViewID);
        // A page that failed to load stays in the map, so later targets with the same view reach
        // the HasView test instead of loading it again.
        if (!page->LoadContent()) continue;  // the row of this device then says why
      }
      if (!page->HasView()) continue;
      TValueJob job{kind, {ViewKeyOf(*page), {}}, t};
      for (const auto& v : *values) {
        TParamValueItem* item = page->Values().GetItemByID(v->ID);
        const TBaseParam* def = item ? item->FParamDefine : nullptr;
        // Values whose item is missing from the page, is read-only or names the unit itself are
        // left out.
        if (!def || def->FReadOnly || IsIdentityItem(*def)) continue;
        job.Source.Items.push_back({v->ID, item->DataTypeID(), v->Value, def->FPCLabel.CurrLangLabel()});
      }
      // A job carries one kind of value for one device; an empty job is dropped.
      if (!job.Source.Items.empty()) jobs.push_back(std::move(job));
    }
  }
  return jobs;
}

void TUnitReplacement::StartValueJob() {
  const TValueJob& j = FJobs[FJob];
  // Nothing is kept in the project: the values came from it.
  FApply = std::make_unique<TBulkParamApply>(FExchange, nullptr, j.Kind);
  FApply->Start(j.Source, {j.Target});
}

void TUnitReplacement::TickValues() {
  FApply->Tick();
  if (FApply->Running()) return;
  const TApplyRow& row = FApply->Rows().front();
  // The first device that fails fails the step, and the remaining jobs are not run.
  if (!row.Ok())
    return End(TStepState::Failed, std::to_string(row.Target.Addr) + ": " + TBulkParamApply::RowText(row));
  FValuesWritten += row.Done;
  // Progress counts finished jobs: after 2 of 4 jobs it is 50.
  Current().Progress = static_cast<int>((FJob + 1) * 100 / FJobs.size());
  if (++FJob < FJobs.size()) {
    StartValueJob();
    return;
  }
  size_t devices = 0;
  // Counts distinct devices, since one device may have both a property job and a parameter job.
  for (size_t i = 0; i < FJobs.size(); ++i) {
    bool seen = false;
    for (size_t k = 0; k < i; ++k) seen = seen || FJobs[k].Target.DeviceID == FJobs[i].Target.DeviceID;
    devices += !seen;
  }
  End(TStepState::Done, FillText(LangStr("DM_RPL_ValuesWritten"), {std::to_string(FValuesWritten), std::to_string(devices)}));
}

void TUnitReplacement::TickFirmware() {
  const bool busy = FFirm->Tick();
  const TFirmRow& row = FFirm->Rows().front();
  Current().Progress = row.Progress;
  // The step waits until no upgrade row is in progress, even after Tick reports idle.
  if (busy || FFirm->AnyInProgress()) return;
  End(row.Sync == svSynchronized ? TStepState::Done : TStepState::Failed, row.Brief);
}
