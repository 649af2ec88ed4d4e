/*
 * Shared machinery of the flat station tables. Build, called once from a derived constructor,
 * creates the fields and binds the grid, and routes each user post to Commit. SetProject stores
 * the scope and reloads. LoadRows walks CollectStationRows and lets the derived FillRow fill each
 * row. Commit and RefreshRow find a row's object again from its ID, NodeType and IPNodeID cells
 * and copy values one way or the other.
 */
#include "ui/project/StationListBase.h"

#include "library/LibRuntime.h"
#include "library/ViewManager.h"
#include "model/Project.h"

// The empty item comes first, then one (ViewID, DisplayText) item per library view in library
// order.
std::vector<TChoiceItem> AllViewChoices() {
  std::vector<TChoiceItem> items{{TFieldValue{}, "", nullptr}};
  try {
    TViewManager& lib = ViewLib();
    for (int i = 0; i < lib.Count(); ++i)
      items.push_back({TFieldValue{lib.Items(i)->ViewID()}, lib.Items(i)->DisplayText(), nullptr});
  } catch (const std::logic_error&) {
    // No library loaded (a frame shown on its own): only the empty item.
  }
  return items;
}

void ReadOnlyNumber(TMyIntegerField& f) {
  f.ReadOnly = true;
  f.ZeroHide = false;
}

TStationTableFrame::TStationTableFrame(TRowSet set, QWidget* parent)
    : TContentPage(parent), FLayout(new QVBoxLayout(this)), FGrid(new TDataSetGrid(this)), FSet(set) {
  FLayout->setContentsMargins(4, 4, 4, 4);
}

// The fields must exist before CreateDataSet, and the data set before the grid binds. The bool
// passed to OnCommit is ignored.
void TStationTableFrame::Build() {
  DeclareFields(FData);
  FData.CreateDataSet();
  FGrid->SetDataSet(&FData, Columns());
  FGrid->OnCommit = [this](TMyADODataSet& ds, bool) { Commit(ds); };
  FLayout->addWidget(FGrid, 1);
}

void TStationTableFrame::SetProject(TProject* project, const TBuilding* building) {
  FProject = project;
  FBuilding = building;
  ReloadData();
}

// ReloadKeepingPlace wraps LoadRows and uses the ID column to find the user's row again after the
// reload.
void TStationTableFrame::ReloadData() {
  FGrid->ReloadKeepingPlace([this] { LoadRows(); }, "ID");
}

// The key cells are set before FillRow, so every derived table has what Commit and RefreshRow
// need. With no project the table is left empty. ProjectLoaded runs last, after the rows and
// column widths.
void TStationTableFrame::LoadRows() {
  TDataSetGrid::TInternalEdit internal(*FGrid);
  FData.DisableControls();
  FData.Close();
  FData.CreateDataSet();
  if (FProject) {
    for (const TStationRow& row : CollectStationRows(*FProject, FBuilding, FSet)) {
      FData.Append();
      FData.FieldByName("ID").SetAsString(row.ID());
      FData.FieldByName("NodeType").SetAsString(row.Kind);
      FData.FieldByName("IPNodeID").SetAsString(row.IPNode->ID);
      FillRow(FData, row);
      FData.Post();
    }
  }
  FData.First();
  FData.EnableControls();
  FGrid->GrowTextColumnsToContents();
  ProjectLoaded();
}

// Does nothing before a project is set or while the data set is closed. WriteRow works on the row
// with a matching ID; if the object or its unit is gone, the row keeps its cells.
void TStationTableFrame::RefreshRow(const std::string& id) {
  if (!FProject || !FData.Active()) return;
  FGrid->WriteRow("ID", TFieldValue{id}, [this](TMyADODataSet& ds) {
    const std::string ipNodeID = ds.FieldByName("IPNodeID").AsString();
    TBaseDeviceNode* object =
        FindRowObject(*FProject, ds.FieldByName("NodeType").AsString(), ipNodeID, ds.FieldByName("ID").AsString());
    TIPNode* owner = FProject->IPNodes.GetNodeByID(ipNodeID);
    if (object && owner) CopyFromObject(ds, *object, *owner);
  });
}

void TStationTableFrame::UpdateNode(const std::string& id, const std::string&, const std::string&) {
  // Row IDs are unique (a station's ID, or a guard unit's own ID), and each
  // row carries its kind and IP node, which name the object.
  RefreshRow(id);
}

// Runs for each user post. The derived WriteToObject copies the editable cells, the project is
// marked modified, and OnChange reports the same three keys so other grids can refresh that row.
void TStationTableFrame::Commit(TMyADODataSet& ds) {
  if (!FProject) return;
  const std::string id = ds.FieldByName("ID").AsString();
  const std::string kind = ds.FieldByName("NodeType").AsString();
  const std::string ipNodeID = ds.FieldByName("IPNodeID").AsString();
  TBaseDeviceNode* object = FindRowObject(*FProject, kind, ipNodeID, id);
  if (!object) return;  // gone meanwhile: the edit changes nothing
  WriteToObject(ds, *object);
  FProject->Modifyed = true;
  if (OnChange) OnChange(id, kind, ipNodeID);
}
