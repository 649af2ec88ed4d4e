#pragma once
// The upgrade selection window: the firmware package (checked when chosen) and
// the IP nodes to upgrade with it.
#include <QDialog>
#include <functional>
#include <memory>

#include "engines/UpgradeSelection.h"

class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QLabel;
class QCheckBox;
class QSpinBox;

class TUpgradeSelForm : public QDialog {
  Q_OBJECT
public:
  explicit TUpgradeSelForm(TProject& project, QWidget* parent = nullptr);
  void ApplyLanguage();

  // Browse: asks for a file and takes it when it is a valid package.
  void BrowseClicked();
  // Takes `path` when it is a valid package; otherwise "Bad firmware file!".
  void ChooseFile(const QString& path);
  void OKClicked();
  void SelectAll(bool on);

  TUpgradeSelection& Selection() { return FSelection; }
  QTableWidget* Grid() const { return FGrid; }
  QLineEdit* FileBox() const { return FFile; }
  QPushButton* OKButton() const { return FOK; }
  QPushButton* CancelButton() const { return FCancel; }
  QLabel* PackageLabel() const { return FPackageInfo; }
  QSpinBox* PilotBox() const { return FPilots; }
  QCheckBox* SkipCurrentBox() const { return FSkipCurrent; }
  // The file dialog, replaceable by tests: the chosen path, or empty.
  std::function<QString()> AskFirmwareFile;

  static constexpr int colSelect = 0, colNodeID = 1, colIP = 2, colName = 3, colID = 4, colNodeType = 5,
                       colDevType = 6;

private:
  void ShowSelects();

  TUpgradeSelection FSelection;
  QLabel* FFileLabel;
  QLineEdit* FFile;
  QToolButton* FBrowse;
  QTableWidget* FGrid;
  QPushButton* FSelAll;
  QPushButton* FUnSelAll;
  QPushButton* FOK;
  QPushButton* FCancel;
  QLabel* FPackageInfo;
  QLabel* FPilotLabel;
  QSpinBox* FPilots;
  QCheckBox* FSkipCurrent;
  bool FFilling = false;
};
