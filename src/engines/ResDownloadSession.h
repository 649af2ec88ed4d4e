#pragma once
// What a table download window shows and does, without widgets: one grid row
// per IP node of the project, the selection, Start/Check/Stop over the selected
// rows through TResRun, and whether the window may close. The single-table
// windows use a chain of one table kind; the all-resources window uses
// AllResourcesChain(). The window's timer calls Tick every 100 ms.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engines/DownloadPlan.h"
#include "engines/ResRun.h"

class TFileTransceiver;
class TProject;

struct TResGridRow {
  bool Select = false;
  int NodeID = 0;
  std::string IP;
  std::string Name;
  std::string ID;  // the IP node's ID, the row's key
  int Sync = svUnchecked;
  std::vector<int> Progress;  // one bar per table of the chain
  std::vector<TTableCheck> Checks;  // the last check run: one verdict per table
  std::string Brief;
  bool Failed = false;  // the last run ended this row with an error
};

enum TResStartResult { rsrStarted, rsrNothingSelected, rsrPortError };

class TResDownloadSession {
public:
  // Fills the rows from the project's IP nodes, in the project's order, and
  // generates the gateway table once.
  TResDownloadSession(TProject& project, std::vector<TTableKind> chain);
  ~TResDownloadSession();
  TResDownloadSession(const TResDownloadSession&) = delete;
  TResDownloadSession& operator=(const TResDownloadSession&) = delete;

  // Opens the window's transceiver on first use, then starts a download
  // (rwtDownload) or check (rwtCheck) of every selected row.
  TResStartResult Start(TResWorkType work);
  // Runs the last download or check again on the rows it ended with an error,
  // whatever the selection; the other rows keep what they show.
  TResStartResult RetryFailed();
  bool AnyFailed() const;
  // Shows the workers' states in the rows; true while the run goes on.
  bool Tick();
  // The rows whose Sync, Progress, Checks, Brief or Failed changed since the
  // last call, in row order: a window redraws only those on its timer.
  std::vector<int> TakeChangedRows();
  // Stops the run (downloads in progress are cancelled); rows keep what they showed.
  void Stop();

  void SelectAll(bool on);
  bool Running() const;
  // The window refuses to close while a run is in progress.
  bool CanClose() const { return !Running(); }

  std::vector<TResGridRow>& Rows() { return FRows; }
  const std::vector<TResGridRow>& Rows() const { return FRows; }
  TResGridRow* RowByID(const std::string& id);
  const std::vector<TTableKind>& Chain() const { return FChain; }
  bool AllResources() const { return FChain.size() > 1; }
  TResWorkType WorkType() const { return FWork; }
  const TResRun* Run() const { return FRun.get(); }  // the current or last run, if any
  // Bar colour (TBarColour) of each progress column.
  std::vector<int> ColumnColours() const;
  TDownloadPlanner& Planner() { return FPlanner; }

  // The transceiver the runs use; tests may put their own in before the first Start.
  void SetTransceiver(std::unique_ptr<TFileTransceiver> t);

private:
  // Starts `work` on the rows `take` names.
  template <class TTake>
  TResStartResult StartRows(TResWorkType work, bool clearAll, TTake take);
  void ShowRunRows();
  void MarkChanged(size_t row);

  TProject& FProject;
  std::vector<TTableKind> FChain;
  TDownloadPlanner FPlanner;
  std::unique_ptr<TFileTransceiver> FTransceiver;
  std::unique_ptr<TResRun> FRun;
  std::vector<TResGridRow> FRows;
  std::unordered_map<std::string, size_t> FRowIndex;  // by ID
  std::vector<char> FChangedMark;  // per row: listed in FChanged
  std::vector<int> FChanged;
  TResWorkType FWork = rwtNone;
};
