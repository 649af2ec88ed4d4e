/*
 * Presents one editable grid row per IP node of the project. NodeID and IP are read-only, Name and
 * Input are typed in, and ID is a hidden key. The grid's commits write Name and Input back to the
 * matching node, mark the project modified and report the node's ID through OnChange. ReloadData
 * rebuilds all rows while keeping the user's place by ID. RefreshRow copies one node's current
 * values into its row.
 */
#include "ui/project/GatewayTableFrame.h"

#include "model/Project.h"
#include "ui/project/StationListBase.h"

TGatewayTableFrame::TGatewayTableFrame(QWidget* parent) : TContentPage(parent), FGrid(new TDataSetGrid(this)) {
  ReadOnlyNumber(FData.AddIntegerField("NodeID"));
  FData.AddStringField("Name", 100);
  FData.AddStringField("Input", 10);
  FData.AddStringField("ViewID", 32).ReadOnly = true;
  FData.AddStringField("IP", 20).ReadOnly = true;
  FData.AddStringField("ID", 32);
  FData.CreateDataSet();

  std::vector<TGridColumn> c;
  c.push_back(GridCol("NodeID", "DM_LABEL_NodeID", TColumnKind::ckReadOnly, 70));
  c.push_back(GridCol("IP", "DM_LABEL_IP", TColumnKind::ckReadOnly, 120));
  c.push_back(GridCol("Name", "DM_LABEL_Name", TColumnKind::ckText, 200));
  c.push_back(GridCol("ViewID", "DM_LABEL_DevType", TColumnKind::ckChoice, 220));
  c.push_back(GridCol("Input", "DM_LABEL_Input", TColumnKind::ckText, 90));
  // Hidden, but it is the key for ReloadKeepingPlace, WriteRow and Commit.
  c.push_back(HiddenCol("ID"));
  FGrid->SetDataSet(&FData, std::move(c));
  // The inserting flag is ignored; Commit locates the node by the row's ID.
  FGrid->OnCommit = [this](TMyADODataSet& ds, bool) { Commit(ds); };

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(4, 4, 4, 4);
  lay->addWidget(FGrid, 1);
}

void TGatewayTableFrame::SetProject(TProject* project) {
  FProject = project;
  ReloadData();
}

void TGatewayTableFrame::ReloadData() {
  FGrid->SetChoices("ViewID", AllViewChoices());  // the library may have changed
  FGrid->ReloadKeepingPlace([this] { LoadRows(); }, "ID");
}

void TGatewayTableFrame::LoadRows() {
  // Held for the whole rebuild, so the grid counts the appends as its own writes.
  TDataSetGrid::TInternalEdit internal(*FGrid);
  FData.DisableControls();
  // Close followed by CreateDataSet empties the set; without a project it stays empty.
  FData.Close();
  FData.CreateDataSet();
  if (FProject) {
    for (const auto& n : FProject->IPNodes) {
      FData.Append();
      FData.FieldByName("NodeID").SetAsInteger(n->NodeID);
      FData.FieldByName("Name").SetAsString(n->Name);
      FData.FieldByName("Input").SetAsString(n->Input);
      FData.FieldByName("ViewID").SetAsString(n->ViewID);
      FData.FieldByName("IP").SetAsString(n->IP);
      FData.FieldByName("ID").SetAsString(n->ID);
      FData.Post();
    }
  }
  // Leaves the first row current; ReloadKeepingPlace then moves back to the row with the
  // remembered ID.
  FData.First();
  FData.EnableControls();
}

void TGatewayTableFrame::RefreshRow(const std::string& ipNodeID) {
  // Skipped before the first load and when the node is no longer in the project.
  if (!FProject || !FData.Active()) return;
  TIPNode* n = FProject->IPNodes.GetNodeByID(ipNodeID);
  if (!n) return;
  // Only Input, Name and NodeID are rewritten; IP and ViewID stay as they were loaded.
  FGrid->WriteRow("ID", TFieldValue{ipNodeID}, [n](TMyADODataSet& ds) {
    ds.FieldByName("Input").SetAsString(n->Input);
    ds.FieldByName("Name").SetAsString(n->Name);
    ds.FieldByName("NodeID").SetAsInteger(n->NodeID);
  });
}

void TGatewayTableFrame::Commit(TMyADODataSet& ds) {
  if (!FProject) return;
  const std::string id = ds.FieldByName("ID").AsString();
  TIPNode* n = FProject->IPNodes.GetNodeByID(id);
  if (!n) return;  // gone meanwhile: the edit changes nothing
  n->Name = ds.FieldByName("Name").AsString();
  n->Input = ds.FieldByName("Input").AsString();
  // The flag is set before OnChange runs, so a listener already sees the project as modified.
  FProject->Modifyed = true;
  if (OnChange) OnChange(id);
}
