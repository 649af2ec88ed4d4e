/*
 * Shows the upgrades held by a TFirmUpgradeList, one grid row per upgrade, and polls the list on a
 * 200-ms timer while any of them run. Each button handler changes the list and then calls
 * ShowRows, which mirrors the list into the grid. TimerTick advances the list with Tick, redraws
 * it and stops the timer once Tick reports that nothing runs. The window is a direct child of the
 * top-level window, found by its object name, so Open and QueryExit reach the same hidden window
 * whose upgrades go on after it is closed.
 */
#include "ui/download/FirmwareDownloadForm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engines/EngineText.h"
#include "i18n/Messages.h"
#include "model/Project.h"
#include "ui/download/SyncDisplay.h"
#include "ui/download/UpgradeSelForm.h"
#include "ui/widgets/ButtonRow.h"
#include "ui/widgets/QtText.h"
#include "shell/RunProgress.h"
#include "ui/widgets/StatusProgress.h"

namespace {

// Button() looks buttons up by these same caption keys, so renaming a key here means renaming it
// in the connects below as well.
const char* const kButtons[] = {"DM_Btn_Add",      "DM_Btn_Remove",   "DM_Btn_ClearFinished", "DM_Btn_ClearFail",
                                "DM_Btn_ClearAll", "DM_Btn_RetryFailed", "DM_Btn_Close"};
// Open and QueryExit find the window by this object name among the top-level window's direct
// children.
const char* const kFormName = "FirmwareDownloadForm";

}  // namespace

TFirmwareDownloadForm::TFirmwareDownloadForm(QWidget* parent) : QDialog(parent), FGrid(new QTableWidget(this)) {
  setObjectName(kFormName);
  // Eight columns, numbered by the col constants 0 to 7; the ID and State columns are hidden but
  // still get their text from ShowRows.
  FGrid->setColumnCount(8);
  FGrid->setColumnHidden(colID, true);
  FGrid->setColumnHidden(colLastState, true);
  FGrid->verticalHeader()->hide();
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->horizontalHeader()->setStretchLastSection(true);

  auto* buttons = new TButtonRow(this, {std::begin(kButtons), std::end(kButtons)}, "DM_Btn_Close");
  FButtons = buttons;
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FGrid);
  layout->addLayout(buttons);

  connect(Button("DM_Btn_Add"), &QPushButton::clicked, this, [this] { RunUserCommand([this] { AddClicked(); }); });
  connect(Button("DM_Btn_Remove"), &QPushButton::clicked, this, [this] { RemoveClicked(); });
  connect(Button("DM_Btn_ClearFinished"), &QPushButton::clicked, this, [this] { ClearFinished(); });
  connect(Button("DM_Btn_ClearFail"), &QPushButton::clicked, this, [this] { ClearFailed(); });
  connect(Button("DM_Btn_ClearAll"), &QPushButton::clicked, this, [this] { ClearAll(); });
  connect(Button("DM_Btn_RetryFailed"), &QPushButton::clicked, this,
          [this] { RunUserCommand([this] { RetryFailedClicked(); }); });
  connect(Button("DM_Btn_Close"), &QPushButton::clicked, this, [this] { close(); });
  // The timer is started only by actions that leave upgrades running, and TimerTick stops it once
  // Tick returns false.
  FTimer.setInterval(200);
  connect(&FTimer, &QTimer::timeout, this, &TFirmwareDownloadForm::TimerTick);
  // ApplyLanguage sets the headers and calls ShowRows; the list is still empty at this point, so
  // the grid keeps zero rows until something is added.
  ApplyLanguage();
  FGrid->setColumnWidth(colSync, 150);
  FGrid->setColumnWidth(colName, 140);
  resize(900, 420);
}

// The timer is stopped first, so that no tick reaches a form that is being destroyed.
TFirmwareDownloadForm::~TFirmwareDownloadForm() { FTimer.stop(); }

// A null owner gives no top-level window, so nothing is found and every call makes a new window
// without a parent.
TFirmwareDownloadForm* TFirmwareDownloadForm::Open(QWidget* owner, TProject* project) {
  QWidget* top = owner ? owner->window() : nullptr;
  auto* form = top ? top->findChild<TFirmwareDownloadForm*>(kFormName, Qt::FindDirectChildrenOnly) : nullptr;
  if (!form) form = new TFirmwareDownloadForm(top);
  form->SetProject(project);
  return form;
}

