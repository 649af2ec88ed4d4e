/*
 * Shows IP nodes in an editable grid with a row of buttons. In project mode it lists all nodes and
 * offers batch IP, discovery, update IP and select all. In building mode it shows one building's
 * nodes with add, edit, delete and check online. Rows are loaded from and committed to the project
 * through helper functions, and each commit or deletion is reported through OnNotify. Two timers
 * drive the long runs: check online ticks every 100 ms and update IP every 500 ms, while search
 * thread replies are queued onto the GUI thread. The frame is the runs' host, giving nodes by
 * index and writing states back to rows by ID or node ID.
 */
#include "ui/project/IPNodeConfigFrame.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "i18n/Messages.h"
#include "model/Project.h"
#include "model/Utility.h"
#include "net/DeviceTransceiver.h"
#include "net/NetRuntime.h"
#include "shell/BatchIP.h"
#include "shell/ProjectDefaults.h"
#include "ui/project/BatchIPAssignForm.h"
#include "ui/project/ContentFrame.h"
#include "ui/project/IPNodeConfigFrameColumns.h"
#include "ui/project/IPNodeDiscoveryForm.h"
#include "ui/project/ProjectContentFrame.h"
#include "ui/widgets/ActivityIndicator.h"
#include "ui/widgets/ButtonRow.h"
#include "ui/widgets/DataSetGrid.h"
#include "ui/widgets/QtText.h"
#include "shell/RunProgress.h"
#include "ui/widgets/StatusProgress.h"

namespace {
const char* const kProjectButtons[] = {"DM_Btn_Add",         "DM_Btn_Edit",      "DM_Btn_Delete",
                                       "DM_Btn_BatchIPConfiguration", "DM_Btn_CheckOnline", "DM_Btn_Discovery",
                                       "DM_Btn_UpdateIP",    "DM_Btn_SelAll",    "DM_Btn_UnSelAll"};
const char* const kBuildingButtons[] = {"DM_Btn_Add", "DM_Btn_Edit", "DM_Btn_Delete", "DM_Btn_CheckOnline"};

// A row is pending when the active set is in edit or insert state.
bool IsPending(const TMyADODataSet& ds) {
  return ds.Active() && (ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert);
}
}  // namespace

TIPNodeConfigFrame::TIPNodeConfigFrame(QWidget* parent)
    : TContentPage(parent), FGrid(new TDataSetGrid(this)), FIndicator(new TActivityIndicator(FGrid)) {
  DeclareIPNodeFields(FData);
  FData.OnNewRecord = [this](TMyADODataSet& d) {
    // Every new row gets a fresh GUID as its key and starts unchecked; in building mode it also
    // gets that building.
    d.FieldByName("ID").SetAsString(GetGUIDStr());
    d.FieldByName("State").SetAsInteger(irsUnchecked);
    if (FMode.Building) d.FieldByName("Building").SetAsString(FMode.BuildingID);
    // Add proposes the next free node ID and host of the project's subnet.
    if (FProposeNew && FProject) {
      // FProposeNew is set only inside AddRow, so rows appended any other way get no proposal.
      ProposeIPNodeRow(d, *FProject, ipntNone);
      FIDProposal.Proposed();
    }
  };
  FData.CreateDataSet();
  FGrid->OnValidate = [this](TMyADODataSet& d, bool) {
    if (!FProject) return;
    std::string field;
    // An empty message means the row is accepted; otherwise field names the refused column.
    std::string msg = CheckIPNodeRow(d, *FProject, FMode, &field);
    if (msg.empty()) return;
    // The refused cell becomes the current one once the box is gone.
    QTimer::singleShot(0, FGrid, [grid = FGrid, field] {
      // A negative column (unknown field) or no current index leaves the selection unmoved.
      int col = grid->ColumnOf(field);
      QModelIndex cur = grid->currentIndex();
      if (col >= 0 && cur.isValid()) grid->setCurrentIndex(cur.sibling(cur.row(), col));
    });
    ErrorMsg(IPNodeRowRefusal(d, field, msg));
  };
  FGrid->OnCommit = [this](TMyADODataSet& d, bool inserting) {
    if (!FProject) return;
    // A null result means nothing reached the model, so nothing is reported; otherwise the
    // inserting flag chooses add or update.
    if (TIPNode* n = CommitIPNodeRow(d, *FProject, inserting, FMode))
      if (OnNotify) OnNotify(inserting ? dnnetAdd : dnnetUpdate, *n, {});
  };
  // Edit and Delete depend on whether rows exist, so any change in rows or in the current row
  // rechecks the buttons.
  connect(FGrid, &TDataSetGrid::CurrentRowChanged, this, [this] { UpdateButtons(); });
  connect(FGrid->Model(), &QAbstractItemModel::rowsInserted, this, [this] { UpdateButtons(); });
  connect(FGrid->Model(), &QAbstractItemModel::rowsRemoved, this, [this] { UpdateButtons(); });
  connect(FGrid->Model(), &QAbstractItemModel::modelReset, this, [this] { UpdateButtons(); });

  FOnlineTimer.setInterval(100);
  FUpdateTimer.setInterval(500);
  connect(&FOnlineTimer, &QTimer::timeout, this, [this] {
    RunUserCommand([this] {
      // A missing run or a Tick that returns false ends the check; otherwise progress shows the
      // current index out of the node count.
      if (!FCheckRun || !FCheckRun->Tick()) return FinishCheckOnline();
      ShowRunProgress(this, RunProgressText(TRunKind::Check, {size_t(FCheckRun->FCurrindex), size_t(NodeCount())}));
    });
  });
  connect(&FUpdateTimer, &QTimer::timeout, this, [this] {
    RunUserCommand([this] {
      if (!FUpdateRun || !FUpdateRun->Tick(GetTickCount32())) FinishUpdateIP();
    });
  });
  // An empty building ID starts the frame in project mode.
  SetBuilding({});
}

