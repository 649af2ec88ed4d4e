/*
 * Runs a discovery window over a local dataset of devices reported by a search thread. Scan
 * empties the rows and starts the thread in search mode, and a 100 ms timer shows progress and
 * ends the wait after kScanMs. Modify Node ID starts the thread without a search, marks the
 * current row, and waits for a matching reply or for kNodeIDWaitMs. Thread reports are copied and
 * queued to the GUI thread, and they are dropped once the generation counter has moved on. Add and
 * Update write into the project and keep the IDs they touched, so the caller can report them.
 */
#include "ui/project/IPNodeDiscoveryForm.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "i18n/Messages.h"
#include "model/Project.h"
#include "model/Utility.h"
#include "net/NetRuntime.h"
#include "shell/Discovery.h"
#include "ui/project/IPNodeConfigFrameColumns.h"
#include "ui/project/NewNodeIDForm.h"
#include "ui/widgets/ActivityIndicator.h"
#include "ui/widgets/ButtonRow.h"
#include "ui/widgets/DataSetGrid.h"
#include "ui/widgets/QtText.h"
#include "shell/RunProgress.h"
#include "ui/widgets/StatusProgress.h"

namespace {
// Only field, caption key, kind and width are set, so no column gets a choice list except State.
// State has no caption and shows only an icon.
std::vector<TGridColumn> DiscoveryColumns() {
  auto col = [](const char* field, const char* key, TColumnKind kind, int width) {
    TGridColumn c;
    c.FieldName = field;
    c.CaptionKey = key;
    c.Kind = kind;
    c.Width = width;
    return c;
  };
  using K = TColumnKind;
  TGridColumn state = col("State", nullptr, K::ckState, 40);
  state.StateIconOnly = true;
  state.Choices = IPNodeStateChoices();
  return {col("Select", "DM_LABEL_Select", K::ckCheck, 60),
          col("Added", "DM_LABEL_Added", K::ckReadOnly, 60),
          col("NodeID", "DM_LABEL_NodeID", K::ckReadOnly, 60),
          col("IP", "DM_LABEL_IP", K::ckReadOnly, 110),
          col("NetMask", "DM_LABEL_NetMask", K::ckReadOnly, 110),
          col("Gateway", "DM_LABEL_Gateway", K::ckReadOnly, 110),
          col("MFgSN", "DM_LABEL_MfgSN", K::ckReadOnly, 110),
          col("DeviceType", "DM_LABEL_DevType", K::ckReadOnly, 130),
          col("MacAddr", "DM_LABEL_MacAddr", K::ckReadOnly, 110),
          col("CanChangeIP", "DM_LABEL_CanChangeIP", K::ckReadOnly, 90),
          state};
}

// A null field reads as false, so an untouched tick box counts as unticked.
bool RowBool(const TMyADODataSet& d, const char* name) {
  const TField& f = d.FieldByName(name);
  return !f.IsNull() && f.AsBoolean();
}
}  // namespace

TIPNodeDiscoveryForm::TIPNodeDiscoveryForm(TProject& project, TDiscoveryOptions options, QWidget* parent)
    : QDialog(parent), FProject(project), FOptions(std::move(options)), FGrid(new TDataSetGrid(this)),
      FIndicator(new TActivityIndicator(FGrid)) {
  // Every field except Select is read-only, so the user can only tick rows; the form's own writes
  // go through WriteStoredRow or internal edits.
  DeclareDiscoveryFields(FData);
  for (int i = 0; i < FData.FieldCount(); ++i)
    if (FData.Fields(i).FieldName() != "Select") FData.Fields(i).ReadOnly = true;
  FData.CreateDataSet();
  FGrid->SetDataSet(&FData, DiscoveryColumns());

  FBar = new TButtonRow(this);
  // Each button runs its command through RunUserCommand, as the timer and the thread reports do.
  auto add = [&](const char* key, void (TIPNodeDiscoveryForm::*cmd)()) {
    connect(FBar->AddButton(key), &QPushButton::clicked, this,
            [this, cmd] { RunUserCommand([this, cmd] { (this->*cmd)(); }); });
  };
  add("DM_Btn_Scan", &TIPNodeDiscoveryForm::Scan);
  add("DM_Btn_AddToConfig", &TIPNodeDiscoveryForm::AddToConfiguration);
  add("DM_Btn_UpdateNode", &TIPNodeDiscoveryForm::UpdateNodes);
  add("DM_Btn_ModifyNodeID", &TIPNodeDiscoveryForm::ModifyNodeID);
  FBar->addStretch(1);
  // Close only rejects; done() stops the timer and the thread.
  connect(FBar->AddButton("DM_Btn_Close"), &QPushButton::clicked, this, &QDialog::reject);

  auto* lay = new QVBoxLayout(this);
  lay->addLayout(FBar);
  lay->addWidget(FGrid, 1);
  resize(980, 480);

  // A 100 ms tick drives both the scan progress and the two timeouts.
  FTimer.setInterval(100);
  connect(&FTimer, &QTimer::timeout, this, [this] { RunUserCommand([this] { OnTick(); }); });
  ApplyLanguage();
}

