#pragma once
// "Audit Installation": the project's units with a check box each; Start asks
// the selected ones, in parallel, what they hold (TInstallationAudit), with a
// progress bar per unit, polled on a 100-ms timer. "Problems only" hides the
// units in step; Export writes CSV, the HTML handover report, or a PDF made
// from the same HTML.
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

#include "shell/InstallationAudit.h"

class QCheckBox;
class QTableWidget;
class QProgressBar;
class TButtonRow;
class TProject;
class TFileTransceiver;

class TAuditInstallationForm : public QDialog {
  Q_OBJECT
public:
  explicit TAuditInstallationForm(QWidget* parent = nullptr);
  ~TAuditInstallationForm() override;

  void SetProject(TProject* project);
  void ApplyLanguage();
  void StartClicked();
  void StopClicked();
  void SelectAll(bool on);
  void TimerTick();
  void SetProblemsOnly(bool on);
  // Writes the last audit to `file`, by its suffix: .csv, .pdf, else HTML.
  void ExportTo(const QString& file);
  void ExportClicked();

  const TInstallationAudit* Audit() const { return FAudit.get(); }
  QTableWidget* Grid() const { return FGrid; }
  QCheckBox* ProblemsOnly() const { return FProblemsOnly; }
  QTimer& Timer() { return FTimer; }
  QPushButton* Button(const char* captionKey) const;
  QProgressBar* Bar(int row) const;
  // The file dialog of Export, replaceable by tests: the chosen path, or empty.
  std::function<QString(const QString& proposed)> AskExportFile;

  static constexpr int colSelect = 0, colFirst = 1;  // then the report's columns, then progress
  int ColProgress() const;

protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

private:
  void ShowUnits();
  void SetIdle(bool idle);
  int RowOf(const std::string& unitID) const;

  TProject* FProject = nullptr;
  std::unique_ptr<TFileTransceiver> FFiles;
  std::unique_ptr<TInstallationAudit> FAudit;
  std::vector<std::string> FRowIDs;  // unit ID of each grid row
  QTableWidget* FGrid;
  QCheckBox* FProblemsOnly;
  TButtonRow* FButtons;
  QTimer FTimer;
};

// Opens the window over the project, modal, for the Utility page.
void OpenAuditInstallation(QWidget* from, TProject* project);
