/*
 * Runs the Compare window over a TParamCompare. The constructor builds a five-column table and the
 * button row, loads the compare for the given device and starts a read at once. Each button runs
 * its action through RunUserCommand. Read and Write start a transfer in the compare, and the 5 ms
 * timer then calls Tick until the transfer stops running. After that the rows and the status are
 * redrawn, and a failed transfer's message is shown. ShowRows refills the table from the compare's
 * rows and keeps the ticks by item ID. ShowState enables the buttons and picks the status text
 * from the compare's state.
 */
#include "ui/device/ParamCompareForm.h"

#include <QFileDialog>
#include <algorithm>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engines/EngineText.h"
#include "i18n/Messages.h"
#include "ui/device/DeviceExchange.h"
#include "ui/widgets/ButtonRow.h"
#include "ui/widgets/QtText.h"

namespace {
// Keys of the button row, in display order; Button() and ShowState look buttons up by these same
// strings, so a renamed key must change everywhere it appears.
const char* const kKeys[] = {"DM_FLT_Btn_Read", "DM_FLT_Btn_File", "DM_FLT_Btn_Write", "DM_FLT_Btn_Take",
                             "DM_Btn_Close"};
}  // namespace

const QColor TParamCompareForm::kDiffers(0xff, 0xd8, 0xd0);

TParamCompareForm::TParamCompareForm(TParamType kind, const TApplyTarget& device, TValueStoreManager* stores,
                                     QWidget* parent)
    : QDialog(parent), FExchange(MakeDeviceExchange()), FStatus(new QLabel), FGrid(new QTableWidget(this)) {
  setObjectName("ParamCompareForm");
  FGrid->setColumnCount(5);
  FGrid->verticalHeader()->hide();
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->horizontalHeader()->setStretchLastSection(true);
  FButtons = new TButtonRow(this, {std::begin(kKeys), std::end(kKeys)}, "DM_Btn_Close");
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(FStatus);
  lay->addWidget(FGrid, 1);
  lay->addLayout(FButtons);

  // With no exchange there is no compare: FCompare stays null, every action returns early, and
  // ShowState reports that the port could not be opened.
  if (FExchange) {
    FCompare = std::make_unique<TParamCompare>(*FExchange, stores, kind);
    // The compare's hook forwards to the form's own callback at the moment it fires, so the owner
    // may set OnProjectChange after construction.
    FCompare->OnProjectChange = [this] {
      if (OnProjectChange) OnProjectChange();
    };
    // A failed load keeps all four action buttons disabled and shows the no-device-type text
    // instead of a diff count.
    FLoaded = FCompare->Load(device);
  }
  connect(Button("DM_FLT_Btn_Read"), &QPushButton::clicked, this, [this] { RunUserCommand([this] { ReadClicked(); }); });
  connect(Button("DM_FLT_Btn_File"), &QPushButton::clicked, this, [this] { RunUserCommand([this] { FileClicked(); }); });
  connect(Button("DM_FLT_Btn_Write"), &QPushButton::clicked, this, [this] { RunUserCommand([this] { WriteClicked(); }); });
  connect(Button("DM_FLT_Btn_Take"), &QPushButton::clicked, this, [this] { RunUserCommand([this] { TakeClicked(); }); });
  connect(Button("DM_Btn_Close"), &QPushButton::clicked, this, [this] { close(); });
  FTimer.setInterval(kTickInterval);
  connect(&FTimer, &QTimer::timeout, this, [this] { RunUserCommand([this] { TimerTick(); }); });
  ApplyLanguage();
  resize(860, 560);
  // The window opens already reading; ApplyLanguage runs first so the status and buttons exist in
  // their final text before ShowState touches them.
  ReadClicked();
}

TParamCompareForm::~TParamCompareForm() {
  // The timer is stopped and the hook cleared before the compare goes, so releasing it cannot tick
  // or call back into a form being destroyed.
  FTimer.stop();
  if (FCompare) FCompare->OnProjectChange = nullptr;
  FCompare.reset();  // releases an exchange still outstanding
}

QPushButton* TParamCompareForm::Button(const char* key) const { return FButtons->Button(key); }

void TParamCompareForm::ApplyLanguage() {
  setWindowTitle(L("DM_FLT_CompareCaption"));
  FGrid->setHorizontalHeaderLabels(
      {L("DM_FLT_ColItem"), "ID", L("DM_FLT_ColDevice"), L("DM_FLT_ColProject"), L("DM_FLT_ColFile")});
  FButtons->ApplyLanguage();
  ShowState();
}

void TParamCompareForm::ReadClicked() {
  // A click while a read is running, or with nothing loaded, only refreshes the state.
  if (!FCompare || !FLoaded || FCompare->Running()) return ShowState();
  FCompare->Start();
  // The timer runs only while there is a transfer to advance, in case Start ends at once.
  if (FCompare->Running()) FTimer.start();
  ShowState();
}

