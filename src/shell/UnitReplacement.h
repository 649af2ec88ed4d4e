#pragma once
// Replacing (or commissioning) one unit of the project by a unit found on the
// network, as one run of steps: node ID, IP configuration, waiting until the
// unit answers at its new address, the six tables, the stored properties and
// parameters of the unit and its stations (identity items excluded), an
// optional firmware upgrade, and a check of all tables. A run may start at any
// step, so a failed one is tried again from where it stopped.
//
// Threads: everything runs on the caller's thread through Tick (a window's
// timer, the CLI's loop); the table and firmware engines' workers and the
// discovery thread report through polled state. The engine runtime and the
// library must be alive. Start refuses a unit before anything is written to it
// (another kind, a duplicated serial number, a unit of the project, an
// unreadable firmware package). Every step ends within a bound: node ID
// NodeIDBoundMs, IP IPBoundMs, waiting ComeBackBoundMs; the tables, values and
// firmware end by their engines' own limits. Stop ends the run at once (a
// firmware upgrade is told to stop; Running stays true until its worker ends).
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engines/FirmwarePackage.h"
#include "net/DiscoveryPacket.h"
#include "shell/BulkParamApply.h"

class IParamExchange;
class IReplaceDiscovery;
class TDeviceTypeCheck;
class TDownloadPlanner;
class TFileTransceiver;
class TFirmUpgradeList;
class TIPNode;
class TProject;
class TResRun;

enum class TReplaceStep { NodeID, IP, Wait, Tables, Params, Firmware, Check };
constexpr size_t kReplaceStepCount = 7;

// "node-id", "ip", "wait", "tables", "params", "firmware", "check".
const char* ReplaceStepName(TReplaceStep step);
bool ReplaceStepByName(const std::string& name, TReplaceStep& step);
std::string ReplaceStepNames();  // "node-id, ip, …" for messages
std::string ReplaceStepCaption(TReplaceStep step);  // in the current language

enum class TStepState { NotRun, Skipped, Running, Done, Failed, Stopped };

struct TReplaceStepResult {
  TReplaceStep Step = TReplaceStep::NodeID;
  TStepState State = TStepState::NotRun;
  int Progress = 0;  // 0..100 while running
  std::string Message;
};

struct TReplaceOptions {
  std::string FirmwarePackage;  // "" = no upgrade
  bool SkipParams = false;
  std::string Bind;             // a loopback bind address never contacts a unit outside 127.0.0.0/8
  int ResendMs = 1000;          // discovery packets are sent again this often until answered
  int NodeIDBoundMs = 10000;
  int IPBoundMs = 15000;
  int ComeBackBoundMs = 60000;  // a unit restarting with its new address is given this long
  int ComeBackPollMs = 500;
};

class TUnitReplacement {
public:
  // Everything given outlives the run.
  TUnitReplacement(TProject& project, TIPNode& unit, IReplaceDiscovery& discovery, IParamExchange& exchange,
                   TFileTransceiver& files, TReplaceOptions options = {});
  ~TUnitReplacement();
  TUnitReplacement(const TUnitReplacement&) = delete;
  TUnitReplacement& operator=(const TUnitReplacement&) = delete;

  // Starts at `from` with the unit `picked` (as discovery found it); false, with
  // the reason in Error() and nothing sent, when the unit is refused.
  bool Start(const TNetIPNode& picked, TReplaceStep from = TReplaceStep::NodeID);
  // Starts again at the step that failed or was stopped; false when there is none.
  bool Retry();
  void Tick();
  void Stop();

  bool Running() const;
  bool Succeeded() const;  // every step of the last start's done or skipped
  std::optional<TReplaceStep> FailedStep() const;
  const std::vector<TReplaceStepResult>& Steps() const { return FSteps; }
  const std::string& Error() const { return FError; }
  const TIPNode& Unit() const { return FUnit; }
  // The unit as last heard of (its address and node ID follow the replies).
  const TNetIPNode& Picked() const { return FRec; }
  const TReplaceOptions& Options() const { return FOptions; }

private:
  struct TValueJob {
    TParamType Kind;
    TApplySource Source;
    TApplyTarget Target;
  };
  bool Enabled(TReplaceStep step) const;
  TReplaceStepResult& Current() { return FSteps[FCurrent]; }
  void Begin(size_t index);
  void End(TStepState state, const std::string& message);
  void TakeReplies();
  void TickNodeID();
  void TickIP();
  void TickWait();
  void TickTables();
  void TickValues();
  void TickFirmware();
  void StartResRun(int work);
  void StartValueJob();
  std::vector<TValueJob> ValueJobs() const;
  int64_t Elapsed() const;
  bool Due();  // a discovery packet is to be sent (again) now

  TProject& FProject;
  TIPNode& FUnit;
  IReplaceDiscovery& FDiscovery;
  IParamExchange& FExchange;
  TFileTransceiver& FFiles;
  TReplaceOptions FOptions;
  std::vector<TReplaceStepResult> FSteps;
  std::string FError;
  TNetIPNode FRec;
  TFirmwarePackageInfo FPackage;
  bool FActive = false;
  size_t FCurrent = 0;
  TReplaceStep FFrom = TReplaceStep::NodeID;
  std::chrono::steady_clock::time_point FStepStart, FLastSend, FNextCheck;
  bool FSent = false;
  bool FAnswered = false;  // the step's reply has come
  uint8_t FResult = 0;
  std::unique_ptr<TDeviceTypeCheck> FTypeCheck;
  std::unique_ptr<TDownloadPlanner> FPlanner;
  std::unique_ptr<TResRun> FResRun;
  std::vector<TValueJob> FJobs;
  size_t FJob = 0;
  int FValuesWritten = 0;
  std::unique_ptr<TBulkParamApply> FApply;
  std::unique_ptr<TFirmUpgradeList> FFirm;
};
