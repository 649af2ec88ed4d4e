/*
 * The audit dialog shows one row per IP node of a project: a check cell, the report's columns,
 * then a progress bar in the last column. SetProject builds the rows and FRowIDs, which maps each
 * row to its unit ID. StartClicked builds a TInstallationAudit over the checked nodes and starts a
 * 100-ms timer; each TimerTick advances the audit, and ShowUnits copies every unit's cells, state
 * colour and progress into its row, then reapplies the "Problems only" filter. SetIdle switches
 * the buttons between idle and running, and Stop, close and Esc all stop the timer and any running
 * audit. Export writes CSV, HTML or PDF, chosen by the file's suffix.
 */
#include "ui/project/AuditInstallationForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QPageSize>
#include <QPdfWriter>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <fstream>

#include "engines/EngineText.h"
#include "i18n/Messages.h"
#include "i18n/TextFill.h"
#include "model/Project.h"
#include "net/FileTransceiver.h"
#include "net/NetRuntime.h"
#include "net/ParamTransceiver.h"
#include "shell/AuditReport.h"
#include "ui/widgets/ButtonRow.h"
#include "ui/widgets/QtText.h"
#include "shell/RunProgress.h"
#include "ui/widgets/StatusProgress.h"

namespace {

// Each caption key also serves as the lookup key for Button(), so SetIdle and the constructor find
// buttons by these same strings.
const char* const kButtons[] = {"DM_Btn_SelAll", "DM_Btn_UnSelAll", "DM_AUD_Start", "DM_AUD_Stop", "DM_AUD_Export",
                                "DM_Btn_Close"};
// The filter only offers the formats; ExportTo decides the format from the suffix of the path that
// is returned.
const char* const kExportFilter = "CSV (*.csv);;HTML (*.html);;PDF (*.pdf)";

// Background of a row's state cell: InStep, Problem and Offline each have their own colour, and
// any other state falls to the default one.
QColor StateColour(TUnitAuditState s) {
  switch (s) {
    case TUnitAuditState::InStep: return QColor(0xd4, 0xed, 0xda);
    case TUnitAuditState::Problem: return QColor(0xf8, 0xd7, 0xda);
    case TUnitAuditState::Offline: return QColor(0xe2, 0xe3, 0xe5);
    default: return QColor(0xff, 0xf3, 0xcd);
  }
}

// The stream state is checked after close(), so a failed open, a failed write or a failed flush
// all end in the ExportFailed message with the file's path filled in.
void WriteTextFile(const std::string& file, const std::string& text) {
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  f << text;
  f.close();
  if (!f) ErrorMsg(FillText(LangStr("DM_AUD_ExportFailed"), {file}));
}

}  // namespace

// The column count is the check column, one column per report caption, plus the progress column at
// the end; with 14 captions the grid has 16 columns and ColProgress() is 15.
TAuditInstallationForm::TAuditInstallationForm(QWidget* parent)
    : QDialog(parent), FGrid(new QTableWidget(this)), FProblemsOnly(new QCheckBox(this)) {
  setObjectName("AuditInstallationForm");
  FGrid->setColumnCount(colFirst + static_cast<int>(AuditColumnCaptions().size()) + 1);
  FGrid->verticalHeader()->hide();
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->horizontalHeader()->setStretchLastSection(true);
  FButtons = new TButtonRow(this, {std::begin(kButtons), std::end(kButtons)}, "DM_Btn_Close");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FProblemsOnly);
  layout->addWidget(FGrid);
  layout->addLayout(FButtons);
  connect(FProblemsOnly, &QCheckBox::toggled, this, [this](bool on) { SetProblemsOnly(on); });
  connect(Button("DM_Btn_SelAll"), &QPushButton::clicked, this, [this] { SelectAll(true); });
  connect(Button("DM_Btn_UnSelAll"), &QPushButton::clicked, this, [this] { SelectAll(false); });
  // Start and Export run through RunUserCommand, like the timer tick below; Stop and the selection
  // buttons call their methods directly.
  connect(Button("DM_AUD_Start"), &QPushButton::clicked, this, [this] { RunUserCommand([this] { StartClicked(); }); });
  connect(Button("DM_AUD_Stop"), &QPushButton::clicked, this, [this] { StopClicked(); });
  connect(Button("DM_AUD_Export"), &QPushButton::clicked, this, [this] { RunUserCommand([this] { ExportClicked(); }); });
  connect(Button("DM_Btn_Close"), &QPushButton::clicked, this, [this] { close(); });
  // Each timeout advances the audit by one Tick and redraws the grid, so the running audit is
  // driven only by this timer.
  FTimer.setInterval(100);
  connect(&FTimer, &QTimer::timeout, this, [this] { RunUserCommand([this] { TimerTick(); }); });
  resize(1280, 480);
  // The form starts idle with no audit: Stop and Export are disabled, and the ShowUnits inside
  // ApplyLanguage returns at once.
  SetIdle(true);
  ApplyLanguage();
}

