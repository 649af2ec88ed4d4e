#pragma once
// The logic of a device's property page and parameter page, without widgets:
// the rows built from a device view, the values and their store in the
// project, the parameter file, and the Upload / Download All / Download
// Modified transfers driven by explicit ticks (a 50 ms timer in the desktop
// program) over the polled exchanges of IParamExchange.
//
// Each value knows where it came from (TValueOrigin): a library default is
// drawn as such, never counts as modified and is never stored; Download All
// asks before writing defaults. Rows and transfers: DevicePage.cpp; values,
// store and files: DevicePageValues.cpp.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/DeviceView.h"
#include "library/ParamExchange.h"
#include "library/ParamValue.h"
#include "library/ViewTypeEditors.h"

class TValueStoreManager;

// The same numbers for the upload and download states of both pages.
enum TTransferState {
  tsNone = 0,
  tsCheck = 1,
  tsCheckWait = 2,
  tsTransfer = 3,  // Upload / Download
  tsWait = 4,
  tsTimeout = 5,
  tsError = 6,
};

enum class TTransferOp { None, Upload, DownloadAll, DownloadModified };

// One grid row: a group's category row or an item's editor row.
struct TPageRow {
  bool IsGroup = false;
  TBaseGroup* Group = nullptr;        // category rows
  TBaseParam* Item = nullptr;         // editor rows
  TViewItem* Entry = nullptr;         // the view entry that made the row
  TBaseGroup* ParentGroup = nullptr;  // editor rows: the category above
  std::unique_ptr<TEditorRow> Row;
  std::unique_ptr<TPTBaseProperties> Editor;
  TParamValueItem* Value = nullptr;
  bool Editable = false;
};

class TDevicePage {
public:
  // ptProperty: the property page; ptParameter: the parameter page.
  explicit TDevicePage(TParamType kind);
  virtual ~TDevicePage();  // stores the values first when modified
  TDevicePage(const TDevicePage&) = delete;
  TDevicePage& operator=(const TDevicePage&) = delete;

  // ---- set by the host before loading ----
  std::string FDevIP;
  int FDevAddr = 0;
  std::string FDeviceID;                 // the device node whose values are stored
  TValueStoreManager* FStores = nullptr;  // the project's value stores
  IParamExchange* FExchange = nullptr;
  std::function<void()> OnProjectChange;
  // The permission hook: this system grants every permission.
  std::function<bool(const TPermission*)> CheckPermission;
  // Shows a transfer's final message (default: MsgBox).
  std::function<void(const std::string&)> OnMessage;
  // Asks before Download All writes `count` library defaults to the unit
  // (default: GetYN); false leaves the transfer unstarted.
  std::function<bool(int count)> ConfirmDefaults;
  void SetViewID(const std::string& viewID) { FViewID = viewID; }
  const std::string& ViewID() const { return FViewID; }

  TParamType Kind() const { return FKind; }
  bool IsPropertyPage() const { return FKind == ptProperty; }

  // LoadParams / LoadProperty: the view, its rows, then the stored values.
  void LoadPage();
  // False when the page has no view ("No Assigned Device Type").
  bool LoadContent();
  bool HasView() const { return FView != nullptr; }
  TDeviceView* View() const { return FView.get(); }
  const std::string& ViewFile() const { return FViewFile; }
  const std::string& ParamFileName() const { return FParamFileName; }
  std::string DeviceModel() const;  // the definition's DeviceName

  const std::vector<std::unique_ptr<TPageRow>>& Rows() const { return FRows; }
  TParamValueManager& Values() { return FParamValueManager; }
  const TParamValueManager& Values() const { return FParamValueManager; }
  void ApplyRowLanguage();

  void LoadFromStore();
  void SaveToStore();
  void ParamChange(int32_t id, const std::string& oldValue, const std::string& newValue);
  void CommitEdits();  // RefreshValue on every editor
  // Items Download All would write whose value is still the library default.
  int DefaultsToWrite() const;
  bool Modified() const { return FModified; }
  bool IsNew() const { return FIsNew; }

  // ---- transfers ----
  void StartUpload();
  void StartDownloadAll();
  void StartDownloadModified();
  void Tick();  // one timer step
  void Stop();  // the Stop button: no message
  bool Running() const { return FOp != TTransferOp::None; }
  TTransferOp Operation() const { return FOp; }
  TTransferState State() const { return FState; }
  int TransferIndex() const { return FIndex; }
  int ProgressPosition() const { return FProgressPos; }
  int ProgressMax() const { return FProgressMax; }
  const std::string& ErrorStr() const { return FErrorStr; }
  const std::string& LastMessage() const { return FLastMessage; }

  // ---- parameter files ----
  void SaveParamFile(const std::string& fileName);
  // EAbort ("Invalid version!") without "PVFVer"; EFileError / EConvertError
  // for a file that cannot be read; the page is unchanged then.
  void LoadParamFile(const std::string& fileName);
  void SaveParams() { SaveParamFile(FParamFileName); }   // property page
  void LoadParams() { LoadParamFile(FParamFileName); }

protected:
  TBaseObjs<TViewItem>& Entries() const;
  TBaseParam* ItemOf(const TViewItem& entry) const;
  bool Granted(const TPermission* p) const;
  void BuildRows();
  void ClearRows();
  void Start(TTransferOp op);
  void Step();
  void StepCheck();
  void StepCheckWait();
  void StepTransfer();
  void StepWait();
  void StartCurrentRequest();
  void Finish();
  void Fail(TTransferState state, const std::string& text);
  void Report(const std::string& text);
  void ReleaseCmd();
  std::string ItemCaption(const TBaseParam* item) const;
  std::string Msg(const char* upKey, const char* downKey) const;
  std::string ItemMsg(bool timeout) const;
  bool Upload() const { return FOp == TTransferOp::Upload; }
  bool WillWrite(const TBaseParam* item, TParamValueItem* value) const;
  bool ConfirmWriteDefaults(int count) const;

  TParamType FKind;
  std::unique_ptr<TDeviceView> FView;
  std::string FViewFile;
  TParamValueManager FParamValueManager;
  std::vector<std::unique_ptr<TPageRow>> FRows;
  bool FIsNew = true;
  bool FModified = false;
  TTransferOp FOp = TTransferOp::None;
  TTransferState FState = tsNone;
  int FIndex = 0;
  bool FInProc = false;
  std::string FErrorStr;
  std::string FLastMessage;
  int FErrorCount = 0;
  int FCmdObj = 0;
  bool FCmdStarted = false;  // a request was attempted for the current step
  int FProgressPos = 0, FProgressMax = 0;
  bool FWroteAny = false;
  TBaseParam* FCurItem = nullptr;
  std::string FCurData;  // the bytes of the current write
  std::string FViewID;
  std::string FParamFileName;
};

// The view for a device: none when no library entry has its device type and
// class, the only one without asking, else `choose` picks one of the entries
// (empty text when the user cancels).
std::string SelView(const std::string& deviceType, const std::string& deviceClass,
                    const std::function<std::string(const std::vector<class TViewFile*>&)>& choose);