// Returns true when there is no firmware window or none of its upgrades runs; otherwise the user's
// answer decides. For example, 3 running upgrades give the question "3 firmware upgrade(s) are
// still running. Exit and stop them?".
bool TFirmwareDownloadForm::QueryExit(QWidget* owner) {
  QWidget* top = owner ? owner->window() : nullptr;
  auto* form = top ? top->findChild<TFirmwareDownloadForm*>(kFormName, Qt::FindDirectChildrenOnly) : nullptr;
  if (!form) return true;
  form->FList.Tick();  // upgrades that ended meanwhile do not count
  const int running = form->FList.UpgradingCount();
  if (running == 0) return true;
  std::string text = EngineText("DM_QUERY_ExitStopsUpgrades",
                                "%d firmware upgrade(s) are still running. Exit and stop them?");
  // Only the first "%d" is replaced; a translation without one is shown unchanged.
  const size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(running));
  return GetYN(text);
}

QPushButton* TFirmwareDownloadForm::Button(const char* captionKey) const { return FButtons->Button(captionKey); }

// qobject_cast gives nullptr when the cell has no widget, which ShowRows uses to create each bar
// only once.
QProgressBar* TFirmwareDownloadForm::Bar(int row) const {
  return qobject_cast<QProgressBar*>(FGrid->cellWidget(row, colProgress));
}

void TFirmwareDownloadForm::ApplyLanguage() {
  setWindowTitle(L("DM_LABEL_FirmwareUpgarde"));
  FGrid->setHorizontalHeaderLabels({L("DM_LABEL_NodeID"), L("DM_LABEL_IP"), L("DM_LABEL_Name"),
                                    L("DM_LABEL_Sychronize"), L("DM_LABEL_Progress"), L("DM_LABEL_Brief"), "ID",
                                    "State"});
  FButtons->ApplyLanguage();
  ShowRows();
}

void TFirmwareDownloadForm::ShowRows() {
  const auto& rows = FList.Rows();
  const int n = static_cast<int>(rows.size());
  // Rows are only ever appended or deleted; rebuild the cells when the count changed.
  if (FGrid->rowCount() != n) {
    FGrid->setRowCount(n);
    // Only missing items and bars are created, so rows that already exist keep theirs. For
    // example, growing from 3 to 5 rows fills rows 3 and 4 and leaves rows 0 to 2 as they were.
    for (int i = 0; i < n; ++i) {
      for (int c : {colNodeID, colIP, colName, colSync, colBrief, colID, colLastState})
        if (!FGrid->item(i, c)) FGrid->setItem(i, c, new QTableWidgetItem);
      if (!Bar(i)) {
        auto* bar = new QProgressBar;
        bar->setRange(0, 100);
        FGrid->setCellWidget(i, colProgress, bar);
      }
    }
  }
  // Every row's cells are rewritten on each call, while ShowSync skips a sync cell whose value and
  // text are unchanged.
  for (int i = 0; i < n; ++i) {
    const TFirmRow& r = rows[i];
    FGrid->item(i, colNodeID)->setText(QString::number(r.NodeID));
    FGrid->item(i, colIP)->setText(Q(r.IP));
    FGrid->item(i, colName)->setText(Q(r.Name));
    ShowSync(FGrid->item(i, colSync), r.Sync);
    Bar(i)->setValue(r.Progress);
    FGrid->item(i, colBrief)->setText(Q(r.Brief));
    FGrid->item(i, colID)->setText(Q(r.ID));
    FGrid->item(i, colLastState)->setText(QString::number(r.LastState));
  }
  // Every handler and every tick ends in ShowRows, so Retry stays enabled exactly while the list
  // holds a failed row.
  Button("DM_Btn_RetryFailed")->setEnabled(FList.AnyFailed());
}

