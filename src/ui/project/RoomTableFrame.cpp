/*
 * Fills the room table from station rows and sends only the Name and Input cells back to the
 * object on a user post. Build calls DeclareFields once, then FillRow runs for each loaded row;
 * CopyFromObject serves both loading and a refresh after another grid changed the object.
 */
#include "ui/project/RoomTableFrame.h"

TRoomTableFrame::TRoomTableFrame(QWidget* parent) : TStationTableFrame(TRowSet::RoomTable, parent) { Build(); }

// ID, NodeType and IPNodeID are the keys the base table uses to find a row's object again; NodeID,
// DeviceRT and LogicAddr are display only.
void TRoomTableFrame::DeclareFields(TMyADODataSet& ds) {
  ds.AddStringField("ID", 32);
  ReadOnlyNumber(ds.AddIntegerField("NodeID"));
  ds.AddStringField("Input", 10);
  ds.AddStringField("Name", 100);
  ReadOnlyNumber(ds.AddIntegerField("DeviceRT"));
  ds.AddStringField("LogicAddr", 10).ReadOnly = true;
  ds.AddStringField("NodeType", 10);
  ds.AddStringField("IPNodeID", 32);
}

std::vector<TGridColumn> TRoomTableFrame::Columns() const {
  std::vector<TGridColumn> c;
  c.push_back(GridCol("NodeID", "DM_LABEL_NodeID", TColumnKind::ckReadOnly, 70));
  c.push_back(GridCol("Name", "DM_LABEL_Name", TColumnKind::ckText, 200));
  c.push_back(GridCol("Input", "DM_LABEL_Input", TColumnKind::ckText, 90));
  // The stored DeviceRT number, from DeviceRTOfKind, is shown by the label listed for it.
  c.push_back(GridCol("DeviceRT", "DM_LABEL_DeviceRT", TColumnKind::ckChoice, 140,
                      {{int32_t(1), "", "DM_LABEL_CS"},
                       {int32_t(2), "", "DM_LABEL_DS"},
                       {int32_t(3), "", "DM_LABEL_IM"},
                       {int32_t(4), "", "DM_LABEL_GardUnit"}}));
  c.push_back(GridCol("LogicAddr", "DM_LABEL_LogicAddr", TColumnKind::ckReadOnly, 100));
  for (const char* hidden : {"ID", "NodeType", "IPNodeID"})
    c.push_back(HiddenCol(hidden));
  return c;
}

void TRoomTableFrame::FillRow(TMyADODataSet& ds, const TStationRow& row) {
  ds.FieldByName("NodeID").SetAsInteger(row.IPNode->NodeID);
  ds.FieldByName("DeviceRT").SetAsInteger(DeviceRTOfKind(row.Kind));
  ds.FieldByName("LogicAddr").SetAsString(RowLogicAddr(row, TRowSet::RoomTable));
  CopyFromObject(ds, *row.Object, *row.IPNode);
}

void TRoomTableFrame::CopyFromObject(TMyADODataSet& ds, const TBaseDeviceNode& object, const TIPNode&) {
  ds.FieldByName("Input").SetAsString(object.Input);
  ds.FieldByName("Name").SetAsString(object.Name);
}

// NodeID, DeviceRT and LogicAddr are derived on load, so they are never written to the object.
void TRoomTableFrame::WriteToObject(TMyADODataSet& ds, TBaseDeviceNode& object) {
  object.Name = ds.FieldByName("Name").AsString();
  object.Input = ds.FieldByName("Input").AsString();
}
