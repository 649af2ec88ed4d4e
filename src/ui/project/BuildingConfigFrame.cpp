/*
 * The building grid edits an in-memory data set that mirrors the project's buildings. LoadRows
 * rebuilds the set from the project, and ReloadData keeps the current row by ID. When a row is
 * posted, the grid calls Validate, which refuses it through CheckBuildingRow, and then Commit,
 * which adds or updates the building in the project and reports it through OnNotify. DeleteRow
 * asks first, then removes the row and reports the deletion while the building still exists, and
 * only then removes it from the project and calls OnRemoved.
 */
#include "ui/project/BuildingConfigFrame.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "i18n/Messages.h"
#include "model/Project.h"
#include "model/Utility.h"
#include "shell/BuildingEdit.h"
#include "ui/project/StationListBase.h"
#include "ui/widgets/QtText.h"
#include "ui/widgets/WindowKeys.h"

namespace {
// Copies the current record into a TBuildingRow in the order ID, number, name, brief.
TBuildingRow RowOf(TMyADODataSet& ds) {
  return {ds.FieldByName("ID").AsString(), ds.FieldByName("BuildingNo").AsString(),
          ds.FieldByName("BuildingName").AsString(), ds.FieldByName("Brief").AsString()};
}
}  // namespace

TBuildingConfigFrame::TBuildingConfigFrame(QWidget* parent)
    : TContentPage(parent),
      FGrid(new TDataSetGrid(this)),
      FAdd(new QPushButton(this)),
      FEdit(new QPushButton(this)),
      FDelete(new QPushButton(this)) {
  FData.AddStringField("ID", 32);
  // Number and name may not be empty, and ApplyLanguage gives them the labels that the empty-field
  // messages use.
  FData.AddStringField("BuildingNo", 10).AllowEmpty = false;
  FData.AddStringField("BuildingName", 128).AllowEmpty = false;
  FData.AddStringField("Brief", 200);
  // Each new record gets a fresh GUID as its ID, which Commit uses as the new building's ID.
  FData.OnNewRecord = [](TMyADODataSet& ds) { ds.FieldByName("ID").SetAsString(GetGUIDStr()); };
  FData.CreateDataSet();

  std::vector<TGridColumn> c;
  c.push_back(GridCol("BuildingNo", "DM_LABEL_BuildingNo", TColumnKind::ckText, 90));
  c.push_back(GridCol("BuildingName", "DM_LABEL_BuildingName", TColumnKind::ckText, 220));
  c.push_back(GridCol("Brief", "DM_LABEL_Brief", TColumnKind::ckText, 300));
  // The ID travels with the grid as a hidden column, the key that ReloadKeepingPlace uses to find
  // the user's row again.
  c.push_back(HiddenCol("ID"));
  FGrid->SetDataSet(&FData, std::move(c));
  FGrid->OnValidate = [this](TMyADODataSet& ds, bool) { Validate(ds); };
  FGrid->OnCommit = [this](TMyADODataSet& ds, bool inserting) { Commit(ds, inserting); };

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(4, 4, 4, 4);
  lay->addWidget(FGrid, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {FAdd, FEdit, FDelete}) buttons->addWidget(b);
  buttons->addStretch(1);
  lay->addLayout(buttons);
  connect(FAdd, &QPushButton::clicked, this, [this] { RunUserCommand([this] { AddRow(); }); });
  connect(FEdit, &QPushButton::clicked, this, [this] { RunUserCommand([this] { EditRow(); }); });
  BindButtonKey(FDelete, "DM_Btn_Delete");
  connect(FDelete, &QPushButton::clicked, this, [this] { RunUserCommand([this] { DeleteRow(); }); });
  // Edit and Delete follow the row count through the model's reset, insert and remove signals.
  connect(FGrid->Model(), &QAbstractItemModel::modelReset, this, [this] { UpdateButtons(); });
  connect(FGrid->Model(), &QAbstractItemModel::rowsInserted, this, [this] { UpdateButtons(); });
  connect(FGrid->Model(), &QAbstractItemModel::rowsRemoved, this, [this] { UpdateButtons(); });
  ApplyLanguage();
  UpdateButtons();
}

