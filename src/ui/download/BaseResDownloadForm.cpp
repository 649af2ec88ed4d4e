/*
 * Drives a table download or check session over a grid with one row per unit: select box, node ID,
 * IP, name, sync state, one progress or verdict column per table kind in the chain, a hidden ID
 * and a brief. SetProject builds the TResDownloadSession and the rows. The buttons start, check,
 * stop or retry through the session, and a 100 ms timer ticks it and redraws only the rows it
 * reports changed. FFilling marks the grid's own writes, so itemChanged copies only the user's
 * ticks back to the session. FShownSync and FShownColours skip writes that would change nothing.
 * Each one-table subclass picks a kind and a title; TAllResDownloadForm takes the whole chain.
 */
#include "ui/download/BaseResDownloadForm.h"

#include <algorithm>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engines/EngineText.h"
#include "i18n/Messages.h"
#include "shell/DownloadStartCheck.h"
#include "ui/download/ProgressDelegate.h"
#include "ui/download/SyncDisplay.h"
#include "ui/widgets/ButtonRow.h"
#include "ui/widgets/QtText.h"
#include "shell/RunProgress.h"
#include "ui/widgets/StatusProgress.h"

namespace {

// Caption keys of the button row; the constructor and SetIdle reach each button by these same
// keys.
const char* const kButtons[] = {"DM_Btn_SelAll", "DM_Btn_UnSelAll", "DM_Btn_Check",       "DM_Btn_Start",
                                "DM_Btn_Stop",   "DM_Btn_RetryFailed", "DM_Btn_Close"};

const char* SingleCaptionKey() { return "DM_LABEL_Progress"; }

}  // namespace

TBaseResDownloadForm::TBaseResDownloadForm(std::vector<TTableKind> chain, const char* titleKey, QWidget* parent)
    : QDialog(parent),
      FChain(std::move(chain)),
      FTitleKey(titleKey),
      FGrid(new QTableWidget(this)),
      FBars(new TProgressDelegate(this)) {
  setObjectName("ResDownloadForm");
  // Columns run through the fixed ones up to colProgress, one per table in the chain, then the
  // hidden ID and the brief, hence the +2.
  const int progressCols = static_cast<int>(FChain.size());
  FGrid->setColumnCount(colProgress + progressCols + 2);
  FGrid->setColumnHidden(ColID(), true);
  for (int s = 0; s < progressCols; ++s) FGrid->setItemDelegateForColumn(colProgress + s, FBars);
  FGrid->verticalHeader()->hide();
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->horizontalHeader()->setStretchLastSection(true);
  // Only a tick in the select column reaches the session row; writes made while FFilling is set
  // are ignored, as are other columns.
  connect(FGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (FFilling || !FSession || item->column() != colSelect) return;
    auto& rows = FSession->Rows();
    if (item->row() < static_cast<int>(rows.size())) rows[item->row()].Select = item->checkState() == Qt::Checked;
  });

  auto* buttons = new TButtonRow(this, {std::begin(kButtons), std::end(kButtons)}, "DM_Btn_Close");
  FButtons = buttons;
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FGrid);
  layout->addLayout(buttons);

  connect(Button("DM_Btn_SelAll"), &QPushButton::clicked, this, [this] { SelectAll(true); });
  connect(Button("DM_Btn_UnSelAll"), &QPushButton::clicked, this, [this] { SelectAll(false); });
  connect(Button("DM_Btn_Start"), &QPushButton::clicked, this, [this] { RunUserCommand([this] { StartClicked(); }); });
  connect(Button("DM_Btn_Check"), &QPushButton::clicked, this, [this] { RunUserCommand([this] { CheckClicked(); }); });
  connect(Button("DM_Btn_Stop"), &QPushButton::clicked, this, [this] { StopClicked(); });
  connect(Button("DM_Btn_RetryFailed"), &QPushButton::clicked, this,
          [this] { RunUserCommand([this] { RetryFailedClicked(); }); });
  connect(Button("DM_Btn_Close"), &QPushButton::clicked, this, [this] { close(); });
  FTimer.setInterval(100);
  connect(&FTimer, &QTimer::timeout, this, &TBaseResDownloadForm::TimerTick);
  SetIdle(true);
  // A chain of several tables gets the wider window for its extra progress columns.
  resize(progressCols > 1 ? 1180 : 860, 460);
  ApplyLanguage();
}

