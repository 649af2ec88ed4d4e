/*
 * Applies one source to many targets as a per-row state machine driven by Tick. Start makes a
 * Waiting row and an empty job slot for each target. Begin loads or reuses the target's view,
 * encodes each fitting item and starts the device-type read. Step polls the exchange and moves the
 * job from Type to alternating Write and Read per item. End releases the handle, drops the job and
 * reports stored values. FRows and FJobs are kept in step by index, and FViews caches loaded views
 * by ID for one run. The free functions build sources and targets and decide which definition item
 * takes an item.
 */
#include "shell/BulkParamApply.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <map>
#include <thread>

#include "i18n/Lang.h"
#include "library/DevicePage.h"
#include "model/CodePage.h"
#include "model/ParamValueStore.h"
#include "model/IPNode.h"
#include "model/Utility.h"
#include "shell/ProjectTree.h"
#include "shell/ProjectTreeDevice.h"

namespace {
// The device type is read as property 2; 18 is the read length used when the view gives no data
// type for that property.
constexpr int kDeviceTypeProperty = 2;
constexpr int kDeviceTypeLength = 18;
constexpr int kMaxAttempts = 3;  // as the parameter page

bool Wanted(const std::vector<int32_t>& only, int32_t id) {
  // An empty filter wants every ID.
  return only.empty() || std::find(only.begin(), only.end(), id) != only.end();
}

// The text a value reads back as: the bytes it encodes to, decoded again.
std::string Decoded(TBaseParam* def, const std::string& bytes, const std::string& fallback) {
  TParamValueItem tmp;
  tmp.FParamDefine = def;
  tmp.FValueStr = fallback;
  // FValueStr starts as the fallback, which is what the result holds unless SetCommValueStr sets
  // it from the bytes.
  tmp.SetCommValueStr(bytes);
  return tmp.FValueStr;
}
}  // namespace

std::string ViewKeyOf(const TDevicePage& page) {
  // Name and model are joined with a newline. A page without a view gives an empty key, which
  // matches only another empty key.
  return page.HasView() ? page.View()->FViewName + "\n" + page.DeviceModel() : std::string();
}

TApplySource ApplySourceOf(const TDevicePage& page, const std::vector<int32_t>& only) {
  TApplySource s;
  s.ViewKey = ViewKeyOf(page);
  for (const auto& r : page.Rows()) {
    // Group rows and rows without a value carry nothing to apply.
    if (r->IsGroup || !r->Value || !Wanted(only, r->Item->FID)) continue;
    bool seen = false;
    // Only the first row for an item ID is kept; later rows with the same ID are ignored.
    for (const TApplyItem& i : s.Items) seen = seen || i.ID == r->Item->FID;
    if (!seen) s.Items.push_back({r->Item->FID, r->Value->DataTypeID(), r->Value->ValueStr(), r->Row->Caption});
  }
  return s;
}

TApplySource LoadApplySource(const std::string& fileName, const std::vector<int32_t>& only) {
  TDevicePage page(ptParameter);
  page.LoadParamFile(fileName);
  return ApplySourceOf(page, only);
}

TBaseParam* FittingItem(const TApplyItem& item, const TDevicePage& view, bool sameView) {
  TParamValueItem* v = view.Values().GetItemByID(item.ID);
  TBaseParam* def = v ? v->FParamDefine : nullptr;
  // def is non-null only when v was found, so v is read only in that case. Outside the same view,
  // the data type ID must match as well.
  if (!def || def->FReadOnly || !def->FDPType || (!sameView && v->DataTypeID() != item.DataTypeID)) return nullptr;
  return def;
}

std::vector<TApplyTarget> ApplyTargetsOf(const std::vector<TIPNode*>& units, bool stations,
                                         std::vector<std::string>* names) {
  std::vector<TApplyTarget> out;
  for (const TIPNode* u : units) {
    // The identity type follows the IP node type (GL or DS); the unit's own DevAddr is its target
    // address.
    const TDeviceIdentity unitID = GetDeviceIdentity(u->IPNodeType == ipntGL ? titIPNode_GL : titIPNode_DS, u, nullptr);
    if (!stations) {
      out.push_back({u->ID, u->ViewID, u->IP, unitID.DevAddr, u->NodeID});
      if (names) names->push_back(u->Name);
      continue;
    }
    // Stations come from the CS, DS and IM lists in that order, and each is reached through its
    // unit's IP and NodeID.
    const std::pair<TDeviceNodes*, TTreeItemType> lists[] = {
        {u->CSNodes(), titCS}, {u->DSNodes(), titDS}, {u->IMNodes(), titIM}};
    for (const auto& [list, kind] : lists) {
      if (!list) continue;
      for (const auto& s : *list) {
        const TDeviceIdentity id = GetDeviceIdentity(kind, u, s.get());
        // Stations without a valid identity are dropped along with their name, so `names` stays in
        // step with the result.
        if (!id.Valid) continue;
        out.push_back({s->ID, s->ViewID, u->IP, id.DevAddr, u->NodeID});
        if (names) names->push_back(s->Name);
      }
    }
  }
  return out;
}

