/*
 * Shows one page of a device's properties or parameters and moves their values between the page
 * and the unit. BuildRows turns the view's entries into editor rows under the definition's groups,
 * each row holding a value item. A transfer is a state machine that Start only arms and Tick
 * advances one step at a time. tsCheck reads property 2 and compares it with the expected device
 * type, tsTransfer picks the next entry, tsWait polls that single request, and tsError or
 * tsTimeout stop the machine and report. The request handle in FCmdObj is released before a new
 * request starts and whenever a step ends.
 */
#include "library/DevicePage.h"

#include <exception>

#include "i18n/Lang.h"
#include "i18n/Messages.h"
#include "library/LibRuntime.h"
#include "library/ValueCodec.h"
#include "library/ViewManager.h"
#include "library/XmlAttr.h"
#include "model/CodePage.h"
#include "model/Errors.h"
#include "model/ParamValueStore.h"
#include "model/Utility.h"

namespace {
constexpr int kDeviceTypeProperty = 2;
constexpr int kDeviceTypeLength = 18;  // property 2 is read as 18 elements
constexpr int kMaxAttempts = 3;
}  // namespace

TDevicePage::TDevicePage(TParamType kind) : FKind(kind) {}

TDevicePage::~TDevicePage() {
  // Any pending request is released before the values are saved. Save errors are swallowed so that
  // the destructor cannot throw.
  ReleaseCmd();
  if (FModified) {
    try {
      SaveToStore();
    } catch (...) {
    }
  }
  ClearRows();
}

TBaseObjs<TViewItem>& TDevicePage::Entries() const {
  // The page kind selects which of the view's two entry lists it works on.
  return IsPropertyPage() ? FView->FPropertyViews : FView->FParameterViews;
}

TBaseParam* TDevicePage::ItemOf(const TViewItem& entry) const {
  // An entry finds its item through FViewObjID; the result is null when the definition has no item
  // with that ID.
  TDeviceDefine& def = FView->Define();
  if (IsPropertyPage()) return def.FProperties.GetItemByID(entry.FViewObjID);
  return def.FParameters.GetItemByID(entry.FViewObjID);
}

// Without a CheckPermission callback every permission is granted, including a null one.
bool TDevicePage::Granted(const TPermission* p) const { return !CheckPermission || CheckPermission(p); }

std::string TDevicePage::DeviceModel() const { return FView ? FView->Define().FDeviceName : std::string(); }

std::string TDevicePage::ItemCaption(const TBaseParam* item) const {
  return item ? item->FPCLabel.CurrLangLabel() : std::string();
}

// ---- loading -------------------------------------------------------------------------

void TDevicePage::LoadPage() {
  // Stored values are loaded only when a view was found and loaded.
  if (LoadContent()) LoadFromStore();
}

bool TDevicePage::LoadContent() {
  // With no view ID, or an ID the library lacks, the method returns false and leaves the rows and
  // the view untouched.
  TViewFile* entry = FViewID.empty() ? nullptr : ViewLib().GetViewByID(FViewID);
  if (!entry) return false;
  FViewFile = entry->FLibPath + entry->FFileName;
  // Property pages store their values per device, so device ID "A1" gives "PropertyA1.dat";
  // parameter pages keep the FParamFileName they already had.
  if (IsPropertyPage()) FParamFileName = "Property" + FDeviceID + ".dat";
  // The rows are cleared before the view is replaced because they point into the old view's
  // definition.
  ClearRows();
  FView = std::make_unique<TDeviceView>();
  FView->FLibPath = entry->FLibPath;
  // A view file that cannot be read leaves an empty view and an empty page.
  FView->LoadFromFile(entry->FFileName);
  BuildRows();
  // Values start at their defaults, and FModified is cleared so that loading alone does not count
  // as a change.
  FParamValueManager.ResetToDefaultValue();
  FModified = false;
  return true;
}

void TDevicePage::ClearRows() {
  FRows.clear();
  FParamValueManager.Clear();
}

