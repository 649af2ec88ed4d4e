#pragma once
// The new-project window: name, description, mark, the IP segment and the
// numbers of units to generate.
#include <QDialog>
#include <memory>

#include "model/ProjectGenerator.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class TProjectPropertyForm : public QDialog {
  Q_OBJECT
public:
  explicit TProjectPropertyForm(QWidget* parent = nullptr);
  void ApplyLanguage();

  TNewProjectData Data() const;
  void SetData(const TNewProjectData& data);
  // The project the accepted values generate.
  std::unique_ptr<TProject> GetProjectData() const { return ::GetProjectData(Data()); }
  // Accepts when the values can be generated, else says why and stays open.
  void SaveClicked();

  QPushButton* SaveButton() const { return FSave; }

private:
  QLabel *FNameLabel, *FDescLabel, *FMarkLabel, *FSegLabel, *FGULabel, *FCSLabel, *FDSIMLabel;
  QLineEdit* FName;
  QPlainTextEdit* FDescription;
  QPlainTextEdit* FMark;
  QSpinBox* FSeg[3];
  QSpinBox* FGUCount;
  QSpinBox* FCSCount;
  QSpinBox* FDSIMCount;
  QCheckBox* FUnicode;
  QPushButton* FSave;
  QPushButton* FCancel;
};