// ---- one device's run ---------------------------------------------------------------------

struct TBulkParamApply::TJob {
  struct TWrite {
    TBaseParam* Def;
    std::string Bytes;  // what is written
    std::string Text;   // what it reads back as
  };
  // Type runs once per device; after it, Write and Read alternate for each entry of Writes.
  enum TPhase { Type, Write, Read } Phase = Type;
  std::shared_ptr<TDevicePage> View;
  std::string ExpectType;
  std::vector<TWrite> Writes;
  // Index is the position in Writes; a Handle of 0 means no exchange is pending.
  size_t Index = 0;
  int Handle = 0;
  // Consecutive error replies on the current exchange; reset on every success.
  int Attempts = 0;
  std::string Problem;  // first fault that does not end the row at once
  // Set once any value was stored, so End calls OnProjectChange for this row.
  bool Stored = false;
};

TBulkParamApply::TBulkParamApply(IParamExchange& exchange, TValueStoreManager* stores, TParamType kind)
    : FExchange(exchange), FStores(stores), FKind(kind) {}

TBulkParamApply::~TBulkParamApply() { Stop(); }

void TBulkParamApply::Start(TApplySource source, std::vector<TApplyTarget> targets) {
  // Rows of an earlier run are ended first, which releases their handles before the rows and jobs
  // are cleared.
  Stop();
  FSource = std::move(source);
  FRows.clear();
  FJobs.clear();
  FViews.clear();  // the library may have changed since the last run
  for (auto& t : targets) {
    TApplyRow r;
    r.Target = std::move(t);
    FRows.push_back(std::move(r));
    // One empty job slot per row keeps FJobs indexed like FRows.
    FJobs.push_back(nullptr);
  }
}

bool TBulkParamApply::Running() const {
  return std::any_of(FRows.begin(), FRows.end(), [](const TApplyRow& r) {
    return r.State == TApplyRowState::Waiting || r.State == TApplyRowState::Running;
  });
}

bool TBulkParamApply::AllVerified() const {
  return std::all_of(FRows.begin(), FRows.end(), [](const TApplyRow& r) { return r.Ok(); });
}

void TBulkParamApply::Tick() {
  int active = 0;
  // Only rows already running are counted; each row that begins adds itself below.
  for (const TApplyRow& r : FRows) active += r.State == TApplyRowState::Running;
  for (size_t i = 0; i < FRows.size(); ++i) {
    // max(1, …) lets one device run even when MaxParallel is 0 or negative. Active is not lowered
    // when a row ends within this tick, so a slot freed now is used on the next tick.
    const bool begin = FRows[i].State == TApplyRowState::Waiting && active < std::max(1, MaxParallel);
    if (!begin && FRows[i].State != TApplyRowState::Running) continue;
    // A view that cannot be read or a reply that cannot be decoded ends this row only.
    try {
      if (begin) {
        Begin(i);
        // Begin may end the row at once (no view, nothing fits), and then it takes no slot.
        active += FRows[i].State == TApplyRowState::Running;
      } else {
        Step(i);
      }
    } catch (const std::exception& e) {
      // End also releases the row's pending handle, so a throw leaves no exchange open.
      End(i, TApplyRowState::Failed, e.what());
    }
  }
}

