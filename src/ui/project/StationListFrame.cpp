/*
 * A station list with an online check, built on the shared station table. The columns follow the
 * list kind, with Uni_Name only in indoor-monitor lists. CheckOnline snapshots the rows; a 100 ms
 * timer then calls Tick, which for each row either sends an asynchronous check or polls the
 * pending one, then writes the result into the row's State cell and moves on. Finish releases the
 * command and the transceiver and enables the button again. FCmd, FTrans, FRun and FRunPos are
 * shared by CheckOnline, Tick and Finish.
 */
#include "ui/project/StationListFrame.h"

#include <QHBoxLayout>

#include "i18n/Messages.h"
#include "model/Project.h"
#include "ui/widgets/ActivityIndicator.h"
#include "ui/widgets/QtText.h"
#include "ui/widgets/WindowKeys.h"

TStationListFrame::TStationListFrame(TRowSet set, QWidget* parent)
    : TStationTableFrame(set, parent),
      FSet(set),
      FCheckBtn(new QPushButton(this)),
      FTimer(new QTimer(this)),
      FIndicator(nullptr) {
  // Build calls the virtual DeclareFields and Columns, which a base constructor could not dispatch
  // to this class, so it runs here. The indicator is created afterwards because it is placed over
  // the grid.
  Build();
  FIndicator = new TActivityIndicator(FGrid);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(FCheckBtn);
  buttons->addStretch(1);
  // Build has already added the grid to FLayout, so the button row goes below it.
  FLayout->addLayout(buttons);
  FTimer->setInterval(100);
  connect(FTimer, &QTimer::timeout, this, [this] { RunUserCommand([this] { Tick(); }); });
  BindButtonKey(FCheckBtn, "DM_Btn_CheckOnline");
  connect(FCheckBtn, &QPushButton::clicked, this, [this] { RunUserCommand([this] { CheckOnline(); }); });
  ApplyLanguage();
}

// The timer stops first so no Tick runs during teardown; then the pending command and the
// transceiver are released, in that order.
TStationListFrame::~TStationListFrame() {
  FTimer->stop();
  FCmd.reset();
  FTrans.reset();
}

void TStationListFrame::ApplyLanguage() {
  TStationTableFrame::ApplyLanguage();
  FCheckBtn->setText(L("DM_Btn_CheckOnline"));
}

void TStationListFrame::DeclareFields(TMyADODataSet& ds) {
  ds.AddStringField("ID", 32);
  ds.AddStringField("IP", 32).ReadOnly = true;
  ds.AddStringField("Address", 15).ReadOnly = true;
  ds.AddStringField("Name", 100);
  // Uni_Name exists only when IMList() holds, so every access to it here is guarded by the same
  // test.
  if (IMList()) ds.AddStringField("Uni_Name", 100);
  ds.AddStringField("Input", 10);
  TMyIntegerField& state = ds.AddIntegerField("State");
  state.ReadOnly = true;
  state.ZeroHide = false;
  ds.AddStringField("Brief", 200);
  // ViewID is read-only, so WriteToObject writes back the value the row already holds.
  ds.AddStringField("ViewID", 32).ReadOnly = true;
  // NodeID is kept as text, filled from the unit's numeric NodeID.
  ds.AddStringField("NodeID", 10).ReadOnly = true;
  ds.AddStringField("NodeType", 10);
  ds.AddStringField("IPNodeID", 32);
}

std::vector<TGridColumn> TStationListFrame::Columns() const {
  std::vector<TGridColumn> c;
  c.push_back(GridCol("NodeID", "DM_LABEL_NodeID", TColumnKind::ckReadOnly, 70));
  c.push_back(GridCol("IP", "DM_LABEL_IP", TColumnKind::ckReadOnly, 110));
  c.push_back(GridCol("Address", "DM_LABEL_Addr", TColumnKind::ckReadOnly, 70));
  c.push_back(GridCol("Name", "DM_LABEL_Name", TColumnKind::ckText, 180));
  if (IMList())
    c.push_back(GridCol("Uni_Name", "DM_LABEL_DSUniName", TColumnKind::ckText, 160));
  // The stored view is shown by name; this list offers no other.
  c.push_back(GridCol("ViewID", "DM_LABEL_DevType", TColumnKind::ckChoice, 200, AllViewChoices()));
  c.push_back(GridCol("Input", "DM_LABEL_Input", TColumnKind::ckText, 80));
  // FillRow starts every row at 0; the check later writes online or offline.
  c.push_back(GridCol("State", "DM_LABEL_State", TColumnKind::ckState, 100,
                      {{int32_t(0), "", "DM_LABEL_Unchecked"},
                       {int32_t(1), "", "DM_LABEL_Online"},
                       {int32_t(2), "", "DM_LABEL_Offline"}}));
  c.push_back(GridCol("Brief", "DM_LABEL_Brief", TColumnKind::ckText, 200));
  for (const char* hidden : {"ID", "NodeType", "IPNodeID"})
    c.push_back(HiddenCol(hidden));
  return c;
}

// IP, Address and State are set only on load. A refresh through CopyFromObject leaves them alone,
// so a checked State survives it.
void TStationListFrame::FillRow(TMyADODataSet& ds, const TStationRow& row) {
  ds.FieldByName("IP").SetAsString(row.IPNode->IP);
  ds.FieldByName("Address").SetAsString(row.Object->Addr);
  ds.FieldByName("State").SetAsInteger(0);
  CopyFromObject(ds, *row.Object, *row.IPNode);
}