// Grid signals are cut first, so no slot runs on a half-destroyed form. The timer and thread are
// then stopped, and the generation bump drops any queued report.
TIPNodeDiscoveryForm::~TIPNodeDiscoveryForm() {
  FGrid->Model()->disconnect(this);
  FGrid->disconnect(this);
  FGrid->Detach();  // FData goes before the child widgets
  FTimer.stop();
  CloseThread();
}

void TIPNodeDiscoveryForm::ApplyLanguage() {
  setWindowTitle(L("DM_LABEL_IPNodeDiscovery"));
  FBar->ApplyLanguage();
  FGrid->ApplyLanguage();
}

QPushButton* TIPNodeDiscoveryForm::Button(const char* captionKey) const { return FBar->Button(captionKey); }

// This override covers Close, accept and reject, so no wait or thread outlives the window.
void TIPNodeDiscoveryForm::done(int r) {
  FTimer.stop();
  CloseThread();
  FWait = TWait::None;
  QDialog::done(r);
}

void TIPNodeDiscoveryForm::SetActionsEnabled(bool on) {
  // Every button except Close is switched, so the user can always leave during a wait.
  FBar->SetAllEnabled(on, "DM_Btn_Close");
}

// Any old thread is closed first, so only one runs at a time. Each report keeps the generation it
// was created under, and the GUI side acts on it only if that still equals FGeneration.
bool TIPNodeDiscoveryForm::OpenThread(bool search) {
  CloseThread();
  auto t = std::make_unique<TIPNodeSearchThread>(FOptions);
  t->Search = search;
  const int gen = ++FGeneration;
  // Reports come on the search thread: hand copies to the GUI thread.
  t->OnNodeFound = [this, gen](const TNetIPNode* n) {
    // The report is copied by value before queuing, because the GUI thread handles it later.
    TNetIPNode copy = *n;
    QMetaObject::invokeMethod(this, [this, gen, copy] {
      if (gen == FGeneration) RunUserCommand([&] { OnFound(copy); });
    }, Qt::QueuedConnection);
  };
  t->OnIPSetupReply = [this, gen](TNetIPNode n) {
    QMetaObject::invokeMethod(this, [this, gen, n] {
      if (gen == FGeneration) RunUserCommand([&] { OnSetupReply(n); });
    }, Qt::QueuedConnection);
  };
  t->OnNodeIDReply = [this, gen](uint8_t result, TNetIPNode n) {
    QMetaObject::invokeMethod(this, [this, gen, result, n] {
      if (gen == FGeneration) RunUserCommand([&] { OnNodeIDReply(result, n); });
    }, Qt::QueuedConnection);
  };
  // On failure the new thread is destroyed, FThread stays empty, and callers return before
  // starting any wait.
  if (!t->Open()) return false;
  FThread = std::move(t);
  return true;
}

void TIPNodeDiscoveryForm::CloseThread() {
  // Raised even without a thread, so reports already queued from an earlier run are ignored.
  ++FGeneration;
  if (!FThread) return;
  FThread->Stop();
  FThread->Close();
  FThread.reset();
}

void TIPNodeDiscoveryForm::EndWait() {
  FTimer.stop();
  CloseThread();
  FIndicator->Stop();
  SetActionsEnabled(true);
  FWait = TWait::None;
  // An empty value clears the progress text shown during a scan.
  ShowRunProgress(this, {});
  emit Idle();
}

void TIPNodeDiscoveryForm::OnTick() {
  const uint32_t elapsed = GetTickSec(FStartTick);
  // Shows the current number of rows while a scan runs, refreshed on each tick.
  if (FWait == TWait::Scan) ShowRunProgress(this, RunProgressText(TRunKind::Discovery, {size_t(FData.GetRecordCount())}));
  if (FWait == TWait::Scan && elapsed >= static_cast<uint32_t>(kScanMs)) EndWait();
  if (FWait == TWait::NodeID && elapsed >= static_cast<uint32_t>(kNodeIDWaitMs)) {
    FPending.reset();  // the row stays offline
    EndWait();
  }
}

void TIPNodeDiscoveryForm::WriteRowAt(TBookmark row, const std::function<void(TMyADODataSet&)>& write) {
  // A state write never posts the row the user is editing.
  FData.WriteStoredRow(row, [&] { write(FData); });
}

// ---- Scan ------------------------------------------------------------------------------

void TIPNodeDiscoveryForm::Scan() {
  // Recreating the dataset empties it: rows, ticks and Added flags of the previous scan are lost.
  FTimer.stop();
  CloseThread();
  FPending.reset();
  {
    TDataSetGrid::TInternalEdit internal(*FGrid);
    FData.Close();
    FData.CreateDataSet();
  }
  // If the thread cannot open, nothing has started and the buttons stay enabled.
  if (!OpenThread(true)) return;
  FThread->Start();
  FIndicator->Start();
  SetActionsEnabled(false);
  FWait = TWait::Scan;
  FStartTick = GetTickCount32();
  FTimer.start();
}

