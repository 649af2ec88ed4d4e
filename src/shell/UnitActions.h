#pragma once
// The per-unit actions of a unit's Utility page: download all six tables to
// it, check them, and read its firmware version; one at a time, each with its
// progress and a result line. Tick on the caller's thread (the page's timer);
// the tables go through the engines' workers, the version query through a
// worker thread of its own that only holds the address. The engine runtime
// must be alive. A loopback bind address never contacts a unit outside
// 127.0.0.0/8.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

class TDownloadPlanner;
class TFileTransceiver;
class TIPNode;
class TProject;
class TResRun;
struct TResRunRow;

// "room: Differs; video: Not held" for the tables of a check that are not synchronized.
std::string TablesNotSynchronized(const TResRun& run, const TResRunRow& row);

class TUnitActions {
public:
  enum TAction { None, Download, Check, FirmwareVersion };

  // Project, unit and transceiver outlive the actions.
  TUnitActions(TProject& project, TIPNode& unit, TFileTransceiver& files, std::string bind = {});
  ~TUnitActions();  // stops a run and joins the version query
  TUnitActions(const TUnitActions&) = delete;
  TUnitActions& operator=(const TUnitActions&) = delete;

  // False (the result line says why) when the unit cannot be contacted or an action runs.
  bool Start(TAction action);
  void Tick();
  void Stop();
  bool Busy() const { return FAction != None; }
  TAction Last() const { return FLast; }
  bool Succeeded() const { return FSucceeded; }
  int Progress() const { return FProgress; }
  const std::string& Text() const { return FText; }

private:
  void Finish(bool ok, const std::string& text);
  TProject& FProject;
  TIPNode& FUnit;
  TFileTransceiver& FFiles;
  std::string FBind;
  TAction FAction = None, FLast = None;
  bool FSucceeded = false;
  int FProgress = 0;
  std::string FText;
  std::unique_ptr<TDownloadPlanner> FPlanner;
  std::unique_ptr<TResRun> FRun;
  std::thread FQuery;
  std::atomic<bool> FQueryDone{false};
  bool FQueryOk = false;
  std::string FVersion;  // written by the query thread before FQueryDone
};