// Stopping the timer first keeps a queued timeout from ticking an audit on a form that is being
// torn down.
TAuditInstallationForm::~TAuditInstallationForm() { FTimer.stop(); }

QPushButton* TAuditInstallationForm::Button(const char* captionKey) const { return FButtons->Button(captionKey); }

// The progress column is always the last column, whatever the number of report captions.
int TAuditInstallationForm::ColProgress() const { return FGrid->columnCount() - 1; }

// qobject_cast yields null when the cell is empty or holds another widget, so callers test the
// result.
QProgressBar* TAuditInstallationForm::Bar(int row) const {
  return qobject_cast<QProgressBar*>(FGrid->cellWidget(row, ColProgress()));
}

// The first header stays blank over the check cells; after the captions come the progress header,
// then a redraw from the current audit, if there is one.
void TAuditInstallationForm::ApplyLanguage() {
  setWindowTitle(L("DM_AUD_Caption"));
  QStringList headers = {QString()};
  for (const auto& c : AuditColumnCaptions()) headers << Q(c);
  headers << L("DM_AUD_ColProgress");
  FGrid->setHorizontalHeaderLabels(headers);
  FProblemsOnly->setText(L("DM_AUD_ProblemsOnly"));
  FButtons->ApplyLanguage();
  ShowUnits();
}

// Any running audit is stopped and dropped first, because its units belong to the previous
// project. Every row starts checked, and a null project leaves an empty grid.
void TAuditInstallationForm::SetProject(TProject* project) {
  StopClicked();
  FAudit.reset();
  FProject = project;
  FRowIDs.clear();
  FGrid->setRowCount(0);
  if (!project) return;
  FGrid->setRowCount(static_cast<int>(project->IPNodes.Count()));
  int row = 0;
  for (const auto& n : project->IPNodes) {
    FRowIDs.push_back(n->ID);
    auto* sel = new QTableWidgetItem;
    sel->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    sel->setCheckState(Qt::Checked);
    FGrid->setItem(row, colSelect, sel);
    TUnitAudit blank;
    blank.NodeID = n->NodeID;
    blank.IP = n->IP;
    blank.Name = n->Name;
    // Only the first three report cells are filled from this blank unit, which carries only
    // NodeID, IP and Name; the others stay empty until an audit reports.
    const auto cells = AuditRowCells(blank);
    for (size_t c = 0; c < cells.size(); ++c)
      FGrid->setItem(row, colFirst + static_cast<int>(c), new QTableWidgetItem(c < 3 ? Q(cells[c]) : QString()));
    auto* bar = new QProgressBar;
    bar->setRange(0, 100);
    bar->setValue(0);
    // The table takes ownership of the bar, and Bar() later finds it again through this cell.
    FGrid->setCellWidget(row, ColProgress(), bar);
    ++row;
  }
  FGrid->resizeColumnsToContents();
}

// This is a linear search over FRowIDs; -1 means the unit has no row, and both callers skip such
// units.
int TAuditInstallationForm::RowOf(const std::string& unitID) const {
  for (size_t i = 0; i < FRowIDs.size(); ++i)
    if (FRowIDs[i] == unitID) return static_cast<int>(i);
  return -1;
}

