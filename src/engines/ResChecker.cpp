/*
 * Runs a single resource query per checker and turns its result code into a state and error text;
 * TResCheckThread runs that query on its own worker and can be reset while idle.
 */
#include "engines/ResChecker.h"

#include "engines/EngineText.h"
#include "net/FileTransceiver.h"

// Runs only from rcsNone, so a checker queries once. Without a transceiver the code stays 255 and
// is reported as a send failure. State is set after the other fields.
bool TResChecker::DoCheck() {
  if (State != rcsNone) return false;
  uint8_t r = 255;
  std::string md5;
  double time = 0;
  if (Transceiver) r = Transceiver->QueryRes(IP, ResID, md5, time);
  ResultCode = r;
  if (r == 0) {
    ResMD5 = md5;
    DownloadTime = time;
    State = rcsDone;
    return true;
  }
  ErrorStr = r == 255   ? EngineText("DM_ERR_ResCheck_ReqSend", "Request Send Fail")
             : r == 254 ? EngineText("DM_ERR_ResCheck_ReqNoReply", "Request No Reply")
                        : EngineText("DM_ERR_ResCheck_ReqFail", "Error Code:") + std::to_string(r);
  State = rcsError;
  return false;
}

// Skipped while the worker runs, so a fresh checker never replaces the one it reads.
void TResCheckThread::Reset() {
  if (IsRunning()) return;  // the worker still uses its engine
  FChecker = std::make_unique<TResChecker>();
}

void TResCheckThread::Execute() {
  if (!StopRequested()) FChecker->DoCheck();
}

void TResCheckThread::WorkerFailed(const std::string& what) {
  FChecker->ResultCode = 255;
  FChecker->ErrorStr = what;
  FChecker->State = rcsError;  // published last
}

void TResCheckThread::Stop() {
  RequestStop();
  WaitEnded(StopWaitMs);
}