TBaseResDownloadForm::~TBaseResDownloadForm() {
  FTimer.stop();
  if (FSession && FSession->Running()) FSession->Stop();
}

QPushButton* TBaseResDownloadForm::Button(const char* captionKey) const { return FButtons->Button(captionKey); }

// Gives -1 when the cell holds no percentage: no item at all, or a check run's verdict in its
// place.
int TBaseResDownloadForm::Progress(int row, int step) const {
  const QTableWidgetItem* item = FGrid->item(row, colProgress + step);
  const QVariant v = item ? item->data(TProgressDelegate::ProgressRole) : QVariant();
  return v.isValid() ? v.toInt() : -1;
}

// One progress column with a general caption; TAllResDownloadForm returns one caption per table.
std::vector<const char*> TBaseResDownloadForm::ProgressCaptionKeys() const { return {SingleCaptionKey()}; }

void TBaseResDownloadForm::ApplyLanguage() {
  QStringList captions{L("DM_LABEL_Select"), L("DM_LABEL_NodeID"), L("DM_LABEL_IP"), L("DM_LABEL_Name"),
                       L("DM_LABEL_Sychronize")};
  for (const char* key : ProgressCaptionKeys()) captions << L(key);
  // The hidden ID column still gets a header, so the brief's caption lands on the last column.
  captions << "ID" << L("DM_LABEL_Brief");
  FGrid->setHorizontalHeaderLabels(captions);
  FButtons->ApplyLanguage();
  setWindowTitle(L(FTitleKey));
  if (FSession) ShowRows();
}

void TBaseResDownloadForm::SetProject(TProject* project) {
  FTimer.stop();
  // The old session goes before the grid is emptied. FFilling keeps itemChanged out while the new
  // rows are built.
  FSession.reset();
  FProject = project;
  FFilling = true;
  FGrid->setRowCount(0);
  if (project) {
    FSession = std::make_unique<TResDownloadSession>(*project, FChain);
    const auto& rows = FSession->Rows();
    FGrid->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      const TResGridRow& r = rows[i];
      SetUnitCells(FGrid, i, r.NodeID, r.IP, r.Name);
      FGrid->setItem(i, colSync, new QTableWidgetItem);
      // Each progress cell starts at 0%, so Progress reads 0 rather than -1 before any run.
      for (int s = 0; s < static_cast<int>(FChain.size()); ++s) ShowProgress(i, s, 0);
      FGrid->setItem(i, ColID(), new QTableWidgetItem(Q(r.ID)));
      FGrid->setItem(i, ColBrief(), new QTableWidgetItem);
    }
  }
  FFilling = false;
  SetIdle(true);
  ApplyLanguage();
  FGrid->resizeColumnsToContents();
  // The sync column is kept at least 150 pixels wide even when its contents are narrower.
  FGrid->setColumnWidth(colSync, std::max(FGrid->columnWidth(colSync), 150));
}

void TBaseResDownloadForm::ShowRows() {
  FFilling = true;
  FSession->TakeChangedRows();  // every row is shown now
  FShownSync.assign(FSession->Rows().size(), -1);  // texts too: the language may have changed
  // A check run shows each table's own verdict; a download run its progress.
  const bool checking = FSession->WorkType() == rwtCheck;
  // Bounded by both the session's and the grid's row counts, so a row the grid lacks is never
  // touched.
  for (int i = 0; i < static_cast<int>(FSession->Rows().size()) && i < FGrid->rowCount(); ++i) {
    FGrid->item(i, colSelect)->setCheckState(FSession->Rows()[i].Select ? Qt::Checked : Qt::Unchecked);
    ShowRow(i, checking);
  }
  // Clearing the cache makes ShowColours pass the colours to the delegate even when they have not
  // changed.
  FShownColours.clear();
  ShowColours();
  FFilling = false;
}

