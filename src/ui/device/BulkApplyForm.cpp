/*
 * A two-page dialog in a QStackedWidget. Page 0 chooses the items, in a QTableWidget filled from
 * the choice, and the targets, in a view on TApplyTargetModel. Page 1 shows the run through
 * TApplyRunModel. Start reads the ticks, builds a TBulkParamApply over a device exchange and
 * switches to page 1. From then on FTimer calls Tick and repaints the changed rows until the run
 * stops running. Stop, Cancel and closing the window all stop the run, and the destructor detaches
 * the run model before the run is freed.
 */
#include "ui/device/BulkApplyForm.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPalette>
#include <algorithm>
#include <unordered_map>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engines/EngineText.h"
#include "engines/ResRun.h"
#include "i18n/Messages.h"
#include "i18n/TextFill.h"
#include "model/Project.h"
#include "library/DevicePage.h"
#include "ui/device/DeviceExchange.h"
#include "ui/download/ProgressDelegate.h"
#include "ui/download/SyncDisplay.h"
#include "ui/widgets/ButtonRow.h"
#include "ui/widgets/QtText.h"

namespace {

const char* const kChooseKeys[] = {"DM_FLT_Btn_File", "DM_Btn_SelAll", "DM_Btn_UnSelAll", "DM_Btn_Start",
                                   "APP_Btn_Cancel"};
const char* const kRunKeys[] = {"DM_Btn_Stop", "DM_Btn_RetryFailed", "DM_Btn_Close"};

// Space over several selected rows ticks them all (or unticks them all when the
// current row is ticked): an estate's units are chosen by a range, not one by one.
class TSpaceTicksRows : public QObject {
public:
  // Parented to the view and installed as its event filter, so it lives exactly as long as the
  // view.
  explicit TSpaceTicksRows(QTableView* view) : QObject(view), FView(view) { view->installEventFilter(this); }

protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Space)
      return QObject::eventFilter(obj, e);
    const QModelIndexList rows = FView->selectionModel()->selectedRows();
    // With fewer than two rows selected the key passes on to the view's own handling.
    if (rows.size() < 2) return QObject::eventFilter(obj, e);
    QAbstractItemModel* m = FView->model();
    // The current row's tick decides the direction: if it is unticked, every selected row is
    // ticked. A row whose setData refuses, such as a device that does not fit, keeps its state.
    const QModelIndex current = m->index(FView->currentIndex().row(), 0);
    const bool on = current.data(Qt::CheckStateRole).toInt() != Qt::Checked;
    for (const QModelIndex& r : rows) m->setData(m->index(r.row(), 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    // Consumes the key so the view does not toggle the current row a second time.
    return true;
  }

private:
  QTableView* FView;
};

template <class TView>
TView* Styled(TView* g) {
  g->verticalHeader()->hide();
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->horizontalHeader()->setStretchLastSection(true);
  return g;
}

QTableWidget* NewGrid(QWidget* parent, int columns) {
  auto* g = Styled(new QTableWidget(parent));
  g->setColumnCount(columns);
  return g;
}

// A view of many rows: every row has the same height, so none is measured.
QTableView* NewView(QWidget* parent, QAbstractItemModel* model) {
  auto* v = Styled(new QTableView(parent));
  // A fixed row height lets the view skip measuring each of its many rows.
  v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  v->setModel(model);
  return v;
}

// The cell's item, made when missing; kept otherwise, since a tick's own
// change signal may be what asks for the rows again.
QTableWidgetItem* Cell(QTableWidget* g, int row, int col, const QString& text) {
  QTableWidgetItem* item = g->item(row, col);
  // After setItem the grid owns the new item.
  if (!item) g->setItem(row, col, item = new QTableWidgetItem);
  item->setText(text);
  return item;
}

}  // namespace

