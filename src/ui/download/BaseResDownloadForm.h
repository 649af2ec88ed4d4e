#pragma once
// The table download windows: a grid of the project's IP nodes, Start / Check /
// Stop over the selected ones and the progress and outcome per node, polled on
// a 100-ms timer. Each subclass names its table; the all-resources window runs
// the whole chain with one progress bar per table.
#include <QDialog>
#include <QTimer>
#include <memory>
#include <vector>

#include "engines/ResDownloadSession.h"

class QPushButton;
class TButtonRow;
class QTableWidget;
class TProgressDelegate;
class TProject;

class TBaseResDownloadForm : public QDialog {
  Q_OBJECT
public:
  // `chain`: one table kind, or the all-resources chain.
  TBaseResDownloadForm(std::vector<TTableKind> chain, const char* titleKey, QWidget* parent = nullptr);
  ~TBaseResDownloadForm() override;

  // Fills the grid from the project (and generates the gateway table once).
  void SetProject(TProject* project);
  virtual void ApplyLanguage();

  void StartClicked();
  void CheckClicked();
  void StopClicked();
  // Runs the last download or check again on the rows it ended with an error.
  void RetryFailedClicked();
  void SelectAll(bool on);
  void TimerTick();

  TResDownloadSession* Session() const { return FSession.get(); }
  QTableWidget* Grid() const { return FGrid; }
  QTimer& Timer() { return FTimer; }
  QPushButton* Button(const char* captionKey) const;
  // A download run's progress in percent; -1 in a cell that shows a check verdict.
  int Progress(int row, int step) const;
  // Column numbers.
  static constexpr int colSelect = 0, colNodeID = 1, colIP = 2, colName = 3, colSync = 4, colProgress = 5;
  int ColID() const { return colProgress + static_cast<int>(FChain.size()); }
  int ColBrief() const { return ColID() + 1; }

protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  // The caption of each progress column.
  virtual std::vector<const char*> ProgressCaptionKeys() const;

private:
  void Run(TResWorkType work);
  void Started(TResStartResult result);
  // Every row (start, stop, selection, language); ShowChangedRows on the timer.
  void ShowRows();
  void ShowChangedRows();
  void ShowRow(int row, bool checking);
  void ShowColours();
  void ShowProgress(int row, int step, int percent);
  void ShowCheckCell(int row, int step, const TTableCheck& check);
  void SetIdle(bool idle);

  std::vector<TTableKind> FChain;
  const char* FTitleKey;
  std::unique_ptr<TResDownloadSession> FSession;
  TProject* FProject = nullptr;  // for the project check at Start
  QTableWidget* FGrid;
  TProgressDelegate* FBars;
  QTimer FTimer;
  TButtonRow* FButtons;
  bool FFilling = false;
  std::vector<int> FShownColours;  // the bar colour of each progress column
  std::vector<int> FShownSync;     // per row: the Sychronize value shown (-1: show again)
};

// The six single-table windows.
class TGTDownloadForm : public TBaseResDownloadForm {
  Q_OBJECT
public:
  explicit TGTDownloadForm(QWidget* parent = nullptr);
};
class TRTDownloadForm : public TBaseResDownloadForm {
  Q_OBJECT
public:
  explicit TRTDownloadForm(QWidget* parent = nullptr);
};
// The DS name list: the Unicode variant (resource 2011) when the project's option is on.
class TDSNLDownloadForm : public TBaseResDownloadForm {
  Q_OBJECT
public:
  explicit TDSNLDownloadForm(QWidget* parent = nullptr);
};
class TIMNLDownloadForm : public TBaseResDownloadForm {
  Q_OBJECT
public:
  explicit TIMNLDownloadForm(QWidget* parent = nullptr);
};
class TVResDownloadForm : public TBaseResDownloadForm {
  Q_OBJECT
public:
  explicit TVResDownloadForm(QWidget* parent = nullptr);
};
class TIMMapGLDownloadForm : public TBaseResDownloadForm {
  Q_OBJECT
public:
  explicit TIMMapGLDownloadForm(QWidget* parent = nullptr);
};

// All six tables per node, one after another.
class TAllResDownloadForm : public TBaseResDownloadForm {
  Q_OBJECT
public:
  explicit TAllResDownloadForm(QWidget* parent = nullptr);

protected:
  std::vector<const char*> ProgressCaptionKeys() const override;
};