void TBaseResDownloadForm::ShowChangedRows() {
  // Ten times a second with thousands of rows: only the rows the run changed.
  FFilling = true;
  const bool checking = FSession->WorkType() == rwtCheck;
  // resize keeps the entries of rows already drawn and gives new rows -1, so their sync cell is
  // drawn the first time.
  FShownSync.resize(FSession->Rows().size(), -1);
  for (int i : FSession->TakeChangedRows())
    if (i < FGrid->rowCount()) ShowRow(i, checking);
  ShowColours();
  FFilling = false;
}

void TBaseResDownloadForm::ShowRow(int i, bool checking) {
  const TResGridRow& r = FSession->Rows()[static_cast<size_t>(i)];
  // The sync cell is rewritten only when its value differs from the one last drawn.
  if (FShownSync[static_cast<size_t>(i)] != r.Sync) {
    ShowSync(FGrid->item(i, colSync), r.Sync);
    FShownSync[static_cast<size_t>(i)] = r.Sync;
  }
  for (int s = 0; s < static_cast<int>(FChain.size()); ++s) {
    if (checking) {
      ShowCheckCell(i, s, r.Checks[static_cast<size_t>(s)]);
      continue;
    }
    ShowProgress(i, s, r.Progress[s]);
  }
  FGrid->item(i, ColBrief())->setText(Q(r.Brief));
}

void TBaseResDownloadForm::ShowColours() {
  // A column's colour changes a few times a run; its bars follow only then.
  std::vector<int> colours = FSession->ColumnColours();
  // A one-table form always draws its bar in the default colour, whatever the session reports.
  if (FChain.size() == 1) colours.assign(1, bcDefault);
  if (colours == FShownColours) return;
  FBars->SetColours(colProgress, colours);
  FShownColours = std::move(colours);
  FGrid->viewport()->update();
}

void TBaseResDownloadForm::ShowProgress(int row, int step, int percent) {
  QTableWidgetItem* item = FGrid->item(row, colProgress + step);
  // An item without ProgressRole is a verdict cell, so a new item takes its place rather than
  // getting a percentage added to it.
  if (!item || !item->data(TProgressDelegate::ProgressRole).isValid()) {
    item = new QTableWidgetItem;  // in place of an earlier check run's verdict
    FGrid->setItem(row, colProgress + step, item);
  }
  item->setData(TProgressDelegate::ProgressRole, percent);  // unchanged: no repaint
}

void TBaseResDownloadForm::ShowCheckCell(int row, int step, const TTableCheck& check) {
  const int col = colProgress + step;
  QTableWidgetItem* item = FGrid->item(row, col);
  // A cell with ProgressRole still holds a bar, so the verdict goes on a new item with no
  // percentage.
  if (!item || item->data(TProgressDelegate::ProgressRole).isValid()) {
    item = new QTableWidgetItem;  // in place of a download run's bar
    FGrid->setItem(row, col, item);
  }
  ShowVerdict(item, check);
}

void TBaseResDownloadForm::SetIdle(bool idle) {
  for (const char* key : {"DM_Btn_SelAll", "DM_Btn_UnSelAll", "DM_Btn_Check", "DM_Btn_Start"})
    Button(key)->setEnabled(idle);
  Button("DM_Btn_Stop")->setEnabled(!idle);
  // Retry is offered only while idle, and only when the session has at least one failed row.
  Button("DM_Btn_RetryFailed")->setEnabled(idle && FSession && FSession->AnyFailed());
  ShowRunProgress(this, FSession ? RunProgressText(*FSession) : std::string());
}

void TBaseResDownloadForm::SelectAll(bool on) {
  if (!FSession || FSession->Running()) return;
  FSession->SelectAll(on);
  ShowRows();
}

void TBaseResDownloadForm::Run(TResWorkType work) {
  if (!FSession || FSession->Running()) return;
  Started(FSession->Start(work));
}

void TBaseResDownloadForm::RetryFailedClicked() {
  if (!FSession || FSession->Running()) return;
  Started(FSession->RetryFailed());
}

void TBaseResDownloadForm::Started(TResStartResult result) {
  switch (result) {
    // After the error box, a port error falls through and returns as nothing-selected does: grid
    // and buttons are left as they were.
    case rsrPortError:
      ErrorMsg(EngineText("DM_ERR_CANT_OPEN_RES_PORT", "Can't open resource transfer port!"));
    case rsrNothingSelected:
      return;
    case rsrStarted:
      break;
  }
  // Starting may already have marked rows as left out, so the grid is redrawn before the running
  // state is checked.
  ShowRows();
  if (!FSession->Running()) {  // every selected unit was left out, each row says why
    SetIdle(true);
    return;
  }
  SetIdle(false);
  FTimer.start();
}

