#pragma once
// The building grid of the project page: buildings are added, edited and
// deleted here, and each change is reported to the hosting frame.
#include <QPushButton>
#include <functional>
#include <string>

#include "dataset/DataSet.h"
#include "model/DeviceNode.h"
#include "ui/widgets/ContentPage.h"
#include "ui/widgets/DataSetGrid.h"

class TProject;
class TBuilding;

class TBuildingConfigFrame : public TContentPage {
  Q_OBJECT
public:
  explicit TBuildingConfigFrame(QWidget* parent = nullptr);

  void SetProject(TProject* project);
  void ReloadData() override;
  // Posts a pending new or edited row.
  void QueryLeave() override { FGrid->PostPending(); }
  void ApplyLanguage() override;

  // "Add", "Edit", "Delete" (user commands: errors show their box).
  void AddRow();
  void EditRow();
  void DeleteRow();

  // After the model changed: dnnetAdd / dnnetUpdate with the building; for
  // dnnetDelete the building (still in the project) and its ID, before it is removed.
  std::function<void(TDeviceNodeNotifyEventType event, TBuilding& building, const std::string& id)> OnNotify;
  // A deleted building has left the project (and no IP node refers to it).
  std::function<void(const std::string& id)> OnRemoved;

  TDataSetGrid* Grid() const { return FGrid; }
  TMyADODataSet& Data() { return FData; }
  QPushButton* AddButton() const { return FAdd; }
  QPushButton* EditButton() const { return FEdit; }
  QPushButton* DeleteButton() const { return FDelete; }

private:
  // Fills the data set from the project (ReloadData keeps the user's place around it).
  void LoadRows();
  void Validate(TMyADODataSet& ds);
  void Commit(TMyADODataSet& ds, bool inserting);
  void UpdateButtons();

  TMyADODataSet FData;
  TDataSetGrid* FGrid;
  QPushButton *FAdd, *FEdit, *FDelete;
  TProject* FProject = nullptr;
};
