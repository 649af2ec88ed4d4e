#pragma once
// "Apply to Other Units": first the items (a page's or a parameter file's)
// and the units and stations to take them, then the run with a row per
// device (progress, result), Stop and Retry failed. Choice and run are
// TBulkApplyChoice and TBulkParamApply; the window only shows them.
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

#include "shell/BulkApplyChoice.h"
#include "ui/device/ApplyRunModel.h"
#include "ui/device/ApplyTargetModel.h"

class QLabel;
class QStackedWidget;
class QTableView;
class QTableWidget;
class TProgressDelegate;
class TButtonRow;
class IParamExchange;
class TProject;

class TBulkApplyForm : public QDialog {
  Q_OBJECT
public:
  static constexpr int kTickInterval = 20;  // ms
  // colTick holds the tick box of the chooser's rows.
  static constexpr int colItemCaption = 0, colItemID = 1, colItemValue = 2;
  static constexpr int colTargetName = TApplyTargetModel::colName, colTargetNodeID = TApplyTargetModel::colNodeID,
                       colTargetAddr = TApplyTargetModel::colAddr, colTargetIP = TApplyTargetModel::colIP,
                       colTargetNote = TApplyTargetModel::colNote;
  static constexpr int colRunNodeID = TApplyRunModel::colNodeID, colRunAddr = TApplyRunModel::colAddr,
                       colRunIP = TApplyRunModel::colIP, colRunName = TApplyRunModel::colName,
                       colRunProgress = TApplyRunModel::colProgress, colRunResult = TApplyRunModel::colResult;

  // `page`: the values offered first; `ownDeviceID` is not offered as a target.
  TBulkApplyForm(TProject& project, const TDevicePage& page, QWidget* parent = nullptr);
  ~TBulkApplyForm() override;
  void ApplyLanguage();

  // Called after values were stored in the project.
  std::function<void()> OnProjectChange;
  // The file dialog, replaceable by tests: the chosen path, or empty.
  std::function<QString()> AskParamFile;
  // How many devices talk at once.
  int MaxParallel = TBulkParamApply::kDefaultMaxParallel;

  void FileClicked();
  void StartClicked();
  void StopClicked();
  void RetryClicked();
  void TimerTick();

  TBulkApplyChoice& Choice() { return FChoice; }
  TBulkParamApply* Run() const { return FApply.get(); }
  QTableWidget* ItemGrid() const { return FItems; }
  QTableView* TargetGrid() const { return FTargets; }
  QTableView* RunGrid() const { return FRun; }
  QLabel* SourceLabel() const { return FSource; }
  QPushButton* Button(const char* key) const;
  bool Running() const { return FTimer.isActive(); }

protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

private:
  void ShowChoice();
  void ShowRunRows();
  void ShowButtons();
  void ReadTicks();

  TProject& FProject;
  TBulkApplyChoice FChoice;
  std::unique_ptr<IParamExchange> FExchange;
  std::unique_ptr<TBulkParamApply> FApply;
  QStackedWidget* FStack;
  QLabel* FSource;
  QLabel* FItemsLabel;
  QLabel* FTargetsLabel;
  QTableWidget* FItems;
  QTableView* FTargets;
  QTableView* FRun;
  TApplyTargetModel* FTargetModel;
  TApplyRunModel* FRunModel;
  TProgressDelegate* FBars;
  TButtonRow* FChooseButtons;
  TButtonRow* FRunButtons;
  QTimer FTimer;
  bool FFilling = false;
};