TBulkApplyForm::TBulkApplyForm(TProject& project, const TDevicePage& page, QWidget* parent)
    : QDialog(parent),
      FProject(project),
      FChoice(project, page.FDeviceID),
      FStack(new QStackedWidget(this)),
      FSource(new QLabel),
      FItemsLabel(new QLabel),
      FTargetsLabel(new QLabel),
      FItems(NewGrid(this, 3)),
      FTargetModel(new TApplyTargetModel(FChoice, this)),
      FRunModel(new TApplyRunModel(this)),
      FBars(new TProgressDelegate(this)) {
  // Made here rather than in the initialiser list: FTargetModel and FRunModel are declared, and so
  // initialised, after FTargets and FRun.
  FTargets = NewView(this, FTargetModel);
  new TSpaceTicksRows(FTargets);
  FRun = NewView(this, FRunModel);
  FRun->setItemDelegateForColumn(colRunProgress, FBars);
  setObjectName("BulkApplyForm");
  auto* choose = new QWidget;
  auto* chooseLay = new QVBoxLayout(choose);
  chooseLay->addWidget(FSource);
  chooseLay->addWidget(FItemsLabel);
  chooseLay->addWidget(FItems, 1);
  chooseLay->addWidget(FTargetsLabel);
  chooseLay->addWidget(FTargets, 2);
  FChooseButtons = new TButtonRow(choose, {std::begin(kChooseKeys), std::end(kChooseKeys)}, "DM_Btn_Start");
  chooseLay->addLayout(FChooseButtons);
  FStack->addWidget(choose);

  auto* run = new QWidget;
  auto* runLay = new QVBoxLayout(run);
  runLay->addWidget(FRun, 1);
  FRunButtons = new TButtonRow(run, {std::begin(kRunKeys), std::end(kRunKeys)}, "DM_Btn_Close");
  runLay->addLayout(FRunButtons);
  FStack->addWidget(run);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(FStack);

  // itemChanged also fires for every cell that ShowChoice writes, and FFilling skips those. A
  // user's tick reads all ticks back, refits the choice and redraws both lists.
  connect(FItems, &QTableWidget::itemChanged, this, [this](QTableWidgetItem*) {
    if (FFilling) return;
    ReadTicks();
    FChoice.Refit();
    ShowChoice();
  });
  connect(Button("DM_FLT_Btn_File"), &QPushButton::clicked, this, [this] { RunUserCommand([this] { FileClicked(); }); });
  connect(Button("DM_Btn_Start"), &QPushButton::clicked, this, [this] { RunUserCommand([this] { StartClicked(); }); });
  for (const bool on : {true, false})
    connect(Button(on ? "DM_Btn_SelAll" : "DM_Btn_UnSelAll"), &QPushButton::clicked, this, [this, on] {
      FChoice.TickAll(on);
      FTargetModel->Refresh();
    });
  connect(Button("APP_Btn_Cancel"), &QPushButton::clicked, this, &QDialog::reject);
  connect(Button("DM_Btn_Stop"), &QPushButton::clicked, this, [this] { StopClicked(); });
  connect(Button("DM_Btn_RetryFailed"), &QPushButton::clicked, this, [this] { RunUserCommand([this] { RetryClicked(); }); });
  connect(Button("DM_Btn_Close"), &QPushButton::clicked, this, [this] { close(); });
  FTimer.setInterval(kTickInterval);
  connect(&FTimer, &QTimer::timeout, this, [this] { RunUserCommand([this] { TimerTick(); }); });

  // Filled only after the signals are connected; ShowChoice sets FFilling, so this first fill does
  // not trigger the item handler.
  FChoice.FromPage(page);
  ShowChoice();
  ApplyLanguage();
  resize(820, 620);
}

TBulkApplyForm::~TBulkApplyForm() {
  FTimer.stop();
  // The run's callback captures `this`, so it is cleared before the form goes away.
  if (FApply) FApply->OnProjectChange = nullptr;
  FRunModel->SetRun(nullptr, {});  // the list never reads a freed run
  FApply.reset();  // releases what is still outstanding
}

QPushButton* TBulkApplyForm::Button(const char* key) const {
  if (QPushButton* b = FChooseButtons->Button(key)) return b;
  return FRunButtons->Button(key);
}

void TBulkApplyForm::ApplyLanguage() {
  setWindowTitle(L("DM_FLT_BulkCaption"));
  FSource->setText(FChoice.SourceName().empty() ? L("DM_FLT_FromPage")
                                                : Q(FillText(LangStr("DM_FLT_FromFile"), {FChoice.SourceName()})));
  FItemsLabel->setText(L("DM_FLT_Items"));
  FTargetsLabel->setText(L("DM_FLT_Targets"));
  FItems->setHorizontalHeaderLabels({L("DM_FLT_ColItem"), "ID", L("DM_FLT_ColValue")});
  FTargetModel->ApplyLanguage();
  FRunModel->ApplyLanguage();
  FChooseButtons->ApplyLanguage();
  FRunButtons->ApplyLanguage();
}

void TBulkApplyForm::ShowChoice() {
  FFilling = true;
  auto& items = FChoice.Items();
  FItems->setRowCount(static_cast<int>(items.size()));
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    QTableWidgetItem* c = Cell(FItems, i, colItemCaption, Q(items[i].Item.Caption));
    c->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    c->setCheckState(items[i].Selected ? Qt::Checked : Qt::Unchecked);
    Cell(FItems, i, colItemID, QString::number(items[i].Item.ID));
    Cell(FItems, i, colItemValue, Q(items[i].Item.Value));
  }
  FTargetModel->Refresh();
  FFilling = false;
  FItems->resizeColumnsToContents();
  FTargets->resizeColumnsToContents();
}