TIPNodeConfigFrame::~TIPNodeConfigFrame() {
  // Signals are cut first so that teardown cannot reach UpdateButtons on a half-destroyed frame.
  FGrid->Model()->disconnect(this);
  FGrid->disconnect(this);
  FGrid->Detach();  // FData goes before the child widgets
  // Timers stop before the runs are freed, so no tick reaches a run that is gone; the checker was
  // built on the transceiver and is freed first.
  FOnlineTimer.stop();
  FUpdateTimer.stop();
  FUpdateRun.reset();
  FSearch.reset();  // stops the thread and closes its sockets
  FCheckRun.reset();
  FChecker.reset();
  FOnlineTrans.reset();
}

void TIPNodeConfigFrame::SetBuilding(const std::string& buildingID) {
  // A non-empty ID selects building mode; the column set follows the mode.
  FMode.Building = !buildingID.empty();
  FMode.BuildingID = buildingID;
  FGrid->SetDataSet(&FData, IPNodeColumns(FMode.Building));

  // The row is built again for the mode: its layout goes with the frame's, its buttons by hand.
  if (FBar) FBar->DeleteAll();
  // A widget takes a new layout only once the old one is deleted.
  delete layout();
  auto* bar = FBar = new TButtonRow(this);
  auto add = [&](const char* key, auto cmd) {
    // Each button runs its command through RunUserCommand; cmd is captured by value and receives
    // the frame.
    connect(bar->AddButton(key), &QPushButton::clicked, this, [this, cmd] { RunUserCommand([this, cmd] { cmd(this); }); });
  };
  add("DM_Btn_Add", std::mem_fn(&TIPNodeConfigFrame::AddRow));
  add("DM_Btn_Edit", std::mem_fn(&TIPNodeConfigFrame::EditRow));
  add("DM_Btn_Delete", std::mem_fn(&TIPNodeConfigFrame::DeleteRow));
  if (!FMode.Building) {
    add("DM_Btn_BatchIPConfiguration", std::mem_fn(&TIPNodeConfigFrame::BatchIP));
    add("DM_Btn_CheckOnline", std::mem_fn(&TIPNodeConfigFrame::CheckOnline));
    add("DM_Btn_Discovery", std::mem_fn(&TIPNodeConfigFrame::Discovery));
    add("DM_Btn_UpdateIP", std::mem_fn(&TIPNodeConfigFrame::UpdateIP));
    add("DM_Btn_SelAll", [](TIPNodeConfigFrame* f) { f->SelectAll(true); });
    add("DM_Btn_UnSelAll", [](TIPNodeConfigFrame* f) { f->SelectAll(false); });
  } else {
    add("DM_Btn_CheckOnline", std::mem_fn(&TIPNodeConfigFrame::CheckOnline));
  }
  bar->addStretch(1);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(4, 4, 4, 4);
  lay->addLayout(bar);
  lay->addWidget(FGrid, 1);
  UpdateButtons();
}