// Needs a project. A port that cannot be opened is reported with an error message; the selection
// window then runs modally through ExecSelection when set, or through exec().
void TFirmwareDownloadForm::AddClicked() {
  if (!FProject) return;
  if (!FList.Open()) ErrorMsg(EngineText("DM_ERR_CANT_OPEN_RES_PORT", "Can't open resource transfer port!"));
  TUpgradeSelForm sel(*FProject, this);
  const bool ok = ExecSelection ? ExecSelection(sel) : sel.exec() == QDialog::Accepted;
  if (!ok) return;
  const TUpgradeSelection& s = sel.Selection();
  // With pilots or skip-current set, the whole node set goes to AddStaged in one call; otherwise
  // each selected node gets its own row through Add.
  if (s.Pilots > 0 || s.SkipCurrent) FList.AddStaged(s.SelectedNodes(), s.Package(), s.Info(), s.Pilots, s.SkipCurrent);
  else
    for (TIPNode* node : s.SelectedNodes()) FList.Add(*node, s.Package(), s.Info());
  ShowRows();
  FTimer.start();
}

void TFirmwareDownloadForm::RemoveClicked() {
  // currentRow() is -1 when no row is current, and the range check keeps the grid and the list in
  // step before a row is removed.
  const int row = FGrid->currentRow();
  if (row < 0 || row >= static_cast<int>(FList.Rows().size())) return;
  FList.Remove(static_cast<size_t>(row));
  ShowRows();
  if (FList.AnyInProgress() && !FTimer.isActive()) FTimer.start();
}

void TFirmwareDownloadForm::ClearFinished() {
  FList.ClearFinished();
  ShowRows();
}

void TFirmwareDownloadForm::ClearFailed() {
  FList.ClearFailed();
  ShowRows();
}

void TFirmwareDownloadForm::RetryFailedClicked() {
  // start() also restarts a timer that is already running, so a retry always begins a fresh 200-ms
  // interval.
  FList.RetryFailed();
  ShowRows();
  if (FList.AnyInProgress()) FTimer.start();
}

void TFirmwareDownloadForm::ClearAll() {
  FList.ClearAll();
  ShowRows();
  if (FList.AnyInProgress() && !FTimer.isActive()) FTimer.start();
}

void TFirmwareDownloadForm::TimerTick() {
  bool running = FList.Tick();
  ShowRows();
  // GetYN is modal, and the timer keeps firing during it; FAskingHold keeps those ticks from
  // asking the question a second time.
  if (FList.Held() && !FAskingHold) {
    // Asked once; the timer's later ticks meanwhile leave the question alone.
    FAskingHold = true;
    const bool goOn = GetYN(LangStr("DM_FLT_PilotQuery"));
    FAskingHold = false;
    // After the answer, the list is ticked again so that `running` reflects the continued or
    // cancelled rows before the timer is kept or stopped.
    goOn ? FList.ContinueHeld() : FList.CancelHeld();
    running = FList.Tick();
    ShowRows();
  }
  ShowRunProgress(this, RunProgressText(FList));
  // Once stopped, the timer is restarted only by a button action or by showEvent.
  if (!running) FTimer.stop();
}

void TFirmwareDownloadForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Resetting FAsked lets each later close ask its own question.
  FAsked = false;
  ApplyLanguage();  // the language may have changed while the window was hidden
  // Upgrades that went on while the window was hidden are shown again.
  if (FList.AnyInProgress() || !FList.Rows().empty()) {
    TimerTick();
    if (FList.AnyInProgress()) FTimer.start();
  }
}

bool TFirmwareDownloadForm::QueryClose() {
  // FAsked keeps a single close from asking twice when both reject and closeEvent pass through
  // here.
  if (FAsked || !FList.AnyInProgress()) return true;
  FAsked = true;
  if (GetYN(EngineText("DM_QUERY_StopUpgrades", "Upgrades are still running. Stop them? No keeps them running; they show again when this window is opened."))) {
    FList.StopAll();  // never waits: rows read "stopping" until their workers end
    ShowRows();
    if (FList.AnyInProgress()) return true;  // the timer frees the stopped workers once they end
  }
  // Reached when the user answers No, or when the stopped rows have already ended: the timer
  // stops, and showEvent resumes polling on the next opening.
  FTimer.stop();
  return true;
}

void TFirmwareDownloadForm::closeEvent(QCloseEvent* e) {
  QueryClose();
  ShowRunProgress(this, {});  // a hidden window's upgrades are not polled
  QDialog::closeEvent(e);
}

// Escape and the dialog's reject path ask the same stop question as closing the window.
void TFirmwareDownloadForm::reject() {
  QueryClose();
  QDialog::reject();
}