void TParamCompareForm::FileClicked() {
  if (!FCompare) return;
  const QString file =
      AskParamFile ? AskParamFile()
                   : QFileDialog::getOpenFileName(this, QString(), QString(), "Parameter File (*.pvf);;All File (*)");
  // Cancelling the dialog leaves the current file column as it was.
  if (file.isEmpty()) return;
  TApplySource source;
  try {
    source = LoadApplySource(PathS(file));
  } catch (const EAbort&) {
    // Load errors other than an abort are reported with the file's path in front.
    throw;  // its box was shown
  } catch (const std::exception& e) {
    ErrorMsg(PathS(file) + ": " + e.what());
  }
  FCompare->SetFile(std::move(source));
  // The file column comes from the compare's rows, so the table is redrawn after the file is set.
  ShowRows();
  ShowState();
}

void TParamCompareForm::WriteClicked() {
  if (!FCompare || FCompare->Running()) return;
  // The IDs come from the grid's check boxes, so only what the user sees ticked is written.
  const std::vector<int32_t> ids = Ticked();
  if (ids.empty() || !FCompare->StartWrite(ids)) ErrorMsg(LangStr("DM_FLT_NothingTicked"));
  FTimer.start();
  ShowState();
}

void TParamCompareForm::TakeClicked() {
  if (!FCompare || FCompare->Running()) return;
  const std::vector<int32_t> ids = Ticked();
  if (ids.empty()) ErrorMsg(LangStr("DM_FLT_NothingTicked"));
  FCompare->TakeIntoProject(ids);
  // Taking values changes the project column and the differing marks, hence the redraw.
  ShowRows();
  ShowState();
}

void TParamCompareForm::TimerTick() {
  if (!FCompare) return FTimer.stop();
  FCompare->Tick();
  // While still running, only Tick advances; rows are redrawn once the read or write has ended.
  if (FCompare->Running()) return;
  FTimer.stop();
  ShowRows();
  ShowState();
  // A failed read or write says why, as the page's own transfers do.
  if (!FCompare->Succeeded() && !FCompare->Message().empty()) MsgBox(FCompare->Message());
}

std::vector<int32_t> TParamCompareForm::Ticked() const {
  std::vector<int32_t> ids;
  for (int i = 0; i < FGrid->rowCount(); ++i)
    if (FGrid->item(i, colCaption)->checkState() == Qt::Checked) ids.push_back(FGrid->item(i, colID)->text().toInt());
  return ids;
}

void TParamCompareForm::ShowRows() {
  // Ticks are saved by item ID before the refill, so a re-read or a new file keeps them even if
  // rows move; for example, ticked IDs 12 and 40 stay ticked wherever those items land.
  const std::vector<int32_t> ticked = Ticked();
  const auto& rows = FCompare->Rows();
  FGrid->setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const TCompareRow& r = rows[i];
    const QString texts[] = {Q(r.Caption), QString::number(r.ID), Q(r.Shown(r.Device)), Q(r.Shown(r.Project)),
                             r.File ? Q(r.Shown(*r.File)) : QString()};
    for (int c = 0; c < 5; ++c) {
      QTableWidgetItem* item = FGrid->item(i, c);
      // Cells are reused row by row, and only missing ones are created; setRowCount has already
      // dropped surplus rows.
      if (!item) FGrid->setItem(i, c, item = new QTableWidgetItem);
      item->setText(texts[c]);
      item->setBackground(r.Differs ? QBrush(kDiffers) : QBrush());
    }
    // A library default stands in for a value the project does not store: grey and
    // italic, as on the pages.
    QTableWidgetItem* project = FGrid->item(i, colProject);
    QFont font = project->font();
    font.setItalic(r.ProjectIsDefault);
    project->setFont(font);
    project->setForeground(r.ProjectIsDefault ? QBrush(QColor(0x80, 0x80, 0x80)) : QBrush());
    QTableWidgetItem* tick = FGrid->item(i, colCaption);
    // A read-only item is the device's own: nothing to write or take.
    tick->setFlags(r.ReadOnly ? Qt::ItemIsSelectable : Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    const bool keep = std::find(ticked.begin(), ticked.end(), r.ID) != ticked.end();
    // Read-only rows lose their check box and are forced unchecked, so Ticked never returns their
    // IDs.
    tick->setCheckState(keep && !r.ReadOnly ? Qt::Checked : Qt::Unchecked);
  }
  FGrid->resizeColumnsToContents();
}

void TParamCompareForm::ShowState() {
  const bool busy = FCompare && FCompare->Running();
  // All four action buttons share one rule: a compare exists, its view loaded, and no transfer is
  // running.
  const bool ready = FCompare && FLoaded && !busy;
  for (const char* key : {"DM_FLT_Btn_Read", "DM_FLT_Btn_File", "DM_FLT_Btn_Write", "DM_FLT_Btn_Take"})
    Button(key)->setEnabled(ready);
  QString text;
  // The first matching case wins: no exchange, then nothing loaded, then a running transfer, then
  // a failed one. Otherwise the diff count replaces %d in the translated text.
  if (!FCompare) text = Q(EngineText("DM_ERR_CANT_OPEN_RES_PORT", "Can't open resource transfer port!"));
  else if (!FLoaded) text = L("DM_LABEL_NoAssignedDevType");
  else if (busy) text = FCompare->Writing() ? L("DM_FLT_Writing") : L("DM_FLT_Reading");
  else if (!FCompare->Succeeded()) text = Q(FCompare->Message());
  else text = L("DM_FLT_DiffCount").replace("%d", QString::number(FCompare->DiffCount()));
  FStatus->setText(text);
}