void TIPNodeConfigFrame::SetProject(TProject* project) {
  FProject = project;
  // Building choices are set before the rows load, so the Building column can show them.
  OnBuildingChange();
  FGrid->SetChoices("ViewID", TextChoices(IPNodeViewChoices()));
  LoadRows();
  // Uni_Name is visible only when the project enables Unicode, and hidden when there is no
  // project.
  FGrid->SetColumnVisible("Uni_Name", FProject && FProject->EnableUnicode);
}

void TIPNodeConfigFrame::EnsureProject() {
  if (!ProjectSource) return;
  TProject* p = ProjectSource();
  // Rebinds only when the source yields a different project, so repeated calls do not reload.
  if (p != FProject) SetProject(p);
}

void TIPNodeConfigFrame::showEvent(QShowEvent* e) {
  EnsureProject();
  TContentPage::showEvent(e);
}

void TIPNodeConfigFrame::LoadRows() {
  TDataSetGrid::TInternalEdit internal(*FGrid);
  if (FProject) {
    LoadIPNodeRows(FData, *FProject, FMode);
  } else {
    FData.Close();
    FData.CreateDataSet();
  }
  // Edit and Delete follow the new row count.
  UpdateButtons();
}

void TIPNodeConfigFrame::OnBuildingChange() {
  if (FProject) FGrid->SetChoices("Building", TextChoices(BuildingChoices(*FProject)));
}

void TIPNodeConfigFrame::RefreshBuildings() {
  EnsureProject();
  if (!FProject) return;
  OnBuildingChange();
  // Only the Building column is rewritten; rows whose ID is no longer in the project keep their
  // value.
  FGrid->WriteAllRows([this](TMyADODataSet& d) {
    if (const TIPNode* n = FProject->IPNodes.GetNodeByID(d.FieldByName("ID").AsString()))
      d.FieldByName("Building").SetAsString(n->Building);
  });
}

void TIPNodeConfigFrame::ReloadData() {
  EnsureProject();
  OnBuildingChange();
  // A pending row is the user's: keep it rather than reloading under it.
  if (IsPending(FData)) return;
  FGrid->ReloadKeepingPlace([this] { LoadRows(); }, "ID");
}

void TIPNodeConfigFrame::QueryLeave() {
  EnsureProject();
  FGrid->PostPending();
}

void TIPNodeConfigFrame::PostPendingEdit() { FGrid->PostPendingEdit(); }

void TIPNodeConfigFrame::ApplyLanguage() {
  if (FBar) FBar->ApplyLanguage();
  FGrid->ApplyLanguage();
}

void TIPNodeConfigFrame::UpdateNode(const std::string& id) {
  EnsureProject();
  if (!FProject) return;
  const TIPNode* n = FProject->IPNodes.GetNodeByID(id);
  // Nothing is written when the node or its row is absent.
  if (!n || RowOf("ID", id) < 0) return;
  // A row the user is editing is posted first, as any internal write does.
  FGrid->WriteRow("ID", std::string(id), [n](TMyADODataSet& d) {
    d.FieldByName("Input").SetAsString(n->Input);
    d.FieldByName("NodeName").SetAsString(n->Name);
    d.FieldByName("Uni_Name").SetAsString(n->Uni_Name);
  });
}

QPushButton* TIPNodeConfigFrame::Button(const char* captionKey) const {
  return FBar ? FBar->Button(captionKey) : nullptr;
}

// True while either run is going.
bool TIPNodeConfigFrame::Running() const { return FOnlineTimer.isActive() || FUpdateTimer.isActive(); }

void TIPNodeConfigFrame::SetButtonsEnabled(bool on) {
  if (FBar) FBar->SetAllEnabled(on);
  if (on) UpdateButtons();
}

void TIPNodeConfigFrame::UpdateButtons() {
  // The building grid's buttons stay enabled during its check.
  if (Running() && !FMode.Building) return;
  if (!FBar) return;
  // Every button is enabled first, then Edit and Delete only when at least one row exists.
  const bool rows = FData.Active() && !FData.IsEmpty();
  FBar->SetAllEnabled(true);
  for (const char* key : {"DM_Btn_Edit", "DM_Btn_Delete"}) FBar->Button(key)->setEnabled(rows);
}