void TStationListFrame::CopyFromObject(TMyADODataSet& ds, const TBaseDeviceNode& object, const TIPNode& owner) {
  ds.FieldByName("Input").SetAsString(object.Input);
  ds.FieldByName("Name").SetAsString(object.Name);
  ds.FieldByName("ViewID").SetAsString(object.ViewID);
  ds.FieldByName("Brief").SetAsString(object.Brief);
  if (IMList()) ds.FieldByName("Uni_Name").SetAsString(object.Uni_Name);
  // NodeID comes from the owning unit, so it is refreshed together with the object.
  ds.FieldByName("NodeID").SetAsString(std::to_string(owner.NodeID));
}

void TStationListFrame::WriteToObject(TMyADODataSet& ds, TBaseDeviceNode& object) {
  object.Name = ds.FieldByName("Name").AsString();
  object.Input = ds.FieldByName("Input").AsString();
  object.ViewID = ds.FieldByName("ViewID").AsString();
  object.Brief = ds.FieldByName("Brief").AsString();
  if (IMList()) object.Uni_Name = ds.FieldByName("Uni_Name").AsString();
}

// Uni_Name shows only when the project has EnableUnicode; with no project it stays hidden.
void TStationListFrame::ProjectLoaded() {
  if (IMList()) FGrid->SetColumnVisible("Uni_Name", FProject && FProject->EnableUnicode);
}

// ---- Check Online ---------------------------------------------------------------

void TStationListFrame::CheckOnline() {
  // Returns early while Checking() holds, when a pending post fails, or when the table has no
  // rows.
  if (Checking()) return;
  if (!FGrid->PostPending() || FData.IsEmpty()) return;
  // Finish resets FTrans, so the transceiver is created again on the next run, with CheckTimeOut
  // as its ReturnTimeOut.
  if (!FTrans) {
    FTrans = std::make_unique<TDeviceTransceiver>(LocalPort, RemotePort);
    FTrans->ReturnTimeOut = CheckTimeOut;
  }
  if (!FTrans->Open()) {
    FTrans.reset();
    ErrorMsg(LangStr("DM_ERR_CANT_OPEN_UDP_PORT"));
  }
  // The rows are taken now, so a click elsewhere in the grid does not change the walk.
  FRun.clear();
  // Each row's ID, IP, NodeType and Address is copied as display text by field index. For example,
  // three rows give three FRun entries with FRunPos at 0, and each later tick works on
  // FRun[FRunPos].
  const int id = FData.FieldByName("ID").Index(), ip = FData.FieldByName("IP").Index(),
            kind = FData.FieldByName("NodeType").Index(), addr = FData.FieldByName("Address").Index();
  auto text = [&](int row, int field) { return FData.Fields(field).FormatText(FData.ViewValue(row, field)); };
  for (int r = 0; r < FData.GetRecordCount(); ++r) FRun.push_back({text(r, id), text(r, ip), text(r, kind), text(r, addr)});
  FRunPos = 0;
  FData.First();
  // The button stays disabled until Finish.
  FCheckBtn->setEnabled(false);
  FIndicator->Start();
  FTimer->start();
}

// Handles one step per tick. With no pending command, the row's kind and address become a device
// address and a request is sent; if it went out, the tick ends and later ticks poll it. crsNone
// means no answer yet. Only crsExecSucc together with online gives dtOnline; every other outcome
// leaves dtOffline.
void TStationListFrame::Tick() {
  if (FRunPos >= FRun.size()) return Finish();
  // The row is copied because Finish, which may run just below, clears FRun before PostState uses
  // it.
  const TCheckRow row = FRun[FRunPos];
  int state = dtOffline;
  if (!FCmd) {
    uint16_t devAddr = 0;
    if (OnlineDeviceAddr(row.Kind, row.Address, devAddr) && FTrans->ASynCheckDevOnline(row.IP, devAddr, FCmd)) return;
    // No request could leave (no usable address or IP): the station counts as offline.
    FCmd.reset();
  } else {
    bool online = false;
    TCmdReturnStatus s = FTrans->CheckOnlineRet(*FCmd, online);
    if (s == crsNone) return;  // still waiting
    FCmd.reset();
    if (s == crsExecSucc && online) state = dtOnline;
  }
  // Move on first: a post that fails shows its box once and the walk goes on.
  if (++FRunPos >= FRun.size()) Finish();
  PostState(row.ID, state);
}

// Tick also reaches this when no rows are left, so a run always ends by releasing FCmd and FTrans.
void TStationListFrame::Finish() {
  FTimer->stop();
  FIndicator->Stop();
  FCmd.reset();
  FTrans.reset();
  FRun.clear();
  FCheckBtn->setEnabled(true);
}

// There are two paths. If the user has a row in edit or insert, the state goes into the stored row
// found by ID and the edit buffer is left alone. Otherwise the row is located, edited and posted,
// and an ID that is not found changes nothing. On a failed post the edit is cancelled and the
// exception passes on to the RunUserCommand around Tick.
void TStationListFrame::PostState(const std::string& id, int state) {
  if (FData.State() == TDataSetState::dsEdit || FData.State() == TDataSetState::dsInsert) {
    // The user is editing a row: the state goes into its row without posting that one.
    FData.WriteStoredRow(FData.FindRow("ID", TFieldValue{id}), [&] { FData.FieldByName("State").SetAsInteger(state); });
    return;
  }
  if (!FData.Locate("ID", {TFieldValue{id}})) return;
  try {
    FData.Edit();
    FData.FieldByName("State").SetAsInteger(state);
    FData.Post();  // a user post: the station takes the row, and the change is reported
  } catch (...) {
    if (FData.State() != TDataSetState::dsBrowse) FData.Cancel();
    throw;
  }
}
