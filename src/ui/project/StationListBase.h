#pragma once
// The common part of the flat station tables (room table, name list, and a
// building's door-station and indoor-monitor lists): rows walked from the
// project or one building, user edits written straight into the object a row
// stands for, and rows refreshed from the model when another grid changed it.
// The tables add and delete no rows.
#include <QVBoxLayout>
#include <functional>
#include <string>
#include <vector>

#include "dataset/DataSet.h"
#include "shell/StationRows.h"
#include "ui/widgets/ContentPage.h"
#include "ui/widgets/DataSetGrid.h"

// Every view of the device library as a choice (value: view ID), after an
// empty item; a stored view the library lacks shows as its ID.
std::vector<TChoiceItem> AllViewChoices();
// A number the grid shows as it is (0 included) and never lets the user change.
void ReadOnlyNumber(TMyIntegerField& f);

class TStationTableFrame : public TContentPage {
  Q_OBJECT
public:
  TStationTableFrame(TRowSet set, QWidget* parent = nullptr);

  // The table's object: the project, or one building of it (`building`).
  void SetProject(TProject* project, const TBuilding* building = nullptr);
  TProject* Project() const { return FProject; }
  const TBuilding* Building() const { return FBuilding; }

  // Empties the rows and loads them again from the model.
  void ReloadData() override;
  // Posts a pending row (the tables make no new rows, so only edits).
  void QueryLeave() override { FGrid->PostPending(); }
  // MakePost: posts a pending edit of an existing row.
  void PostPendingEdit() override { FGrid->PostPendingEdit(); }
  // UpdateNode by the row's ID: the row's kind and IP node name the object.
  void RefreshRow(const std::string& id) override;
  void UpdateNode(const std::string& id, const std::string& kind, const std::string& ipNodeID);
  void ApplyLanguage() override { FGrid->ApplyLanguage(); }

  // A user edit reached the model: (row ID, row kind, IP node ID).
  std::function<void(const std::string& rowID, const std::string& kind, const std::string& ipNodeID)> OnChange;

  TDataSetGrid* Grid() const { return FGrid; }
  TMyADODataSet& Data() { return FData; }

protected:
  // Called once by the derived constructor: declares the fields, binds the grid.
  void Build();
  virtual void DeclareFields(TMyADODataSet& ds) = 0;
  virtual std::vector<TGridColumn> Columns() const = 0;
  // Every cell of a new row.
  virtual void FillRow(TMyADODataSet& ds, const TStationRow& row) = 0;
  // The cells an UpdateNode copies from the model.
  virtual void CopyFromObject(TMyADODataSet& ds, const TBaseDeviceNode& object, const TIPNode& owner) = 0;
  // A user post: the object takes the row's editable cells.
  virtual void WriteToObject(TMyADODataSet& ds, TBaseDeviceNode& object) = 0;
  // Load hook for shown/hidden columns that follow the project.
  virtual void ProjectLoaded() {}

  QVBoxLayout* FLayout;
  TMyADODataSet FData;
  TDataSetGrid* FGrid;
  TProject* FProject = nullptr;
  const TBuilding* FBuilding = nullptr;

private:
  // Fills the data set from the project (ReloadData keeps the user's place around it).
  void LoadRows();
  void Commit(TMyADODataSet& ds);
  TRowSet FSet;
};