void TBuildingConfigFrame::ApplyLanguage() {
  // The labels name the fields in the empty-field messages.
  FData.FieldByName("BuildingNo").SetDisplayLabel(LangStr("DM_LABEL_BuildingNo"));
  FData.FieldByName("BuildingName").SetDisplayLabel(LangStr("DM_LABEL_BuildingName"));
  FData.FieldByName("Brief").SetDisplayLabel(LangStr("DM_LABEL_Brief"));
  FGrid->ApplyLanguage();
  FAdd->setText(L("DM_Btn_Add"));
  FEdit->setText(L("DM_Btn_Edit"));
  FDelete->setText(L("DM_Btn_Delete"));
}

void TBuildingConfigFrame::SetProject(TProject* project) {
  FProject = project;
  ReloadData();
}

void TBuildingConfigFrame::ReloadData() {
  FGrid->ReloadKeepingPlace([this] { LoadRows(); }, "ID");
}

void TBuildingConfigFrame::LoadRows() {
  // Close followed by CreateDataSet empties the set, and DisableControls spans the append loop
  // until the first row is current again.
  TDataSetGrid::TInternalEdit internal(*FGrid);
  FData.DisableControls();
  FData.Close();
  FData.CreateDataSet();
  if (FProject) {
    for (const auto& b : FProject->Buildings) {
      FData.Append();
      FData.FieldByName("ID").SetAsString(b->ID);
      FData.FieldByName("BuildingNo").SetAsString(b->BuildingNo);
      FData.FieldByName("BuildingName").SetAsString(b->Name);
      FData.FieldByName("Brief").SetAsString(b->Brief);
      FData.Post();
    }
  }
  FData.First();
  FData.EnableControls();
  UpdateButtons();
}

void TBuildingConfigFrame::UpdateButtons() {
  // Edit and Delete need an active set with at least one row.
  const bool rows = FData.Active() && FData.ViewRowCount() > 0;
  FEdit->setEnabled(rows);
  FDelete->setEnabled(rows);
}

// A pending row that fails to post blocks the new row.
void TBuildingConfigFrame::AddRow() {
  if (!FProject || !FGrid->PostPending()) return;
  FData.Append();
}

void TBuildingConfigFrame::EditRow() {
  if (!FProject || FData.IsEmpty()) return;
  FData.Edit();
}

void TBuildingConfigFrame::DeleteRow() {
  if (!FProject || FData.ViewRowCount() == 0) return;
  if (FData.State() == TDataSetState::dsInsert) {
    FData.Cancel();  // a row never posted: nothing in the model to delete
    return;
  }
  // The user is asked before a posted row is deleted.
  if (!GetYN(LangStr("DM_TIP_QueryDeleteBuilding"))) return;
  // The ID is read before Delete, because the current record is gone afterwards.
  const std::string id = FData.FieldByName("ID").AsString();
  {
    TDataSetGrid::TInternalEdit internal(*FGrid);
    FData.Delete();
  }
  // The tree moves the building's units to Unassigned while the building still exists.
  if (TBuilding* b = FProject->Buildings.GetByID(id))
    if (OnNotify) OnNotify(dnnetDelete, *b, id);
  // The building leaves the project only after the notification, and OnRemoved runs last.
  RemoveBuilding(*FProject, id);
  if (OnRemoved) OnRemoved(id);
}

// CheckBuildingRow returns a message key, or an empty string when the row may be posted; the key
// is translated for the error box.
void TBuildingConfigFrame::Validate(TMyADODataSet& ds) {
  if (!FProject) return;
  std::string refusal = CheckBuildingRow(FProject->Buildings, RowOf(ds));
  if (!refusal.empty()) ErrorMsg(LangStr(refusal.c_str()));
}

// An insert always yields a building. An update may yield null, and then nothing is reported.
void TBuildingConfigFrame::Commit(TMyADODataSet& ds, bool inserting) {
  if (!FProject) return;
  TBuildingRow row = RowOf(ds);
  TBuilding* b = inserting ? &AddBuilding(*FProject, row) : UpdateBuilding(*FProject, row);
  if (b && OnNotify) OnNotify(inserting ? dnnetAdd : dnnetUpdate, *b, b->ID);
}
