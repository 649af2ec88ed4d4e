/*
 * Runs the window that replaces a project unit with a unit found on the network. Scan keeps a
 * TReplaceDiscovery whose finds become candidates. Start hands the picked candidate to a
 * TUnitReplacement, which works through a fixed list of steps. One 100 ms timer drives both. Each
 * tick advances the run, rebuilds candidates while no run exists, and redraws the steps and
 * buttons. The timer stops once nothing runs and no scan is kept. The run borrows the discovery,
 * exchange and file transceiver the form owns, so it is reset before them.
 */
#include "ui/device/ReplaceUnitForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "i18n/Messages.h"
#include "model/IPNode.h"
#include "net/FileTransceiver.h"
#include "net/IPNodeSearch.h"
#include "shell/ReplaceDiscovery.h"
#include "shell/UnitReplacement.h"
#include "ui/device/DeviceExchange.h"
#include "ui/widgets/QtText.h"

namespace {
const char* const kCandidateColumns[] = {"DM_RPL_ColSerial", "DM_RPL_ColMac",  "DM_AUD_ColIP",
                                         "DM_AUD_ColNodeID", "DM_AUD_ColDevType", "DM_RPL_ColNote"};
const char* const kStepColumns[] = {"DM_RPL_ColStep", "DM_AUD_ColState", "DM_RPL_ColMessage"};

// Running shows progress after the state word; for example, 40 gives " 40%". NotRun leaves the
// cell empty.
QString StateText(const TReplaceStepResult& s) {
  switch (s.State) {
    case TStepState::Done: return L("DM_RPL_StateDone");
    case TStepState::Failed: return L("DM_RPL_StateFailed");
    case TStepState::Stopped: return L("DM_TIP_BulkStopped");
    case TStepState::Skipped: return L("DM_RPL_Skipped");
    case TStepState::Running: return L("DM_RPL_StateRunning") + QString(" %1%").arg(s.Progress);
    case TStepState::NotRun: break;
  }
  return {};
}

// Shared setup of both tables: read-only, with one whole row selectable at a time.
QTableWidget* MakeTable(QWidget* owner, int columns) {
  auto* t = new QTableWidget(0, columns, owner);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->verticalHeader()->hide();
  t->horizontalHeader()->setStretchLastSection(true);
  return t;
}

void SetRow(QTableWidget* t, int row, const QStringList& cells) {
  for (int c = 0; c < cells.size(); ++c) {
    QTableWidgetItem* item = t->item(row, c);
    if (!item) t->setItem(row, c, item = new QTableWidgetItem);
    // Text is set only when it changed, so the redraw on every tick leaves unchanged cells alone.
    if (item->text() != cells[c]) item->setText(cells[c]);
  }
}
}  // namespace

