#pragma once
// One table download or check run over several units, as the table download
// windows drive it: a worker per unit in the program-wide managers, polled by
// Tick on the thread that owns the project (the windows' 100-ms timer, or the
// CLI's loop). A run over one table kind behaves as the single-table windows;
// a run over the all-resources chain sends (or checks) the tables of each unit
// one after another, starting the next table's worker when the previous one has
// ended, all units in parallel.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engines/TableVerdict.h"
#include "tables/ResourceTable.h"

class TDownloadPlanner;
class TFileTransceiver;
class TIPNode;

enum TResWorkType : int { rwtNone = 0, rwtDownload = 1, rwtCheck = 2 };
// The Sychronize column's values (the firmware window adds its last two).
enum TSyncValue {
  svUnchecked = 0,
  svSynchronized = 1,
  svUnsynchronized = 2,
  svDownloading = 3,
  svInstalling = 4,  // the unit reboots and installs
  svStopping = 5,    // told to stop, the worker has not ended yet
};
enum TBarColour { bcDefault, bcGreen, bcRed };

struct TResRunRow {
  TIPNode* Node = nullptr;
  std::string RefID;  // the unit's ID
  int Sync = svUnchecked;
  std::vector<int> Progress;  // one bar per table of the chain
  std::vector<TTableCheck> Checks;  // check runs: one verdict per table of the chain
  std::string Brief;
  size_t Step = 0;  // the table being worked on
  bool Done = false;
  bool Failed = false;  // ended by an error (not by a check that found other content)
};

class TResRun {
public:
  // `chain` is one table kind or AllResourcesChain(). Planner and transceiver outlive the run.
  TResRun(TDownloadPlanner& planner, TFileTransceiver& transceiver, std::vector<TTableKind> chain);
  ~TResRun();

  // Clears the manager of that work, makes one row and one worker per unit (first
  // table) and starts them all. False, doing nothing, when `nodes` is empty.
  bool Start(TResWorkType work, const std::vector<TIPNode*>& nodes);
  // Shows the workers' states in the rows and advances the chains; true while busy.
  // A next table that cannot be generated ends that unit's chain with the error
  // in its row; the others go on, and the tick then throws the error once.
  bool Tick();
  // Stops every worker of the run (downloads in progress are cancelled) and clears the manager.
  void Stop();

  bool Busy() const { return FBusy; }
  TResWorkType Work() const { return FWork; }
  const std::vector<TResRunRow>& Rows() const { return FRows; }
  const std::vector<TTableKind>& Chain() const { return FChain; }
  // Bar colour of each table's column (a colour belongs to the whole column).
  const std::vector<int>& ColumnColours() const { return FColours; }

private:
  bool TickDownload();
  bool TickCheck();
  TResRunRow* RowOf(const std::string& refID);
  void StartDownloadStep(TResRunRow& row);
  void StartCheckStep(TResRunRow& row);
  void FailStep(TResRunRow& row, const std::string& why);

  TDownloadPlanner& FPlanner;
  TFileTransceiver& FTransceiver;
  std::vector<TTableKind> FChain;
  std::vector<TResRunRow> FRows;
  std::unordered_map<std::string, size_t> FRowIndex;  // RefID to row: a tick stays linear in the units
  std::vector<int> FColours;
  TResWorkType FWork = rwtNone;
  bool FBusy = false;
  std::string FStepError;  // the first step of this tick that could not start
};
