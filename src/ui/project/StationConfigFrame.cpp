/*
 * Station grids for one unit. A TStationConfig owns the data set and the station logic; this frame
 * binds a grid to it, relays its node-change reports through FOnNodeChange, and drives the online
 * check with a 100 ms timer. The host calls SetIPNode, then SetProject. Check Online posts pending
 * edits, starts the check, polls CheckTick until it reports done, then stops the check and the
 * indicator. Indoor-monitor frames add the unicode-name and virtual-address columns and post a
 * device type as soon as one is picked.
 */
#include "ui/project/StationConfigFrame.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "i18n/Messages.h"
#include "ui/widgets/ActivityIndicator.h"
#include "ui/widgets/DataSetGrid.h"
#include "ui/widgets/QtText.h"
#include "ui/widgets/WindowKeys.h"

namespace {

// An empty Value becomes a default TFieldValue rather than an empty string value.
std::vector<TChoiceItem> ToGridChoices(const std::vector<TSlotChoice>& list) {
  std::vector<TChoiceItem> out;
  for (const auto& c : list)
    out.push_back({c.Value.empty() ? TFieldValue{} : TFieldValue{c.Value}, c.Text, nullptr});
  return out;
}

// Uni_Name, which starts hidden, and VirtualAddr exist only for dntIM. Their visibility and
// choices depend on the project, so SetProject sets them.
std::vector<TGridColumn> StationColumns(const TStationConfig& config) {
  const bool im = config.NodeType() == dntIM;
  std::vector<TGridColumn> cols;
  cols.push_back(GridCol("Enabled", "DM_LABEL_Enabled", TColumnKind::ckCheck, 60));
  cols.push_back(GridCol("Address", "DM_LABEL_Addr", TColumnKind::ckReadOnly, 60));
  cols.push_back(GridCol("Name", "DM_LABEL_Name", TColumnKind::ckText, 150));
  if (im) cols.push_back(GridCol("Uni_Name", "DM_LABEL_DSUniName", TColumnKind::ckText, 150, {}, false));
  cols.push_back(GridCol("ViewID", "DM_LABEL_DevType", TColumnKind::ckChoice, 200, ToGridChoices(config.ViewChoices())));
  cols.push_back(GridCol("Input", "DM_LABEL_Input", TColumnKind::ckText, 70));
  // Each state value the check can write is listed with its label, dtUnknown included.
  cols.push_back(GridCol("State", "DM_LABEL_State", TColumnKind::ckState, 90, {{int32_t(dtUnknown), "", "DM_LABEL_Unchecked"},
                         {int32_t(dtOnline), "", "DM_LABEL_Online"},
                         {int32_t(dtOffline), "", "DM_LABEL_Offline"}}));
  // No choices are given here; SetProject fills them from VirtualChoices once the project is
  // known.
  if (im) cols.push_back(GridCol("VirtualAddr", "DM_LABEL_VirtualAddr", TColumnKind::ckChoice, 160));
  cols.push_back(GridCol("Brief", "DM_LABEL_Brief", TColumnKind::ckText, 200));
  return cols;
}

}  // namespace

TStationConfigFrame::TStationConfigFrame(uint8_t deviceNodeType, QWidget* parent)
    : TContentPage(parent),
      FConfig(std::make_unique<TStationConfig>(deviceNodeType)),
      FGrid(new TDataSetGrid(this)),
      FCheckButton(new QPushButton(this)) {
  auto* lay = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  bar->addWidget(FCheckButton);
  bar->addStretch(1);
  lay->addLayout(bar);
  lay->addWidget(FGrid, 1);
  // The indicator is a child of the grid, so it is drawn over it.
  FIndicator = new TActivityIndicator(FGrid);

  // The grid is bound before HookDataSet runs. FOnNodeChange is read inside the lambda at call
  // time, so the host may set it after construction.
  FGrid->SetDataSet(&FConfig->DataSet(), StationColumns(*FConfig));
  FConfig->HookDataSet();
  FConfig->FOnNodeChange = [this](TBaseDeviceNode& n, TDeviceNodeNotifyEventType e) {
    if (FOnNodeChange) FOnNodeChange(n, e);
  };
  if (deviceNodeType == dntIM) WatchDeviceTypeChoice();

  FTimer.setInterval(100);
  connect(&FTimer, &QTimer::timeout, this, [this] { CheckTick(); });
  BindButtonKey(FCheckButton, "DM_Btn_CheckOnline");
  connect(FCheckButton, &QPushButton::clicked, this, [this] { RunUserCommand([this] { CheckOnline(); }); });
  ApplyLanguage();
}

