#pragma once
// "Batch IP address configuration": tick IP nodes (by hand or by type), give
// a starting address, mask and gateway; OK hands out consecutive addresses.
#include <QDialog>
#include <vector>

#include "dataset/DataSet.h"
#include "shell/BatchIP.h"

class QComboBox;
class QSpinBox;
class TDataSetGrid;
class TProject;

class TBatchIPAssignForm : public QDialog {
  Q_OBJECT
public:
  TBatchIPAssignForm(TProject& project, QWidget* parent = nullptr);
  ~TBatchIPAssignForm() override;

  void ApplyLanguage();
  // Sets or clears Selected on every row of the chosen type; the current row stays.
  void SelectByType(bool on);
  // OK's checks; true (and the dialog accepted) when both pass.
  bool TryAccept();
  TBatchIPSettings Settings() const;
  // The rows in the project's order with their ticks.
  std::vector<TBatchIPRow> Rows() const;
  std::vector<TBatchIPAssignment> Assignments() const { return AssignBatchIP(Rows(), Settings()); }

  TDataSetGrid* Grid() const { return FGrid; }
  TMyADODataSet& Data() { return FData; }
  QSpinBox* IPField(int i) const { return FIP[i]; }
  QSpinBox* MaskField(int i) const { return FMask[i]; }
  QSpinBox* GatewayField(int i) const { return FGateway[i]; }
  QComboBox* TypeBox() const { return FType; }

private:
  TMyADODataSet FData;
  TDataSetGrid* FGrid;
  QSpinBox* FIP[4];
  QSpinBox* FMask[4];
  QSpinBox* FGateway[4];
  QComboBox* FType;
};