// For each group in definition order, adds a header row and then one row per entry whose item is
// in that group, in entry order. Items with group -1 or an unknown group get no row, nor does a
// group that no entry reaches. An item listed by two entries gets two rows and two value items.
void TDevicePage::BuildRows() {
  TDeviceDefine& def = FView->Define();
  const TBaseObjs<TViewItem>& entries = Entries();
  auto buildGroup = [&](TBaseGroup& group) {
    const bool groupGranted = Granted(group.FPermission);
    bool reached = false;
    for (const auto& e : entries) {
      TBaseParam* item = ItemOf(*e);
      if (item && item->FGroupID == group.FID) {
        reached = true;
        break;
      }
    }
    if (!reached) return;
    auto g = std::make_unique<TPageRow>();
    g->IsGroup = true;
    g->Group = &group;
    g->Row = std::make_unique<TEditorRow>();
    g->Row->Caption = group.FPCLabel.CurrLangLabel();
    g->Row->ReadOnly = true;
    FRows.push_back(std::move(g));
    for (const auto& e : entries) {
      TBaseParam* item = ItemOf(*e);
      if (!item || item->FGroupID != group.FID) continue;
      std::unique_ptr<TPTBaseProperties> editor;
      bool editable = false;
      // A read-only item, or one whose group or own permission is not granted, gets a label
      // editor; it still gets a value item but is not editable.
      if (item->FReadOnly || !groupGranted || !Granted(item->FPermission)) {
        editor = std::make_unique<TPTLabelProperties>();
      } else {
        const TEditorKindFactory* kind =
            item->FViewType ? GetViewTypeCtrlProperties(item->FViewType->FName) : nullptr;
        if (!kind) continue;  // no editor kind: no row, no value
        editor = (*kind)();
        editable = true;
      }
      auto r = std::make_unique<TPageRow>();
      r->Item = item;
      r->Entry = e.get();
      r->ParentGroup = &group;
      r->Editable = editable;
      r->Row = std::make_unique<TEditorRow>();
      r->Row->Caption = item->FPCLabel.CurrLangLabel();
      r->Row->ReadOnly = !editable;
      // The value item is linked to its editor and filled with its default before the editor's own
      // setup.
      r->Value = FParamValueManager.AddItem(item);
      r->Value->FControl = editor.get();
      r->Value->LoadDefault();
      editor->Param = item;
      editor->Row = r->Row.get();
      editor->OnValueChange = [this](int32_t id, const std::string& o, const std::string& n) {
        ParamChange(id, o, n);
      };
      // Editable editors on a property page post their changes at once.
      if (IsPropertyPage() && editable) editor->PostImmediately = true;
      r->Editor = std::move(editor);
      TPTBaseProperties* raw = r->Editor.get();
      TParamValueItem* value = r->Value;
      FRows.push_back(std::move(r));
      // The raw pointers were taken before the row was moved into FRows. The row is initialised
      // only after it is stored, and its value is marked as coming from the defaults, not the
      // device.
      raw->SetInitParam(true);
      value->SetOrigin(TValueOrigin::Default);
    }
  };
  if (IsPropertyPage()) {
    for (const auto& g : def.FPropertyGroups) buildGroup(*g);
  } else {
    for (const auto& g : def.FParamGroups) buildGroup(*g);
  }
}

void TDevicePage::ApplyRowLanguage() {
  for (const auto& r : FRows) {
    // Recaptions every row in the current language without rebuilding the rows.
    if (r->IsGroup) r->Row->Caption = r->Group->FPCLabel.CurrLangLabel();
    else r->Row->Caption = r->Item->FPCLabel.CurrLangLabel();
  }
}

// ---- transfers ----------------------------------------------------------------------------

std::string TDevicePage::Msg(const char* upKey, const char* downKey) const {
  return LangStr(Upload() ? upKey : downKey);
}