// The timer stops first so no CheckTick runs during teardown. The grid is deleted here while
// FConfig's data set still exists; as a Qt child it would otherwise be deleted in the base
// destructor, after FConfig is gone.
TStationConfigFrame::~TStationConfigFrame() {
  FTimer.stop();
  FConfig->StopCheck();  // closes the transceiver
  delete FGrid;          // it unhooks the data set, which must still be there
  FGrid = nullptr;
}

// Only the pointers are stored; nothing is loaded until SetProject.
void TStationConfigFrame::SetIPNode(TIPNode* node, TDeviceNodes* nodes) {
  FConfig->FIPNode = node;
  FConfig->FNodes = nodes;
}

// The text columns are widened only after the project data is in.
void TStationConfigFrame::SetProject(TProject* project) {
  FConfig->SetProject(project);
  if (FConfig->NodeType() == dntIM) {
    FGrid->SetColumnVisible("Uni_Name", FConfig->ShowUniName());
    FGrid->SetChoices("VirtualAddr", ToGridChoices(FConfig->VirtualChoices()));
  }
  FGrid->GrowTextColumnsToContents();
}

void TStationConfigFrame::QueryLeave() { FGrid->PostPending(); }

void TStationConfigFrame::PostPendingEdit() { FGrid->PostPendingEdit(); }

void TStationConfigFrame::ApplyLanguage() {
  FCheckButton->setText(L("DM_Btn_CheckOnline"));
  FGrid->ApplyLanguage();
}

// A monitor's device type is posted as soon as it is chosen.
void TStationConfigFrame::WatchDeviceTypeChoice() {
  TMyADODataSet& d = FConfig->DataSet();
  // ViewID is remembered when a row enters edit, so dataChanged can tell a new device type from
  // any other cell change.
  connect(FGrid->Model(), &TDataSetModel::DataSetStateChanged, this, [this, &d] {
    if (d.State() == TDataSetState::dsEdit) FViewIDAtEdit = d.FieldByName("ViewID").AsString();
  });
  // Changes made while not editing, or while the config itself is writing (InternalEdit), are
  // ignored. Picking a different type changes ViewID and queues a post; retyping a Name leaves
  // ViewID equal, so nothing is posted.
  connect(FGrid->Model(), &QAbstractItemModel::dataChanged, this, [this, &d] {
    if (d.State() != TDataSetState::dsEdit || FConfig->InternalEdit()) return;
    std::string now = d.FieldByName("ViewID").AsString();
    if (now == FViewIDAtEdit) return;
    FViewIDAtEdit = now;
    // After the cell editor has handed over its value.
    QTimer::singleShot(0, this, [this] {
      // The state is checked again because the row may have been posted or cancelled before the
      // queued call runs.
      if (FGrid && FConfig->DataSet().State() == TDataSetState::dsEdit) FGrid->PostPendingEdit();
    });
  });
}

// If a pending edit fails to post, the check never starts. The timer is stopped before StartCheck
// so a new run begins from a stopped state; a false StartCheck goes straight to CheckEnded.
void TStationConfigFrame::CheckOnline() {
  if (!FGrid->PostPending()) return;
  FTimer.stop();
  if (!FConfig->StartCheck()) {  // no stations (an open failure has shown its box)
    CheckEnded();
    return;
  }
  FIndicator->Start();
  FTimer.start();
}

// done starts true, so if the lambda is left without assigning it, the check ends rather than
// polling again.
void TStationConfigFrame::CheckTick() {
  bool done = true;
  RunUserCommand([&] { done = FConfig->CheckTick(); });
  if (done) CheckEnded();
}

// Both a finished check and a failed start end here; StopCheck closes the transceiver.
void TStationConfigFrame::CheckEnded() {
  FTimer.stop();
  FConfig->StopCheck();
  FIndicator->Stop();
}

// Any type other than dntCS or dntDS gets the indoor-monitor frame.
TStationConfigFrame* NewStationConfigFrame(uint8_t deviceNodeType, QWidget* parent) {
  if (deviceNodeType == dntCS) return new TCSConfigFrame(parent);
  if (deviceNodeType == dntDS) return new TDSConfigFrame(parent);
  return new TIMConfigFrame(parent);
}