void TBaseResDownloadForm::StartClicked() {
  if (FSession && !FSession->Running() && FProject) {
    // The project check first: a table that would come out wrong is not sent.
    std::vector<std::string> units;
    for (const auto& r : FSession->Rows())
      if (r.Select) units.push_back(r.ID);
    // The confirmation is told whether the chain includes video resources.
    const bool video = std::find(FChain.begin(), FChain.end(), TTableKind::Video) != FChain.end();
    // With nothing selected the confirmation is skipped, and the session's start result decides
    // what happens.
    if (!units.empty() && !ConfirmDownloadStart(*FProject, units, video)) return;
  }
  Run(rwtDownload);
}
void TBaseResDownloadForm::CheckClicked() { Run(rwtCheck); }

void TBaseResDownloadForm::StopClicked() {
  // The timer stops first, because closeEvent and reject treat an active timer as a running
  // session.
  FTimer.stop();
  if (FSession) {
    FSession->Stop();
    ShowRows();
  }
  SetIdle(true);
}

void TBaseResDownloadForm::TimerTick() {
  if (!FSession) return;
  // A table that cannot be generated gets its error box; the other units go on.
  bool busy = true;
  // busy stays true unless Tick returns false, so a tick cut short by an error leaves the timer
  // running for the other units.
  RunUserCommand([&] { busy = FSession->Tick(); });
  ShowChangedRows();
  ShowRunProgress(this, RunProgressText(*FSession));
  if (busy) return;
  FTimer.stop();
  SetIdle(true);
}

void TBaseResDownloadForm::closeEvent(QCloseEvent* e) {
  // A run in progress must be stopped before the window goes.
  if (FTimer.isActive()) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void TBaseResDownloadForm::reject() {
  // Esc comes here rather than to closeEvent, so the same guard keeps the window open during a
  // run.
  if (FTimer.isActive()) return;
  QDialog::reject();
}

// ---- the six windows --------------------------------------------------------------

TGTDownloadForm::TGTDownloadForm(QWidget* parent)
    : TBaseResDownloadForm({TTableKind::Gateway}, "DM_LABEL_GTDownload", parent) {}
TRTDownloadForm::TRTDownloadForm(QWidget* parent)
    : TBaseResDownloadForm({TTableKind::Room}, "DM_LABEL_RTDownload", parent) {}
TDSNLDownloadForm::TDSNLDownloadForm(QWidget* parent)
    : TBaseResDownloadForm({TTableKind::DSNames}, "DM_LABEL_DSNLDown", parent) {}
TIMNLDownloadForm::TIMNLDownloadForm(QWidget* parent)
    : TBaseResDownloadForm({TTableKind::IMNames}, "DM_LABEL_IMNLDownload", parent) {}
TVResDownloadForm::TVResDownloadForm(QWidget* parent)
    : TBaseResDownloadForm({TTableKind::Video}, "DM_LABEL_VResDownload", parent) {}
TIMMapGLDownloadForm::TIMMapGLDownloadForm(QWidget* parent)
    : TBaseResDownloadForm({TTableKind::IMGUMap}, "DM_LABEL_IMMapGLDownload", parent) {}

TAllResDownloadForm::TAllResDownloadForm(QWidget* parent)
    : TBaseResDownloadForm(AllResourcesChain(), "DM_LABEL_DownloadAllRes", parent) {
  // Inside the base constructor the virtual ProgressCaptionKeys call reached the base's single
  // caption; called again here, it reaches this class's override.
  ApplyLanguage();  // the six progress captions
}

std::vector<const char*> TAllResDownloadForm::ProgressCaptionKeys() const {
  return {"DM_LABEL_IPMap", "DM_LABEL_DevMap", "DM_LABEL_DSNameList", "DM_LABEL_IMNameList", "DM_LABEL_VideoRes",
          "DM_LABEL_IMGLMap"};
}