std::string TDevicePage::ItemMsg(bool timeout) const {
  // The key is chosen by page kind, direction and timeout. The current item's caption is appended,
  // which is empty while the device type is being checked because FCurItem is null then.
  const char* key;
  if (IsPropertyPage())
    key = Upload() ? (timeout ? "DM_ERR_UP_PropTimeout" : "DM_ERR_UP_PropFail")
                   : (timeout ? "DM_ERR_Down_PropTimeout" : "DM_ERR_Down_PropFail");
  else
    key = Upload() ? (timeout ? "DM_ERR_UP_ParamTimeout" : "DM_ERR_UP_ParamFail")
                   : (timeout ? "DM_ERR_Down_ParamTimeout" : "DM_ERR_Down_ParamFail");
  return LangStr(key) + ItemCaption(FCurItem);
}

bool TDevicePage::WillWrite(const TBaseParam* item, TParamValueItem* value) const {
  if (!item || item->FReadOnly || !Granted(item->FPermission) || !value) return false;
  // DownloadModified writes only values marked modified; DownloadAll writes every value the page
  // may write.
  return FOp != TTransferOp::DownloadModified || value->FModified;
}

void TDevicePage::StartUpload() { Start(TTransferOp::Upload); }
void TDevicePage::StartDownloadAll() { Start(TTransferOp::DownloadAll); }
void TDevicePage::StartDownloadModified() { Start(TTransferOp::DownloadModified); }

void TDevicePage::Start(TTransferOp op) {
  // A call is ignored while a transfer runs or when the page has no view or exchange.
  if (Running() || !FView || !FExchange) return;
  // Downloads commit pending edits first, so the values written include those still being edited.
  if (op != TTransferOp::Upload) CommitEdits();
  if (op == TTransferOp::DownloadAll) {
    // Library defaults are not the unit's values: writing them needs a yes.
    const int defaults = DefaultsToWrite();
    if (defaults > 0 && !ConfirmWriteDefaults(defaults)) return;
  }
  FOp = op;
  // The progress maximum counts every entry for an upload, even ones skipped later, every writable
  // entry for DownloadAll, and the modified value items for DownloadModified; FProgressPos
  // advances only on success.
  int max = 0;
  if (op == TTransferOp::Upload) {
    max = Entries().Count();
    if (!IsPropertyPage() && OnProjectChange) OnProjectChange();
  } else if (op == TTransferOp::DownloadAll) {
    for (const auto& e : Entries()) {
      TBaseParam* item = ItemOf(*e);
      if (item && !item->FReadOnly && Granted(item->FPermission)) ++max;
    }
  } else {
    for (int i = 0; i < FParamValueManager.ItemCount(); ++i)
      if (FParamValueManager.GetItems(i)->FModified) ++max;
  }
  FProgressMax = max;
  FProgressPos = 0;
  FIndex = 0;
  FErrorCount = 0;
  FErrorStr.clear();
  FWroteAny = false;
  // Nothing is sent yet; the first request goes out on the next Tick.
  FState = tsCheck;
}

void TDevicePage::Tick() {
  // FInProc makes a Tick that arrives while a step is still running return at once.
  if (FInProc || FState == tsNone) return;
  FInProc = true;
  try {
    Step();
  } catch (const EAbort&) {
    // EAbort is passed on with the guard cleared and the transfer state left as it was.
    FInProc = false;
    throw;
  } catch (const std::exception& e) {
    // A value that cannot be encoded or a reply that cannot be decoded ends the
    // transfer with a message instead of retrying the same step for ever.
    ReleaseCmd();
    Fail(tsError, ItemMsg(false) + " (" + e.what() + ")");
  }
  FInProc = false;
}

void TDevicePage::Step() {
  switch (FState) {
    case tsCheck: StepCheck(); break;
    case tsCheckWait: StepCheckWait(); break;
    case tsTransfer: StepTransfer(); break;
    case tsWait: StepWait(); break;
    case tsTimeout:
    case tsError: {
      const std::string text = FErrorStr;
      // The machine is stopped before the report, so the page is idle when the message is shown.
      Stop();
      Report(text);
      break;
    }
    default: break;
  }
}

