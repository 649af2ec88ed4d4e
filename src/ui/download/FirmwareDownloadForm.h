#pragma once
// The firmware upgrade window: one row per IP node being upgraded with its step
// and progress, polled on a 200-ms timer; Add opens the selection window.
//
// Closing while upgrades run asks whether to stop them: Yes stops them, No
// keeps them running and only hides the window, which the next opening shows
// again with its rows (see Open), so no upgrade runs unseen.
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

#include "engines/FirmUpgradeList.h"

class QPushButton;
class TButtonRow;
class QTableWidget;
class QProgressBar;
class TProject;
class TUpgradeSelForm;

class TFirmwareDownloadForm : public QDialog {
  Q_OBJECT
public:
  explicit TFirmwareDownloadForm(QWidget* parent = nullptr);
  ~TFirmwareDownloadForm() override;

  // The window of `owner`'s top-level window: the hidden one whose upgrades
  // still run, or a new one. Given the project; not shown yet.
  static TFirmwareDownloadForm* Open(QWidget* owner, TProject* project);

  // Before the program ends: when `owner`'s window has upgrades still running
  // (its firmware window hidden or shown), asks whether to stop them. False
  // when the user keeps them, and the program must not end.
  static bool QueryExit(QWidget* owner);

  void SetProject(TProject* project) { FProject = project; }
  void ApplyLanguage();

  void AddClicked();
  void RemoveClicked();
  void ClearFinished();
  void ClearFailed();
  void ClearAll();
  // Starts the failed upgrades again in their rows.
  void RetryFailedClicked();
  void TimerTick();

  TFirmUpgradeList& List() { return FList; }
  QTableWidget* Grid() const { return FGrid; }
  QTimer& Timer() { return FTimer; }
  QPushButton* Button(const char* captionKey) const;
  QProgressBar* Bar(int row) const;
  // Runs the selection window; replaceable by tests. True when it closed with OK.
  std::function<bool(TUpgradeSelForm&)> ExecSelection;

  static constexpr int colNodeID = 0, colIP = 1, colName = 2, colSync = 3, colProgress = 4, colBrief = 5, colID = 6,
                       colLastState = 7;

protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  void showEvent(QShowEvent* e) override;

private:
  void ShowRows();
  // Asks whether to stop running upgrades; false when the window must stay.
  bool QueryClose();

  TProject* FProject = nullptr;
  TFirmUpgradeList FList;
  QTableWidget* FGrid;
  QTimer FTimer;
  TButtonRow* FButtons;
  bool FAsked = false;  // the close question was answered for this close
  bool FAskingHold = false;  // the held-pilot question is open
};
