#pragma once
// The window from which a video slot's mapping is chosen: every public video
// resource of every unit, the slot's own unit included.
#include <QDialog>

#include "dataset/DataSet.h"
#include "shell/VResConfig.h"

class QPushButton;
class TDataSetGrid;

class TSelectVResForm : public QDialog {
  Q_OBJECT
public:
  explicit TSelectVResForm(QWidget* parent = nullptr);
  ~TSelectVResForm() override;

  // Lists the public resources and focuses the first row.
  void SetProject(TProject* project);
  // The focused row's resource and unit; all empty when no row is focused.
  TVResSelection GetSelID() const;
  void ApplyLanguage();

  TDataSetGrid* Grid() const { return FGrid; }
  QPushButton* OKButton() const { return FOK; }

private:
  void LoadVRes(const TProject& project);

  TMyADODataSet FData;
  TDataSetGrid* FGrid;
  QPushButton* FOK;
};