void TBulkParamApply::RunToEnd(int boundMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  // Each round is one Tick and a 1 ms sleep; rows still going when the bound passes are ended as
  // Stopped by the Stop below.
  while (Running() && std::chrono::steady_clock::now() < until) {
    Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Stop();
}

void TBulkParamApply::Stop() {
  for (size_t i = 0; i < FRows.size(); ++i)
    if (FRows[i].State == TApplyRowState::Waiting || FRows[i].State == TApplyRowState::Running)
      End(i, TApplyRowState::Stopped, "");
}

void TBulkParamApply::RetryFailed() {
  for (TApplyRow& r : FRows) {
    // Verified rows keep their result; only Failed and Stopped rows go back to Waiting, and their
    // jobs were already dropped by End.
    if (r.State != TApplyRowState::Failed && r.State != TApplyRowState::Stopped) continue;
    r.State = TApplyRowState::Waiting;
    r.Done = r.Total = 0;
    // Begin fills Skipped again, so it is cleared here to avoid doubling it.
    r.Skipped.clear();
    r.Message.clear();
  }
}

std::string TBulkParamApply::RowText(const TApplyRow& row) {
  std::string text;
  switch (row.State) {
    case TApplyRowState::Verified: text = "OK"; break;
    case TApplyRowState::Stopped: text = row.Message.empty() ? LangStr("DM_TIP_BulkStopped") : row.Message; break;
    default: text = row.Message; break;
  }
  if (!row.Skipped.empty()) {
    text += text.empty() ? "" : "; ";
    text += LangStr("DM_TIP_BulkSkipped");
    // For example, message "X" and Skipped {5, 9} give "X; " + the skipped label + " 5,9".
    for (size_t i = 0; i < row.Skipped.size(); ++i) text += (i ? "," : " ") + std::to_string(row.Skipped[i]);
  }
  return text;
}

void TBulkParamApply::Begin(size_t i) {
  TApplyRow& row = FRows[i];
  row.State = TApplyRowState::Running;
  auto job = std::make_unique<TJob>();
  // One loaded view per view ID serves every device of that model.
  auto cached = FViews.find(row.Target.ViewID);
  if (cached == FViews.end()) {
    auto page = std::make_shared<TDevicePage>(FKind);
    page->SetViewID(row.Target.ViewID);
    // A failed load is cached as null, so later rows with the same view ID fail without loading it
    // again.
    if (!page->LoadContent()) page.reset();
    cached = FViews.emplace(row.Target.ViewID, std::move(page)).first;
  }
  job->View = cached->second;
  FJobs[i] = std::move(job);
  TJob& j = *FJobs[i];
  // End returns void, so `return End(...)` ends the row and leaves Begin.
  if (!j.View) return End(i, TApplyRowState::Failed, LangStr("DM_LABEL_NoAssignedDevType"));

  const bool sameView = ViewKeyOf(*j.View) == FSource.ViewKey;
  for (const TApplyItem& item : FSource.Items) {
    TBaseParam* def = FittingItem(item, *j.View, sameView);
    if (!def) {
      row.Skipped.push_back(item.ID);
      continue;
    }
    TParamValueItem tmp;
    tmp.FParamDefine = def;
    tmp.FValueStr = item.Value;
    std::string bytes;
    try {
      bytes = tmp.GetCommValueStr();
    } catch (const std::exception&) {
      // An encoding that throws is handled like one that gives no bytes.
      bytes.clear();
    }
    // Some types give no bytes for a value out of their range instead of failing.
    if (!bytes.empty() || def->FDPType->FDataLen == 0) {
      // Text is the value as it reads back after encoding, so a value the encoding rounds still
      // verifies against the device's reply.
      std::string text = Decoded(def, bytes, item.Value);
      j.Writes.push_back({def, std::move(bytes), std::move(text)});
    } else {
      // Only the first problem is kept. The other items are still written, and the row fails at
      // the end.
      if (j.Problem.empty())
        j.Problem = LangStr("DM_ERR_BulkEncode") + def->FPCLabel.CurrLangLabel() + " (" + item.Value + ")";
    }
  }
  // Total counts planned writes, leaving out skipped items and items that failed to encode.
  row.Total = static_cast<int>(j.Writes.size());
  if (j.Writes.empty()) {
    if (!j.Problem.empty()) return End(i, TApplyRowState::Failed, j.Problem);
    // No item fitted and none failed to encode, so the device's view holds none of the source's
    // items.
    return End(i, TApplyRowState::Failed, LangStr("DM_ERR_BulkOtherView"));
  }
  const TProperty* p2 = j.View->View()->Define().FProperties.GetItemByID(kDeviceTypeProperty);
  // The expected type comes from the view definition's property 2, trimmed after conversion;
  // without that property, an empty reply is expected.
  j.ExpectType = p2 ? Trim(UTF8ToAnsi(p2->FValue)) : std::string();
  j.Handle = FExchange.StartPropertyRead(row.Target.IP, row.Target.Addr, kDeviceTypeProperty,
                                         p2 && p2->FDPType ? p2->FDPType->FDataLen : kDeviceTypeLength, 0);
}

void TBulkParamApply::Step(size_t i) {
  TApplyRow& row = FRows[i];
  TJob& j = *FJobs[i];
  const TApplyTarget& t = row.Target;
  std::string data;
  TCmdReturnStatus st = crsSendError;
  // A zero handle is handled as a send error, so it counts as an attempt and the exchange is
  // started again.
  if (j.Handle) st = j.Phase == TJob::Write ? FExchange.CheckPropertyWrite(j.Handle) : FExchange.CheckPropertyRead(j.Handle, data);
  // The exchange has not finished; it is polled again on the next tick.
  if (st == crsNone) return;
  if (j.Handle) FExchange.Release(j.Handle);
  j.Handle = 0;
  TBaseParam* def = j.Phase == TJob::Type ? nullptr : j.Writes[j.Index].Def;
  const std::string caption = def ? def->FPCLabel.CurrLangLabel() : std::string();

  if (st == crsTimeout) {
    // A unit that does not answer one exchange will not answer the rest.
    return End(i, TApplyRowState::Failed,
               j.Phase == TJob::Type ? LangStr("DM_ERR_Down_ReadDevTypeTimeout")
                                     : LangStr("DM_ERR_Down_ParamTimeout") + caption);
  }
  if (st != crsExecSucc) {
    // Error replies other than a timeout are retried up to three times in a row by starting the
    // same exchange again below.
    if (++j.Attempts >= kMaxAttempts)
      return End(i, TApplyRowState::Failed,
                 j.Phase == TJob::Type ? LangStr("DM_ERR_Down_ReadDevTypeFail") : LangStr("DM_ERR_Down_ParamFail") + caption);
  } else {
    j.Attempts = 0;
    switch (j.Phase) {
      case TJob::Type:
        if (Trim(data) != j.ExpectType) return End(i, TApplyRowState::Failed, LangStr("DM_ERR_Down_InvalidDevType"));
        j.Phase = TJob::Write;
        break;
      case TJob::Write: j.Phase = TJob::Read; break;
      case TJob::Read: {
        const TJob::TWrite& w = j.Writes[j.Index];
        // The reply is decoded with an empty fallback and compared with the text expected from the
        // write.
        const std::string back = Decoded(w.Def, data, std::string());
        if (back == w.Text) {
          // Without a store manager, a value is verified but stored nowhere; with one, a missing
          // store is created for the device.
          TDeviceValueStore* store = FStores ? FStores->GetByID(t.DeviceID) : nullptr;
          if (FStores && !store) store = FStores->CreateNew(t.DeviceID);
          if (store) {
            (FKind == ptProperty ? store->PropertyValues : store->ParamValues).SetValueByID(w.Def->FID, w.Text);
            j.Stored = true;
          }
          ++row.Done;
        } else if (j.Problem.empty()) {
          j.Problem = LangStr("DM_ERR_BulkVerify") + caption + " (" + back + ")";
        }
        j.Phase = TJob::Write;
        if (++j.Index == j.Writes.size()) {
          // For example, three writes with one mismatch end as Failed with Done at 2.
          return j.Problem.empty() ? End(i, TApplyRowState::Verified, "") : End(i, TApplyRowState::Failed, j.Problem);
        }
        break;
      }
    }
  }
  // The next exchange, or the same one again after an error reply.
  if (j.Phase == TJob::Type) {
    j.Handle = FExchange.StartPropertyRead(t.IP, t.Addr, kDeviceTypeProperty, kDeviceTypeLength, 0);
  } else {
    const TJob::TWrite& w = j.Writes[j.Index];
    j.Handle = j.Phase == TJob::Write ? FExchange.StartPropertyWrite(t.IP, t.Addr, w.Def->FID, 0, w.Bytes)
                                      : FExchange.StartPropertyRead(t.IP, t.Addr, w.Def->FID, w.Def->FDPType->FDataLen, 0);
  }
}

void TBulkParamApply::End(size_t i, TApplyRowState state, const std::string& message) {
  TApplyRow& row = FRows[i];
  row.State = state;
  row.Message = message;
  // Rows ended while still Waiting have no job, so only the state and message change.
  if (TJob* j = FJobs[i].get()) {
    if (j->Handle) FExchange.Release(j->Handle);
    j->Handle = 0;
    const bool stored = j->Stored;
    j->View.reset();
    FJobs[i].reset();
    // The callback runs after the job is dropped, once for each row that stored anything.
    if (stored && OnProjectChange) OnProjectChange();
  }
}
