#pragma once
// "Replace unit…": scans for units, lists those that may take the unit's place
// (serial number, MAC, address, node ID, type, why listed), and runs the
// replacement with a line per step. Stop ends the run; Retry starts it again at
// the step that failed. The window cannot be closed while anything runs.
// Thin: the steps, the list and the refusals are TUnitReplacement's and
// ReplacementCandidates'.
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "shell/ReplaceCandidates.h"
#include "ui/widgets/KeyedButtons.h"

class IParamExchange;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class TFileTransceiver;
class TReplaceDiscovery;
class TUnitReplacement;

class TReplaceUnitForm : public QDialog {
  Q_OBJECT
public:
  // Project and unit outlive the window (it is application-modal).
  TReplaceUnitForm(TProject& project, TIPNode& unit, QWidget* parent = nullptr);
  ~TReplaceUnitForm() override;

  void ApplyLanguage();
  void Scan();
  void StartRun();  // with the selected candidate
  void StopRun();
  void RetryRun();
  bool Running() const;

  QPushButton* Button(const char* captionKey) const { return FButtons.Button(captionKey); }
  QTableWidget* CandidateTable() const { return FCandidates; }
  QTableWidget* StepTable() const { return FSteps; }
  QLineEdit* FirmwareEdit() const { return FFirmware; }
  QCheckBox* SkipParamsBox() const { return FSkipParams; }
  QLabel* StatusLabel() const { return FStatus; }
  TUnitReplacement* Run() const { return FRun.get(); }
  size_t FoundCount() const { return FFoundCount; }  // answers the scan has had
  // The firmware package dialog, replaceable by tests: the chosen path, or empty.
  std::function<QString()> AskFirmwareFile;

protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

private:
  void Tick();
  void ShowCandidates();
  void ShowSteps();
  void UpdateButtons();

  TProject& FProject;
  TIPNode& FUnit;
  TKeyedButtons FButtons;
  QTableWidget* FCandidates;
  QTableWidget* FSteps;
  QLineEdit* FFirmware;
  QCheckBox* FSkipParams;
  QLabel* FPrompt;
  QLabel* FFirmwareLabel;
  QLabel* FStatus;
  QTimer FTimer;
  std::vector<TReplaceCandidate> FList;
  size_t FFoundCount = 0;
  std::unique_ptr<TFileTransceiver> FFiles;
  std::unique_ptr<IParamExchange> FExchange;
  std::unique_ptr<TReplaceDiscovery> FDiscovery;
  std::unique_ptr<TUnitReplacement> FRun;  // after what it uses: destroyed first
};