// Compares formatted view text, so a number is matched as decimal text: NodeID 12 is found by
// "12". The first match wins, and -1 means no field, an inactive set or no match.
int TIPNodeConfigFrame::RowOf(const char* field, const std::string& value) const {
  const TField* f = FData.FindField(field);
  if (!f || !FData.Active()) return -1;
  for (int r = 0; r < FData.ViewRowCount(); ++r)
    if (f->FormatText(FData.ViewValue(r, f->Index())) == value) return r;
  return -1;
}

// ---- rows --------------------------------------------------------------------------

void TIPNodeConfigFrame::AddRow() {
  EnsureProject();
  if (!FProject) return;
  // The flag is true only while Append runs, so OnNewRecord proposes values for this row alone; it
  // is cleared on a throw as well before rethrowing.
  FProposeNew = true;
  try {
    FData.Append();
  } catch (...) {
    FProposeNew = false;
    throw;
  }
  FProposeNew = false;
  FGrid->setFocus();
}

void TIPNodeConfigFrame::EditRow() {
  if (!FData.Active() || FData.IsEmpty()) return;
  FData.Edit();
  FGrid->setFocus();
  // Opens the editor on the current cell.
  FGrid->edit(FGrid->currentIndex());
}

void TIPNodeConfigFrame::DeleteRow() {
  EnsureProject();
  if (!FProject || !FData.Active() || FData.IsEmpty()) return;
  if (!GetYN(LangStr("DM_TIP_QueryDelIPNode"))) return;
  if (FData.State() == TDataSetState::dsInsert) {
    FData.Cancel();  // a new row never reached the project
    return;
  }
  // Cancelling an edit restores the stored values, so the ID read next is the one in the project.
  if (FData.State() == TDataSetState::dsEdit) FData.Cancel();
  const std::string id = FData.FieldByName("ID").AsString();
  {
    TDataSetGrid::TInternalEdit internal(*FGrid);
    FData.Delete();
  }
  // The row is removed even when the node is not found; then nothing is reported.
  if (TIPNode* n = FProject->IPNodes.GetNodeByID(id)) {
    // The tree drops the node before the node is freed.
    if (OnNotify) OnNotify(dnnetDelete, *n, id);
    FProject->IPNodes.DeleteByID(id);
  }
}

void TIPNodeConfigFrame::SelectAll(bool on) {
  FGrid->WriteAllRows([on](TMyADODataSet& d) { d.FieldByName("Selected").SetAsBoolean(on); });
}

void TIPNodeConfigFrame::ReportAll(TDeviceNodeNotifyEventType ev, const std::vector<std::string>& ids) {
  // IDs no longer in the project are skipped, and nothing happens without OnNotify.
  if (!FProject || !OnNotify) return;
  for (const auto& id : ids)
    if (TIPNode* n = FProject->IPNodes.GetNodeByID(id)) OnNotify(ev, *n, {});
}

void TIPNodeConfigFrame::BatchIP() {
  EnsureProject();
  // The window works on the project: every grid of the frame commits first.
  if (!FProject || !CommitContentFrameOf(this) || !FGrid->PostPending()) return;
  TBatchIPAssignForm form(*FProject, this);
  // ExecBatch, when set, replaces the modal exec.
  bool ok = ExecBatch ? ExecBatch(form) : form.exec() == QDialog::Accepted;
  if (!ok) return;
  auto list = form.Assignments();
  // The project is changed first; the rows then take the same addresses by ID.
  ApplyBatchIP(*FProject, list);
  std::vector<std::string> ids;
  for (const auto& a : list) {
    FGrid->WriteRow("ID", std::string(a.ID), [&a](TMyADODataSet& d) {
      d.FieldByName("IP").SetAsString(a.IP);
      d.FieldByName("Mask").SetAsString(a.Mask);
      d.FieldByName("Gateway").SetAsString(a.Gateway);
    });
    ids.push_back(a.ID);
  }
  // The new addresses are project data: the tree shows them and the project
  // is marked modified, so they are not lost on closing.
  ReportAll(dnnetUpdate, ids);
}