// While an audit is busy the checks are frozen, matching the Select buttons that SetIdle disables.
void TAuditInstallationForm::SelectAll(bool on) {
  if (FAudit && FAudit->Busy()) return;
  for (int r = 0; r < FGrid->rowCount(); ++r) FGrid->item(r, colSelect)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Start does nothing when there is no project, when an audit is busy, or when no checked row still
// matches a node in the project.
void TAuditInstallationForm::StartClicked() {
  if (!FProject || (FAudit && FAudit->Busy())) return;
  std::vector<TIPNode*> nodes;
  for (int r = 0; r < FGrid->rowCount(); ++r)
    if (FGrid->item(r, colSelect)->checkState() == Qt::Checked)
      if (TIPNode* n = FProject->IPNodes.GetNodeByID(FRowIDs[static_cast<size_t>(r)])) nodes.push_back(n);
  if (nodes.empty()) return;
  // The file transceiver is created once and reused by later runs. A failed Open of either
  // transceiver shows the resource-port error.
  if (!FFiles) {
    auto files = std::make_unique<TFileTransceiver>();
    if (!files->Open() || !ParameterTransceiver().Open())
      ErrorMsg(EngineText("DM_ERR_CANT_OPEN_RES_PORT", "Can't open resource transfer port!"));
    FFiles = std::move(files);
  }
  // The previous audit is released before the new one is built, and every bar returns to 0 so that
  // rows left out of this run show no stale progress.
  FAudit.reset();
  TAuditOptions options;
  // The audit binds to the runtime's address only when a network runtime exists; otherwise it uses
  // the default options.
  if (TNetRuntime* net = TNetRuntime::Current()) options.Bind = net->BindAddress();
  FAudit = std::make_unique<TInstallationAudit>(*FProject, *FFiles, ParameterTransceiver(), options);
  for (int r = 0; r < FGrid->rowCount(); ++r) Bar(r)->setValue(0);
  FAudit->Start(nodes);
  ShowUnits();
  SetIdle(false);
  FTimer.start();
}

// Stop may be called when nothing runs: it then only stops the timer and sets idle. This is why
// SetProject, closeEvent and reject call it unconditionally.
void TAuditInstallationForm::StopClicked() {
  FTimer.stop();
  if (FAudit && FAudit->Busy()) {
    FAudit->Stop();
    ShowUnits();
  }
  SetIdle(true);
}

// Tick returns whether the audit is still busy. On the first false the timer stops and SetIdle
// enables Export, provided the audit has units.
void TAuditInstallationForm::TimerTick() {
  if (!FAudit) return;
  const bool busy = FAudit->Tick();
  ShowUnits();
  ShowRunProgress(this, RunProgressText(*FAudit));
  if (!busy) {
    FTimer.stop();
    SetIdle(true);
  }
}

// Units without a row are skipped. The fourth report cell also takes the state's background, and
// bars follow each unit's Progress.
void TAuditInstallationForm::ShowUnits() {
  if (!FAudit) return;
  for (const TUnitAudit& u : FAudit->Units()) {
    const int row = RowOf(u.UnitID);
    if (row < 0) continue;
    const auto cells = AuditRowCells(u);
    for (size_t c = 0; c < cells.size(); ++c) {
      QTableWidgetItem* item = FGrid->item(row, colFirst + static_cast<int>(c));
      if (item) item->setText(Q(cells[c]));
    }
    if (QTableWidgetItem* state = FGrid->item(row, colFirst + 3)) state->setBackground(StateColour(u.State));
    if (QProgressBar* bar = Bar(row)) bar->setValue(u.Progress);
  }
  // States may have just changed, so the filter is reapplied to hide or show the rows now in step.
  SetProblemsOnly(FProblemsOnly->isChecked());
}

// Rows whose unit is absent from the audit count as not in step and stay visible. For example,
// with the box on and only row 2 InStep, only row 2 is hidden; unchecking the box shows every row
// again.
void TAuditInstallationForm::SetProblemsOnly(bool on) {
  std::vector<bool> inStep(FRowIDs.size(), false);
  if (FAudit)
    for (const TUnitAudit& u : FAudit->Units()) {
      const int row = RowOf(u.UnitID);
      if (row >= 0) inStep[static_cast<size_t>(row)] = u.State == TUnitAuditState::InStep;
    }
  for (int r = 0; r < FGrid->rowCount(); ++r) FGrid->setRowHidden(r, on && inStep[static_cast<size_t>(r)]);
}

// Select and Start work only when idle, and Stop only while running. Export also needs an audit
// with at least one unit, and the progress text is cleared when there is no audit.
void TAuditInstallationForm::SetIdle(bool idle) {
  for (const char* key : {"DM_Btn_SelAll", "DM_Btn_UnSelAll", "DM_AUD_Start"}) Button(key)->setEnabled(idle);
  Button("DM_AUD_Stop")->setEnabled(!idle);
  Button("DM_AUD_Export")->setEnabled(idle && FAudit && !FAudit->Units().empty());
  ShowRunProgress(this, FAudit ? RunProgressText(*FAudit) : std::string());
}

// An empty result means the dialog was cancelled. A name without a suffix becomes HTML, so
// "report" is saved as "report.html".
void TAuditInstallationForm::ExportClicked() {
  if (!FAudit || FAudit->Busy()) return;
  const QString proposed = "Audit.html";
  QString file = AskExportFile ? AskExportFile(proposed) : QFileDialog::getSaveFileName(this, QString(), proposed, kExportFilter);
  if (file.isEmpty()) return;
  if (QFileInfo(file).suffix().isEmpty()) file += ".html";
  ExportTo(file);
}

// The suffix is compared in lower case, so "A.CSV" is written as CSV; any other suffix, such as
// ".txt", gets the HTML report.
void TAuditInstallationForm::ExportTo(const QString& file) {
  if (!FAudit || !FProject) return;
  const auto& units = FAudit->Units();
  const QString suffix = QFileInfo(file).suffix().toLower();
  if (suffix == "csv") {
    WriteTextFile(PathS(file), AuditToCsv(units));
    return;
  }
  // The HTML report is headed by the project's name, its description and the current time.
  const std::string html = AuditToHtml({FProject->Name, FProject->Description, Now()}, units);
  if (suffix != "pdf") {
    WriteTextFile(PathS(file), html);
    return;
  }
  // The PDF is the same HTML laid out on A4 pages in landscape.
  QPdfWriter writer(file);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageOrientation(QPageLayout::Landscape);
  writer.setResolution(150);
  writer.setTitle(L("DM_AUD_ReportTitle"));
  QTextDocument doc;
  doc.setHtml(Q(html));
  // Laid out on a page 1.8 times A4 and scaled down onto it: sixteen columns fit without breaking words.
  doc.setPageSize(QSizeF(842 * 1.8, 595 * 1.8));
  doc.print(&writer);
  // Success is judged by the file existing and being non-empty, because print() reports nothing
  // back.
  if (!QFileInfo(file).exists() || QFileInfo(file).size() == 0)
    ErrorMsg(FillText(LangStr("DM_AUD_ExportFailed"), {PathS(file)}));
}

// Closing the window stops the timer and any running audit before the close is accepted.
void TAuditInstallationForm::closeEvent(QCloseEvent* e) {
  StopClicked();
  e->accept();
}

// Esc goes through reject(), so it stops the audit the same way that closing does.
void TAuditInstallationForm::reject() {
  StopClicked();
  QDialog::reject();
}

// Nothing opens without a project. The dialog's parent is the top-level window of `from`, and the
// dialog deletes itself when closed.
void OpenAuditInstallation(QWidget* from, TProject* project) {
  if (!project) return;
  auto* form = new TAuditInstallationForm(from ? from->window() : nullptr);
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->SetProject(project);
  form->setModal(true);  // the project stays open while its units are asked
  form->show();
}
