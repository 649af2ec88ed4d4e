#pragma once
// The gateway table: one row per IP node of the project, whatever its type
// and building; names and inputs are edited in place.
#include <QVBoxLayout>
#include <functional>
#include <string>

#include "dataset/DataSet.h"
#include "ui/widgets/ContentPage.h"
#include "ui/widgets/DataSetGrid.h"

class TProject;

class TGatewayTableFrame : public TContentPage {
  Q_OBJECT
public:
  explicit TGatewayTableFrame(QWidget* parent = nullptr);

  void SetProject(TProject* project);
  void ReloadData() override;
  void QueryLeave() override { FGrid->PostPending(); }
  void PostPendingEdit() override { FGrid->PostPendingEdit(); }
  // UpdateNode: the IP node's input, name and node ID into its row.
  void RefreshRow(const std::string& ipNodeID) override;
  void ApplyLanguage() override { FGrid->ApplyLanguage(); }

  // A user edit reached the model: the IP node's ID.
  std::function<void(const std::string& ipNodeID)> OnChange;

  TDataSetGrid* Grid() const { return FGrid; }
  TMyADODataSet& Data() { return FData; }

private:
  // Fills the data set from the project (ReloadData keeps the user's place around it).
  void LoadRows();
  void Commit(TMyADODataSet& ds);

  TMyADODataSet FData;
  TDataSetGrid* FGrid;
  TProject* FProject = nullptr;
};