void TBulkApplyForm::ReadTicks() {
  auto& items = FChoice.Items();
  for (int i = 0; i < FItems->rowCount() && i < static_cast<int>(items.size()); ++i)
    items[i].Selected = FItems->item(i, colItemCaption)->checkState() == Qt::Checked;
}

void TBulkApplyForm::FileClicked() {
  const QString file =
      AskParamFile ? AskParamFile()
                   : QFileDialog::getOpenFileName(this, QString(), QString(), "Parameter File (*.pvf);;All File (*)");
  // An empty path means the dialog was cancelled, and the choice is left as it was.
  if (file.isEmpty()) return;
  try {
    FChoice.FromFile(PathS(file));
  } catch (const EAbort&) {
    throw;  // its box was shown
  } catch (const std::exception& e) {
    ErrorMsg(PathS(file) + ": " + e.what());
  }
  // Runs even after a failed load, so the grids and the source label show whatever the choice
  // holds afterwards.
  ShowChoice();
  ApplyLanguage();
}

void TBulkApplyForm::StartClicked() {
  ReadTicks();
  TApplySource source = FChoice.ChosenSource();
  std::vector<TApplyTarget> targets = FChoice.ChosenTargets();
  if (source.Items.empty() || targets.empty()) ErrorMsg(LangStr("DM_FLT_NothingChosen"));
  FExchange = MakeDeviceExchange();
  if (!FExchange) ErrorMsg(EngineText("DM_ERR_CANT_OPEN_RES_PORT", "Can't open resource transfer port!"));
  FApply = std::make_unique<TBulkParamApply>(*FExchange, &FProject.ValueStoreManager);
  FApply->MaxParallel = MaxParallel;
  // Looks up the form's OnProjectChange when the notice arrives, so it may be set or changed after
  // the run starts.
  FApply->OnProjectChange = [this] {
    if (OnProjectChange) OnProjectChange();
  };
  FApply->Start(std::move(source), std::move(targets));
  FStack->setCurrentIndex(1);
  ShowRunRows();
  FTimer.start();
}

void TBulkApplyForm::StopClicked() {
  if (!FApply) return;
  FApply->Stop();
  ShowRunRows();
}

void TBulkApplyForm::RetryClicked() {
  // A retry is only taken once the run has stopped running.
  if (!FApply || FApply->Running()) return;
  FApply->RetryFailed();
  ShowRunRows();
  FTimer.start();
}

void TBulkApplyForm::TimerTick() {
  if (!FApply) return FTimer.stop();
  FApply->Tick();
  ShowRunRows();
}

void TBulkApplyForm::ShowRunRows() {
  // The first call after Start, while the model is still empty, maps each target's DeviceID to its
  // name. It then lists one name per run row in row order, or an empty name when none is found.
  // Later calls only Update.
  if (FRunModel->rowCount() == 0 && !FApply->Rows().empty()) {
    std::unordered_map<std::string, const std::string*> names;
    for (const TApplyChoiceTarget& c : FChoice.Targets()) names.emplace(c.Target.DeviceID, &c.Name);
    std::vector<std::string> shown;
    for (const TApplyRow& r : FApply->Rows()) {
      auto it = names.find(r.Target.DeviceID);
      shown.push_back(it == names.end() ? std::string() : *it->second);
    }
    FRunModel->SetRun(FApply.get(), std::move(shown));
    FRun->resizeColumnsToContents();
  } else {
    FRunModel->Update();
  }
  // The timer stops once the run stops running; Retry starts it again.
  if (!FApply->Running()) FTimer.stop();
  ShowButtons();
}

void TBulkApplyForm::ShowButtons() {
  const bool running = FApply && FApply->Running();
  Button("DM_Btn_Stop")->setEnabled(running);
  bool failed = false;
  if (FApply)
    for (const TApplyRow& r : FApply->Rows()) failed = failed || (!running && !r.Ok());
  Button("DM_Btn_RetryFailed")->setEnabled(failed);
}

void TBulkApplyForm::closeEvent(QCloseEvent* e) {
  // Devices not yet written stay as they are; what was verified is stored.
  if (FApply) FApply->Stop();
  FTimer.stop();
  QDialog::closeEvent(e);
}

void TBulkApplyForm::reject() {
  // Cancel and Esc stop the run just as closing the window does.
  if (FApply) FApply->Stop();
  FTimer.stop();
  QDialog::reject();
}