void TDevicePage::ReleaseCmd() {
  // The handle is released only when it is nonzero and an exchange exists, but it is always
  // zeroed.
  if (FCmdObj && FExchange) FExchange->Release(FCmdObj);
  FCmdObj = 0;
}

void TDevicePage::Fail(TTransferState state, const std::string& text) {
  FErrorStr = text;
  FState = state;
}

void TDevicePage::Report(const std::string& text) {
  FLastMessage = text;
  if (OnMessage) OnMessage(text);
  else MsgBox(text);
}

void TDevicePage::StepCheck() {
  FErrorCount = 0;
  // Attempts are reset and the current item cleared, so messages from this check carry no item
  // caption.
  FCurItem = nullptr;
  StartCurrentRequest();
  FState = tsCheckWait;
}

void TDevicePage::StartCurrentRequest() {
  ReleaseCmd();
  // The request follows the state: a read of the device type during the check, then either a read
  // of the current item for an upload or a write of FCurData.
  if (FState == tsCheck || FState == tsCheckWait) {
    const TProperty* p2 = FView->Define().FProperties.GetItemByID(kDeviceTypeProperty);
    // The read length comes from property 2's data type when the definition gives one, else 18.
    const int len = p2 && p2->FDPType ? p2->FDPType->FDataLen : kDeviceTypeLength;
    FCmdObj = FExchange->StartPropertyRead(FDevIP, FDevAddr, kDeviceTypeProperty, len, 0);
  } else if (Upload()) {
    const int len = FCurItem->FDPType ? FCurItem->FDPType->FDataLen : 0;
    FCmdObj = FExchange->StartPropertyRead(FDevIP, FDevAddr, FCurItem->FID, len, 0);
  } else {
    // FCurData was encoded by StepTransfer just before this request.
    FCmdObj = FExchange->StartPropertyWrite(FDevIP, FDevAddr, FCurItem->FID, 0, FCurData);
  }
}

void TDevicePage::StepCheckWait() {
  std::string data;
  // A request that could not be sent counts as a send error.
  const TCmdReturnStatus st = FCmdObj ? FExchange->CheckPropertyRead(FCmdObj, data) : crsSendError;
  // crsNone means the request is still pending; it is polled again on the next Tick.
  if (st == crsNone) return;
  ReleaseCmd();
  switch (st) {
    case crsExecSucc: {
      const TProperty* p2 = FView->Define().FProperties.GetItemByID(kDeviceTypeProperty);
      // Devices pad their type to the length asked for (zero bytes or blanks),
      // which an XML attribute cannot hold: compare the text without them.
      if (p2 && Trim(data) == Trim(UTF8ToAnsi(p2->FValue))) {
        FErrorCount = 0;
        FState = tsTransfer;
      } else {
        Fail(tsError, Msg("DM_ERR_UP_InvalidDevType", "DM_ERR_Down_InvalidDevType"));
      }
      break;
    }
    case crsTimeout:
      // A timeout fails at once, with no retry.
      Fail(tsTimeout, Msg("DM_ERR_UP_ReadDevTypeTimeout", "DM_ERR_Down_ReadDevTypeTimeout"));
      break;
    default:
      // Other failures resend the request: the first two retry, and the third ends the transfer.
      if (++FErrorCount >= kMaxAttempts) Fail(tsError, Msg("DM_ERR_UP_ReadDevTypeFail", "DM_ERR_Down_ReadDevTypeFail"));
      else StartCurrentRequest();
      break;
  }
}