void TIPNodeConfigFrame::Discovery() {
  EnsureProject();
  // The window works on the project: every grid of the frame commits first.
  if (!FProject || !CommitContentFrameOf(this) || !FGrid->PostPending()) return;
  TIPNodeDiscoveryForm form(*FProject, DiscoveryOptions ? DiscoveryOptions() : TDiscoveryOptions::FromRuntime(), this);
  if (ExecDiscovery)
    ExecDiscovery(form);
  else
    form.exec();
  // Rows are reloaded however the window was closed.
  LoadRows();
  // What the window added or updated reaches the tree and marks the project modified.
  ReportAll(dnnetAdd, form.AddedIDs());
  ReportAll(dnnetUpdate, form.UpdatedIDs());
}

// ---- Check Online --------------------------------------------------------------------

void TIPNodeConfigFrame::CheckOnline() {
  EnsureProject();
  // An edited row is committed; a new row stays pending while the check runs.
  if (!FProject || Running() || !FGrid->PostPendingEdit()) return;
  // With no nodes, nothing starts.
  if (FProject->IPNodes.empty()) return;
  // The transceiver is created once and kept across project-mode runs; a failed Open is reported
  // and the run still goes on with it.
  if (!FOnlineTrans) {
    auto t = OnlineLocalPort ? std::make_unique<TDeviceTransceiver>(OnlineLocalPort) : std::make_unique<TDeviceTransceiver>();
    if (!t->Open()) ErrorMsg(LangStr("DM_ERR_CANT_OPEN_UDP_PORT"));
    FOnlineTrans = std::move(t);
    FChecker = std::make_unique<TTransceiverOnlineChecker>(*FOnlineTrans);
  }
  FIndicator->Start();
  // Project mode disables the buttons; building mode keeps them enabled, as UpdateButtons does.
  if (!FMode.Building) SetButtonsEnabled(false);
  FCheckRun = std::make_unique<TCheckOnlineRun>(static_cast<IIPNodeRunHost&>(*this), *FChecker);
  FOnlineTimer.start();
}

void TIPNodeConfigFrame::FinishCheckOnline() {
  FOnlineTimer.stop();
  FCheckRun.reset();
  // An empty progress value clears the progress display.
  ShowRunProgress(this, {});
  FIndicator->Stop();
  if (FMode.Building) {
    // The building grid opens its transceiver per run.
    FChecker.reset();
    FOnlineTrans.reset();
  }
  // Buttons come back before RunFinished, so listeners see an idle frame.
  SetButtonsEnabled(true);
  emit RunFinished();
}

// ---- Update IP -----------------------------------------------------------------------

void TIPNodeConfigFrame::UpdateIP() {
  EnsureProject();
  // Update IP is refused in building mode.
  if (!FProject || Running() || FMode.Building || !FGrid->PostPendingEdit()) return;
  auto search = std::make_unique<TIPNodeSearchThread>(DiscoveryOptions ? DiscoveryOptions() : TDiscoveryOptions::FromRuntime());
  search->Search = false;
  // Each run gets a new generation; a queued report carrying an older one is dropped.
  const int gen = ++FSearchGeneration;
  // The thread's reports come on its own thread: hand copies to the GUI thread.
  search->OnNodeFound = [this, gen](const TNetIPNode* n) {
    // The node is copied on the reporting thread, so the queued call never reads through the
    // pointer.
    TNetIPNode copy = *n;
    QMetaObject::invokeMethod(this, [this, gen, copy] {
      if (gen == FSearchGeneration && FUpdateRun) RunUserCommand([&] { FUpdateRun->OnFound(copy); });
    }, Qt::QueuedConnection);
  };
  search->OnIPSetupReply = [this, gen](TNetIPNode n) {
    QMetaObject::invokeMethod(this, [this, gen, n] {
      if (gen == FSearchGeneration && FUpdateRun) RunUserCommand([&] { FUpdateRun->OnSetupReply(n); });
    }, Qt::QueuedConnection);
  };
  if (!search->Open()) return;  // the port is taken: nothing starts
  FSearch = std::move(search);
  // The run starts from the first row.
  FData.First();
  FIndicator->Start();
  SetButtonsEnabled(false);
  FUpdateRun = std::make_unique<TUpdateIPRun>(static_cast<IIPNodeRunHost&>(*this), static_cast<IIPSetupSender&>(*this));
  // The thread starts only after FUpdateRun exists, so early reports find a run.
  FSearch->Start();
  FUpdateTimer.start();
}