TReplaceUnitForm::TReplaceUnitForm(TProject& project, TIPNode& unit, QWidget* parent)
    : QDialog(parent), FProject(project), FUnit(unit) {
  setObjectName("ReplaceUnitForm");
  setWindowModality(Qt::ApplicationModal);
  resize(760, 560);
  auto* outer = new QVBoxLayout(this);
  FPrompt = new QLabel(this);
  outer->addWidget(FPrompt);
  FCandidates = MakeTable(this, 6);
  outer->addWidget(FCandidates, 2);
  auto* options = new QHBoxLayout;
  FFirmwareLabel = new QLabel(this);
  FFirmware = new QLineEdit(this);
  options->addWidget(FFirmwareLabel);
  options->addWidget(FFirmware, 1);
  outer->addLayout(options);
  FSkipParams = new QCheckBox(this);
  outer->addWidget(FSkipParams);
  FSteps = MakeTable(this, 3);
  // One fixed row per replacement step, filled by ShowSteps.
  FSteps->setRowCount(static_cast<int>(kReplaceStepCount));
  // Every step's line in full, without scrolling.
  FSteps->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  FSteps->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  FSteps->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  outer->addWidget(FSteps, 2);
  FStatus = new QLabel(this);
  FStatus->setWordWrap(true);
  outer->addWidget(FStatus);
  auto* buttons = new QHBoxLayout;
  for (const char* key : {"DM_RPL_Scan", "DM_RPL_Browse", "DM_RPL_Start", "DM_RPL_Stop", "DM_RPL_Retry"})
    buttons->addWidget(FButtons.Add(this, key));
  buttons->addStretch(1);
  buttons->addWidget(FButtons.Add(this, "DM_RPL_Close"));
  outer->addLayout(buttons);
  // Browse sits beside the package's line.
  options->addWidget(Button("DM_RPL_Browse"));

  connect(Button("DM_RPL_Scan"), &QPushButton::clicked, this, [this] { RunUserCommand([this] { Scan(); }); });
  connect(Button("DM_RPL_Start"), &QPushButton::clicked, this, [this] { RunUserCommand([this] { StartRun(); }); });
  connect(Button("DM_RPL_Stop"), &QPushButton::clicked, this, [this] { RunUserCommand([this] { StopRun(); }); });
  connect(Button("DM_RPL_Retry"), &QPushButton::clicked, this, [this] { RunUserCommand([this] { RetryRun(); }); });
  connect(Button("DM_RPL_Close"), &QPushButton::clicked, this, [this] { close(); });
  connect(Button("DM_RPL_Browse"), &QPushButton::clicked, this, [this] {
    const QString file = AskFirmwareFile ? AskFirmwareFile()
                                         : QFileDialog::getOpenFileName(this, QString(), QString(), "*.zip");
    if (!file.isEmpty()) FFirmware->setText(file);
  });
  // Start depends on a selected candidate, so any change of selection rechecks the buttons.
  connect(FCandidates, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  FTimer.setInterval(100);
  connect(&FTimer, &QTimer::timeout, this, [this] { RunUserCommand([this] { Tick(); }); });

  // The transceiver and exchange live as long as the form and are lent to each run.
  FFiles = std::make_unique<TFileTransceiver>();
  FExchange = MakeDeviceExchange();
  ApplyLanguage();
  ShowSteps();
  UpdateButtons();
}

TReplaceUnitForm::~TReplaceUnitForm() {
  FTimer.stop();
  FRun.reset();
  FDiscovery.reset();
}

void TReplaceUnitForm::ApplyLanguage() {
  setWindowTitle(L("DM_RPL_Caption") + " - " + Q(FUnit.Name));
  FPrompt->setText(L("DM_RPL_PickUnit"));
  FFirmwareLabel->setText(L("DM_RPL_FirmwareLabel"));
  FSkipParams->setText(L("DM_RPL_SkipParams"));
  FButtons.ApplyLanguage();
  QStringList heads;
  for (const char* k : kCandidateColumns) heads << L(k);
  FCandidates->setHorizontalHeaderLabels(heads);
  heads.clear();
  for (const char* k : kStepColumns) heads << L(k);
  FSteps->setHorizontalHeaderLabels(heads);
  ShowCandidates();
  ShowSteps();
}

bool TReplaceUnitForm::Running() const { return FRun && FRun->Running(); }

void TReplaceUnitForm::Scan() {
  if (Running()) return;
  FRun.reset();  // its replies come through the scan it started with
  // A new scan replaces any earlier one.
  FDiscovery = std::make_unique<TReplaceDiscovery>(true);
  FList.clear();
  // FFoundCount is the number of finds last turned into candidates; zero makes the first tick with
  // any find rebuild the list.
  FFoundCount = 0;
  ShowCandidates();
  const std::string why = FDiscovery->Open();
  FStatus->setText(Q(why));
  // A non-empty reason means the scan did not open. The reason is shown and the discovery dropped,
  // so Start stays disabled and the next tick stops the timer.
  if (!why.empty()) FDiscovery.reset();
  FTimer.start();
  UpdateButtons();
}

void TReplaceUnitForm::StartRun() {
  const int row = FCandidates->currentRow();
  // Needs an open scan and a selected row inside the current candidate list.
  if (Running() || !FDiscovery || row < 0 || row >= static_cast<int>(FList.size())) return;
  if (!FFiles->Open()) ErrorMsg(LangStr("DM_ERR_CANT_OPEN_RES_PORT"));
  TReplaceOptions o;
  o.FirmwarePackage = S(FFirmware->text().trimmed());
  o.SkipParams = FSkipParams->isChecked();
  o.Bind = TDiscoveryOptions::FromRuntime().BindAddress;
  FRun = std::make_unique<TUnitReplacement>(FProject, FUnit, *FDiscovery, *FExchange, *FFiles, o);
  // When Start fails, the run is dropped, so Stop and Retry stay disabled.
  if (!FRun->Start(FList[static_cast<size_t>(row)].Node)) {
    const std::string why = FRun->Error();
    FRun.reset();
    UpdateButtons();
    ErrorMsg(why);  // nothing was written to the unit
  }
  FStatus->clear();
  FTimer.start();
  ShowSteps();
  UpdateButtons();
}

void TReplaceUnitForm::StopRun() {
  // The run is kept after Stop, so its step results stay on screen.
  if (FRun) FRun->Stop();
  ShowSteps();
  UpdateButtons();
}

void TReplaceUnitForm::RetryRun() {
  if (!FRun || Running()) return;
  // Retry applies only to a run that has ended; a refused retry shows the run's reason if it gives
  // one.
  if (!FRun->Retry()) {
    if (!FRun->Error().empty()) ErrorMsg(FRun->Error());
    return;
  }
  FTimer.start();
  ShowSteps();
  UpdateButtons();
}

void TReplaceUnitForm::Tick() {
  if (FRun) FRun->Tick();
  // Candidates are rebuilt only while no run exists and only when the number of finds changed. For
  // example, going from 3 finds to 4 rebuilds the list, but 4 finds with changed details do not.
  if (FDiscovery && !FRun) {
    const std::vector<TNetIPNode> found = FDiscovery->Found();
    if (found.size() != FFoundCount) {
      FFoundCount = found.size();
      FList = ReplacementCandidates(found, FProject, &FUnit);
      ShowCandidates();
    }
  }
  ShowSteps();
  UpdateButtons();
  // With no run going and no scan kept, there is nothing left to poll.
  if (!Running() && !FDiscovery) FTimer.stop();
}

void TReplaceUnitForm::ShowCandidates() {
  // The selected row is restored after the refill, so a growing list keeps the user's pick.
  const int keep = FCandidates->currentRow();
  FCandidates->setRowCount(static_cast<int>(FList.size()));
  for (size_t i = 0; i < FList.size(); ++i) {
    const TReplaceCandidate& c = FList[i];
    // Factory comes before Resumable, which comes before not in the project; a duplicate serial is
    // added to any of them.
    QString note = c.Factory ? L("DM_RPL_Factory") : c.Resumable ? L("DM_RPL_Resumable") : L("DM_RPL_NotInProject");
    if (c.DuplicateSerial) note += "; " + L("DM_RPL_DupNote");
    SetRow(FCandidates, static_cast<int>(i),
           {Q(c.Node.Serialno), Q(c.Node.Mac), Q(c.Node.IP), QString::number(c.Node.Nodeid), Q(c.Node.DevType), note});
  }
  if (keep >= 0 && keep < FCandidates->rowCount()) FCandidates->selectRow(keep);
}

void TReplaceUnitForm::ShowSteps() {
  for (size_t i = 0; i < kReplaceStepCount; ++i) {
    const TReplaceStep step = static_cast<TReplaceStep>(i);
    QStringList cells{Q(ReplaceStepCaption(step)), QString(), QString()};
    if (FRun) {
      // Steps() is indexed like the table rows, one entry per TReplaceStep value.
      const TReplaceStepResult& s = FRun->Steps()[i];
      cells[1] = StateText(s);
      cells[2] = Q(s.Message);
    }
    SetRow(FSteps, static_cast<int>(i), cells);
  }
}

void TReplaceUnitForm::UpdateButtons() {
  const bool running = Running();
  const bool picked = FCandidates->currentRow() >= 0 && !FList.empty();
  Button("DM_RPL_Scan")->setEnabled(!running);
  Button("DM_RPL_Browse")->setEnabled(!running);
  Button("DM_RPL_Start")->setEnabled(!running && picked && FDiscovery);
  // Stop is offered while running, unless a step has already failed.
  Button("DM_RPL_Stop")->setEnabled(running && !FRun->FailedStep());
  // Retry needs an ended run with a failed step.
  Button("DM_RPL_Retry")->setEnabled(!running && FRun && FRun->FailedStep().has_value());
  Button("DM_RPL_Close")->setEnabled(!running);
  FFirmware->setEnabled(!running);
  FSkipParams->setEnabled(!running);
}

void TReplaceUnitForm::closeEvent(QCloseEvent* e) {
  // A running replacement keeps the window open; otherwise the run and then the scan end before it
  // closes.
  if (Running()) {
    e->ignore();
    MsgBox(LangStr("DM_RPL_StopFirst"));
    return;
  }
  FTimer.stop();
  FRun.reset();
  FDiscovery.reset();  // the scan ends with the window
  e->accept();         // not QDialog's: its reject() would come back here
}

void TReplaceUnitForm::reject() {
  // Escape comes through reject(), and it is refused in the same way while a replacement runs.
  if (Running()) {
    MsgBox(LangStr("DM_RPL_StopFirst"));
    return;
  }
  QDialog::reject();
}