void TIPNodeDiscoveryForm::OnFound(const TNetIPNode& n) {
  WriteLog("On IP Node Find");
  TDataSetGrid::TInternalEdit internal(*FGrid);
  // The user's current row is restored after appending, so arriving devices do not move the
  // cursor.
  TBookmark back = FData.GetBookmark();
  AddDiscoveryRow(FData, n, FProject);
  if (FData.BookmarkValid(back)) FData.GotoBookmark(back);
}

// ---- Add to configuration, Update Node ------------------------------------------------------

void TIPNodeDiscoveryForm::AddToConfiguration() {
  // A pending tick is posted first. If posting fails, nothing is added.
  if (!FGrid->PostPending()) return;
  TDataSetGrid::TInternalEdit internal(*FGrid);
  TBookmark back = FData.GetBookmark();
  for (FData.First(); !FData.Eof(); FData.Next()) {
    // Rows already marked Added are skipped, so pressing the button again does not add a device
    // twice.
    if (!RowBool(FData, "Select") || RowBool(FData, "Added")) continue;
    FAddedIDs.push_back(AddDiscoveredNode(FData, FProject).ID);
    FData.Edit();
    // 1 is Online in the state choices.
    FData.FieldByName("State").SetAsInteger(1);
    FData.FieldByName("Added").SetAsBoolean(true);
    FData.Post();
  }
  if (FData.BookmarkValid(back)) FData.GotoBookmark(back);
}

void TIPNodeDiscoveryForm::UpdateNodes() {
  if (!FGrid->PostPending()) return;  // the user's last tick counts
  // Reads each stored row in place: the current row stays where the user left it.
  for (TBookmark b : FData.Bookmarks())
    FData.WriteStoredRow(b, [&] {
      const TField& id = FData.FieldByName("NodeID");
      // Rows without a NodeID cannot be matched to a project node, so they are skipped.
      if (!RowBool(FData, "Select") || id.IsNull()) return;
      if (UpdateNodeFromDiscovery(FData, FProject))
        FUpdatedIDs.push_back(FProject.IPNodes.GetNodeByNodeID(id.AsInteger())->ID);
    });
}

// ---- Modify Node ID --------------------------------------------------------------------

void TIPNodeDiscoveryForm::ModifyNodeID() {
  // The change applies to the current row, so an empty list has nothing to act on.
  if (!FGrid->PostPending() || FData.IsEmpty()) return;
  TNewNodeIDForm ask(this);
  std::optional<int> newID;
  // When set, AskNewNodeID answers instead of the modal window; a nullopt means Cancel.
  if (AskNewNodeID)
    newID = AskNewNodeID(ask);
  else if (ask.exec() == QDialog::Accepted)
    newID = ask.NewNodeID();
  if (!newID) return;
  FTimer.stop();
  if (!OpenThread(false)) return;
  FIndicator->Start();
  FPendingRow = FData.GetBookmark();
  // 2 is Offline. The row keeps this state if no reply comes before the timeout.
  WriteRowAt(FPendingRow, [](TMyADODataSet& d) { d.FieldByName("State").SetAsInteger(2); });
  SetActionsEnabled(false);
  FThread->Start();
  FPending = DiscoveryRowDevice(FData);
  FWait = TWait::NodeID;
  FStartTick = GetTickCount32();
  FTimer.start();
  // The request goes out last, after FPending, the wait kind and the timer are set, so even a
  // quick reply finds them in place.
  FThread->ModifyNodeID(*FPending, static_cast<uint16_t>(*newID));
}

void TIPNodeDiscoveryForm::OnNodeIDReply(uint8_t result, const TNetIPNode& n) {
  if (!FPending) return;
  WriteLog(FPending->Serialno + " " + FPending->DevType + " set nodeid");
  WriteLog(n.Serialno + " " + n.DevType + " set nodeid return");
  // Replies from other devices are ignored; a match needs both the same serial number and the same
  // device type.
  if (n.Serialno != FPending->Serialno || n.DevType != FPending->DevType) return;
  WriteRowAt(FPendingRow, [&](TMyADODataSet& d) {
    // Result 0 gives Online (1) and any other result gives Unchecked (0). NodeID takes the reply's
    // value either way.
    d.FieldByName("State").SetAsInteger(result == 0 ? 1 : 0);
    d.FieldByName("NodeID").SetAsInteger(n.Nodeid);
  });
  FPending.reset();
  EndWait();
}

void TIPNodeDiscoveryForm::OnSetupReply(const TNetIPNode& n) {
  // Only acts while a node-ID change is pending. It marks the current row Online and moves the
  // cursor to the next row.
  if (!FPending || n.Serialno != FPending->Serialno || n.DevType != FPending->DevType) return;
  WriteRowAt(FData.GetBookmark(), [](TMyADODataSet& d) { d.FieldByName("State").SetAsInteger(1); });
  FPending.reset();
  FData.Next();
}