// Starts at most one request per call, skipping from FIndex any entry that cannot be transferred.
// An upload skips entries without an item or data type, and a download skips those WillWrite
// refuses. When no entry is left the transfer finishes.
void TDevicePage::StepTransfer() {
  const TBaseObjs<TViewItem>& entries = Entries();
  while (FIndex < entries.Count()) {
    TBaseParam* item = ItemOf(*entries.Items(FIndex));
    if (Upload()) {
      // Entries without a definition item or a data type cannot be read.
      if (item && item->FDPType) {
        FCurItem = item;
        FErrorCount = 0;
        StartCurrentRequest();
        FState = tsWait;
        return;
      }
    } else {
      TParamValueItem* value = item ? FParamValueManager.GetItemByID(item->FID) : nullptr;
      if (WillWrite(item, value)) {
        FCurItem = item;
        FErrorCount = 0;
        // An encoding error thrown here reaches Tick, which ends the transfer with the item's
        // message.
        FCurData = value->GetCommValueStr();
        StartCurrentRequest();
        FState = tsWait;
        return;
      }
    }
    ++FIndex;
  }
  Finish();
}

void TDevicePage::StepWait() {
  std::string data;
  TCmdReturnStatus st;
  if (!FCmdObj) st = crsSendError;
  else if (Upload()) st = FExchange->CheckPropertyRead(FCmdObj, data);
  else st = FExchange->CheckPropertyWrite(FCmdObj);
  if (st == crsNone) return;
  ReleaseCmd();
  switch (st) {
    case crsExecSucc: {
      if (Upload()) {
        // On a property page an empty reply leaves the values as they were; parameter pages accept
        // it.
        if (!IsPropertyPage() || !data.empty()) {
          // Every row of the item shows the value read.
          for (int i = 0; i < FParamValueManager.ItemCount(); ++i) {
            TParamValueItem* it = FParamValueManager.GetItems(i);
            if (it->FParamDefine != FCurItem) continue;
            it->SetCommValueStr(data);
            it->SetOrigin(TValueOrigin::Device);
            it->FModified = false;
          }
        }
      } else {
        // FWroteAny lets Finish know that at least one write succeeded.
        FWroteAny = true;
        for (int i = 0; i < FParamValueManager.ItemCount(); ++i) {
          TParamValueItem* it = FParamValueManager.GetItems(i);
          if (it->FParamDefine == FCurItem) it->MarkWritten();
        }
      }
      ++FIndex;
      ++FProgressPos;
      // The remaining entries are scanned by tsTransfer on the next Tick.
      if (FIndex < Entries().Count()) FState = tsTransfer;
      else Finish();
      break;
    }
    case crsTimeout:
      Fail(tsTimeout, ItemMsg(true));
      break;
    default:
      if (++FErrorCount >= kMaxAttempts) Fail(tsError, ItemMsg(false));
      else StartCurrentRequest();
      break;
  }
}

void TDevicePage::Finish() {
  // Both flags are read before Stop resets FOp. An upload marks the page modified, and a property
  // page saves at once; a download saves a property page only when something was written.
  const bool upload = Upload();
  const bool wrote = FWroteAny;
  Stop();
  if (upload) {
    FModified = true;
    if (IsPropertyPage()) SaveToStore();
    Report(LangStr("DM_TIP_Up_Succ"));
  } else {
    if (IsPropertyPage() && wrote) SaveToStore();
    Report(LangStr("DM_TIP_Down_Succ"));
  }
}

void TDevicePage::Stop() {
  // FErrorStr, FErrorCount and the progress counters are left as they are.
  ReleaseCmd();
  FOp = TTransferOp::None;
  FState = tsNone;
  FIndex = 0;
  FCurItem = nullptr;
}

std::string SelView(const std::string& deviceType, const std::string& deviceClass,
                    const std::function<std::string(const std::vector<TViewFile*>&)>& choose) {
  // A single matching view is returned without asking; several go to choose, and the result is
  // empty when there is none or no chooser.
  std::vector<TViewFile*> list = ViewLib().GetViewsFor(deviceType, deviceClass);
  if (list.empty()) return {};
  if (list.size() == 1) return list[0]->FViewID;
  return choose ? choose(list) : std::string();
}
