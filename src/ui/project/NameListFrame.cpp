/*
 * Defines the name list page of the station table. It declares the dataset fields and the grid
 * columns, and copies between a station row and its device object. Only Input and Name go both
 * ways. LogicAddr is computed and read-only, and ID, NodeType and IPNodeID are hidden.
 */
#include "ui/project/NameListFrame.h"

TNameListFrame::TNameListFrame(QWidget* parent) : TStationTableFrame(TRowSet::NameList, parent) { Build(); }

void TNameListFrame::DeclareFields(TMyADODataSet& ds) {
  ds.AddStringField("ID", 32);
  ds.AddStringField("Input", 10);
  ds.AddStringField("Name", 100);
  ds.AddStringField("LogicAddr", 10).ReadOnly = true;
  ds.AddStringField("NodeType", 10);
  ds.AddStringField("IPNodeID", 32);
}

std::vector<TGridColumn> TNameListFrame::Columns() const {
  std::vector<TGridColumn> c;
  c.push_back(GridCol("Input", "DM_LABEL_Input", TColumnKind::ckText, 90));
  c.push_back(GridCol("Name", "DM_LABEL_Name", TColumnKind::ckText, 220));
  c.push_back(GridCol("LogicAddr", "DM_LABEL_LogicAddr", TColumnKind::ckReadOnly, 100));
  for (const char* hidden : {"ID", "NodeType", "IPNodeID"})
    c.push_back(HiddenCol(hidden));
  return c;
}

void TNameListFrame::FillRow(TMyADODataSet& ds, const TStationRow& row) {
  // LogicAddr is derived from the row and is never written back by WriteToObject.
  ds.FieldByName("LogicAddr").SetAsString(RowLogicAddr(row, TRowSet::NameList));
  CopyFromObject(ds, *row.Object, *row.IPNode);
}

// The IP node argument is unused; only Input and Name come from the object.
void TNameListFrame::CopyFromObject(TMyADODataSet& ds, const TBaseDeviceNode& object, const TIPNode&) {
  ds.FieldByName("Input").SetAsString(object.Input);
  ds.FieldByName("Name").SetAsString(object.Name);
}

// Only Name and Input reach the object; other fields of the row are left out.
void TNameListFrame::WriteToObject(TMyADODataSet& ds, TBaseDeviceNode& object) {
  object.Name = ds.FieldByName("Name").AsString();
  object.Input = ds.FieldByName("Input").AsString();
}