void TIPNodeConfigFrame::FinishUpdateIP() {
  // Bumped first, so reports already queued from this run are ignored.
  ++FSearchGeneration;
  FUpdateTimer.stop();
  if (FSearch) {
    FSearch->Stop();
    FSearch->Close();
    FSearch.reset();
  }
  FUpdateRun.reset();
  FIndicator->Stop();
  SetButtonsEnabled(true);
  emit RunFinished();
}

void TIPNodeConfigFrame::SmallSearch(const TNetIPNode& node) {
  // No-op when no search thread is running.
  if (FSearch) FSearch->SmallSearch(node);
}

void TIPNodeConfigFrame::SetupNode(const TNetIPNode& node) {
  if (FSearch) FSearch->SetupNode(node);
}

// ---- the runs' view of the rows -------------------------------------------------------

int TIPNodeConfigFrame::NodeCount() const { return FProject ? static_cast<int>(FProject->IPNodes.Count()) : 0; }

// Index must be below NodeCount; the project's list is read directly.
std::string TIPNodeConfigFrame::NodeIDText(int index) const { return FProject->IPNodes[index]->ID; }

int TIPNodeConfigFrame::NodeNumber(int index) const { return FProject->IPNodes[index]->NodeID; }

std::string TIPNodeConfigFrame::NodeIP(int index) const { return FProject->IPNodes[index]->IP; }

bool TIPNodeConfigFrame::RowSelected(const std::string& id) const {
  int r = RowOf("ID", id);
  if (r < 0) return false;
  if (FMode.Building) return true;  // every node of the building is checked
  // Only a stored true counts as selected; null or any other value does not.
  const TFieldValue& v = FData.ViewValue(r, FData.FieldByName("Selected").Index());
  auto* b = std::get_if<bool>(&v);
  return b && *b;
}

std::optional<TNetIPNode> TIPNodeConfigFrame::SelectedRowByNodeID(int nodeID) const {
  // The node ID is matched as decimal text in the NodeID column.
  int r = RowOf("NodeID", std::to_string(nodeID));
  if (r < 0) return std::nullopt;
  auto text = [&](const char* f) {
    const TField& fld = FData.FieldByName(f);
    return fld.FormatText(FData.ViewValue(r, fld.Index()));
  };
  // An unselected row yields no node, so the run skips it.
  if (!RowSelected(text("ID"))) return std::nullopt;
  TNetIPNode n;
  n.IP = text("IP");
  n.Mask = text("Mask");
  n.Gateway = text("Gateway");
  n.Mac = text("MacAddr");
  n.Serialno = text("MFGSN");
  n.Nodeid = nodeID;
  return n;
}

void TIPNodeConfigFrame::SetStateByID(const std::string& id, int state) {
  FGrid->WriteRow("ID", std::string(id), [state](TMyADODataSet& d) { d.FieldByName("State").SetAsInteger(state); });
}

void TIPNodeConfigFrame::SetStateByNodeID(int nodeID, int state) {
  // Keyed by node number, because the network reports carry NodeID rather than the GUID.
  FGrid->WriteRow("NodeID", std::to_string(nodeID),
                  [state](TMyADODataSet& d) { d.FieldByName("State").SetAsInteger(state); });
}

void TIPNodeConfigFrame::SetFoundByNodeID(int nodeID, const std::string& serialno, const std::string& mac) {
  FGrid->WriteRow("NodeID", std::to_string(nodeID), [&](TMyADODataSet& d) {
    d.FieldByName("MFGSN").SetAsString(serialno);
    d.FieldByName("MacAddr").SetAsString(mac);
  });
}

// ---- the project content frame's page --------------------------------------------------

TIPNodeConfigFrame* NewProjectIPNodePage(TProjectContentFrame& host) {
  auto* page = new TIPNodeConfigFrame;
  // The page reads the host's current project on each call and relays notifications to the host;
  // the host is captured by reference, so it must outlive the page.
  page->ProjectSource = [&host] { return host.FProject; };
  page->OnNotify = [&host](TDeviceNodeNotifyEventType ev, TIPNode& node, const std::string& deletedID) {
    host.IPNodeNotify(ev, node, deletedID);
  };
  return page;
}
