/*
 * Drives one firmware upgrade as a state machine: each DownloadProcess call performs the step for
 * State and moves it on, and the worker thread calls it in a loop until fdsDone, fdsError or a
 * stop. SetFirmFile loads the image and digest beforehand; the steps then check the device type,
 * request the transfer, send packets, end it, order the reboot, wait for the restart report and
 * compare the reported version, length and digest. Failures before the reboot order may return to
 * the request through Retry; later ones end the run. The thread class handles stops and routes
 * escaped exceptions into Fail.
 */
#include "engines/FirmDownloader.h"

#include <chrono>
#include <thread>

#include "engines/DevTypeReader.h"
#include "engines/EngineText.h"
#include "engines/ResDownloader.h"  // ResFileName
#include "model/TextFile.h"
#include "model/Utility.h"
#include "net/FileTransceiver.h"
#include "net/Md5.h"

static constexpr uint16_t kIPNodeItself = 0xFFFF;

void TFirmDownloader::SetFirmFile(const std::string& path) {
  // Image and digest come from one read, so they always describe the same bytes.
  std::string bytes = ReadFileBytes(path);
  // The read comes first, so when it throws the previous path, image and digest stay untouched.
  FFirmFile = path;
  MD5Str = MD5Raw(bytes);
  FirmStream = std::move(bytes);
}

int TFirmDownloader::TotalStep() const {
  // Packets rounded up plus eight other steps: TotalLen 2500 with PackLen 1024 gives 3 packets and
  // 11 steps.
  return static_cast<int>((TotalLen + PackLen - 1) / PackLen) + 8;
}

// With those numbers, after two packets in fdsTrans PackNo is 2, so the step is 5 and TransPercent
// gives 5*100/11 = 45. fdsError counts as step 0.
int TFirmDownloader::CurrStep() const {
  int p = static_cast<int>(PackNo);
  switch (State.load()) {
    case fdsLoad: return 1;
    case fdsVerify: return 2;
    case fdsTrans: return p + 3;
    case fdsEnd: return p + 4;
    case fdsReboot: return p + 5;
    case fdsRebootWait: return p + 6;
    case fdsCheckVersion: return p + 7;
    case fdsDone: return TotalStep();
    default: return 0;
  }
}

int TFirmDownloader::TransPercent() const { return CurrStep() * 100 / TotalStep(); }

void TFirmDownloader::Fail(std::string message) {
  ErrorStr = std::move(message);
  State = fdsError;  // published last
}

void TFirmDownloader::Pause(int ms) const { PauseUnlessStopping(ms, Retry.Stopping); }

// On a retry the counters are cleared and State returns to fdsVerify, so the next call sends a new
// request and restarts from packet 0; ErrorCode is set either way.
bool TFirmDownloader::TransferFailed(TFirmDownloaderError code, uint8_t r, bool cancel, std::string message) {
  if (cancel) CancelDownload();
  ErrorCode = code;
  if (!Retry.MayRetry(r)) {
    Fail(std::move(message));
    return false;
  }
  CurrLen = 0;
  PackNo = 0;
  State = fdsVerify;
  Retry.Next();
  return false;
}

void TFirmDownloader::CancelDownload() {
  if (FileTransceiver) FileTransceiver->Download_Cancel(IP, ResID);
}

bool TFirmDownloader::DownloadProcess() {
  switch (State.load()) {
    case fdsNone: {
      TotalLen = static_cast<uint32_t>(FirmStream.size());
      CurrLen = 0;
      PackNo = 0;
      if (FirmStream.empty()) {
        Fail(EngineText("DM_ERR_Upgrade_FailLoadFirmware", "Failed on load firmware!"));
        return false;
      }
      State = fdsLoad;
      return true;
    }
    case fdsLoad: {
      // Without a type reader the device counts as offline; a type other than DevType stops the
      // run before anything is sent.
      std::string type = ParamTransceiver ? ParamTransceiver->GetDevType(IP, kIPNodeItself) : std::string();
      if (type.empty()) {
        Fail(EngineText("DM_ERR_Upgrade_DevOffline", "Device offline"));
        return false;
      }
      if (type != DevType) {
        Fail(EngineText("DM_ERR_Upgrade_InvalideDevType", "Invalid device type!"));
        return false;
      }
      State = fdsVerify;
      return true;
    }
    case fdsVerify: {
      // 0 is acceptance; 255 (also when no file transceiver is set) and 254 select the send and
      // no-reply messages, any other value is shown as the refusal code. No cancel, as nothing has
      // started.
      uint8_t r = FileTransceiver ? FileTransceiver->Download_Req(IP, ResID, TotalLen, static_cast<uint16_t>(PackLen),
                                                                  MD5Str, ResFileName(FFirmFile))
                                  : 255;
      if (r == 0) {
        CurrLen = 0;
        PackNo = 0;
        ErrorCount = 0;
        State = fdsTrans;
        return true;
      }
      return TransferFailed(fdeReqRefuse, r, false,
                            r == 255   ? EngineText("DM_ERR_Upgrade_ReqSend", "Request Send Fail!")
                            : r == 254 ? EngineText("DM_ERR_Upgrade_ReqNoReply", "Request No Reply!")
                                       : FormatCode(EngineText("DM_ERR_Upgrade_ReqFail", "Request Refuse,Code:%d!"), r));
    }
    case fdsTrans: {
      uint32_t pos = CurrLen, total = TotalLen;
      // The rest of the image capped at PackLen: with TotalLen 2500 and CurrLen 2048, n is 452,
      // CurrLen becomes 2500 and State moves to fdsEnd. The inner min keeps the subtraction from
      // wrapping.
      uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(PackLen), total - std::min(pos, total));
      PackData.assign(FirmStream, std::min<size_t>(pos, FirmStream.size()), n);
      uint8_t r = FileTransceiver->Download_Trans(IP, ResID, PackNo, static_cast<uint16_t>(n), PackData);
      if (r == 0) {
        PackNo = PackNo + 1;
        CurrLen = pos + n;
        if (CurrLen >= total) State = fdsEnd;
        return true;
      }
      return TransferFailed(fdeBadPackTrans, r, true,
                            r == 255   ? EngineText("DM_ERR_Upgrade_SendPack", "Trans Pack,Send Fail")
                            : r == 254 ? EngineText("DM_ERR_Upgrade_TransPackNoReply", "Trans Pack,No Reply")
                                       : FormatCode(EngineText("DM_ERR_Upgrade_TransBreak", "Trans Break,Code:%d!"), r));
    }
    case fdsEnd: {
      uint8_t r = FileTransceiver->Download_End(IP, ResID);
      if (r == 0) {
        State = fdsReboot;
        return true;
      }
      return TransferFailed(fdeBadCRC, r, true,
                            r == 255   ? EngineText("DM_ERR_Upgrade_SendEnd", "End Trans Send Fail!")
                            : r == 254 ? EngineText("DM_ERR_Upgrade_EndNoReply", "End Trans No Reply!")
                                       : FormatCode(EngineText("DM_ERR_Upgrade_EndFail", "End Trans,Code:%d!"), r));
    }
    case fdsReboot: {
      // No retry from here on: a failed reboot order ends the run. LastTick and FLastProbe start
      // the restart wait's clocks.
      if (FileTransceiver->Upgrade_Reboot(IP, ResID, TotalLen, static_cast<uint16_t>(PackLen), MD5Str)) {
        LastTick = FLastProbe = GetTickCount32();
        State = fdsRebootWait;
        return true;
      }
      Fail(EngineText("DM_ERR_Upgrade_Reboot", "Reboot error!"));
      return false;
    }
    case fdsRebootWait: {
      // A restart report (result >= 0) or a probe finding the install over moves on, resetting
      // ErrorCount and the install clock for the version check.
      if (FileTransceiver->GetUpgradeResult(IP) >= 0 || RestartReportLost()) {
        ErrorCount = 0;
        FInstalling = false;
        State = fdsCheckVersion;
        return true;
      }
      if (GetTickSec(LastTick) > static_cast<uint32_t>(RebootWaitTimeoutMs)) {
        Fail(EngineText("DM_ERR_Upgrade_RebootTimeout", "Upgrade Fail,no restart report!"));
        return false;
      }
      Pause(RebootPollMs);
      return true;
    }
    case fdsCheckVersion:
      return StepCheckVersion();
    default:
      return false;
  }
}

bool TFirmDownloader::RestartReportLost() {
  // The report is sent once, unasked: on a lossy network (more than one
  // attempt allowed) the device is asked now and then whether it already runs
  // an image; the check itself changes nothing on the device.
  if (Retry.Attempts <= 1 || GetTickSec(FLastProbe) < static_cast<uint32_t>(RestartProbeMs)) return false;
  FLastProbe = GetTickCount32();
  // Starts at the still-installing value, so only a successful check reporting another code ends
  // the wait.
  uint8_t code = 1;
  std::string version, md5;
  uint32_t length = 0;
  return FileTransceiver->Upgrade_Check(IP, ResID, code, version, length, md5) && code != 1;
}

bool TFirmDownloader::StepCheckVersion() {
  uint8_t code = 0;
  std::string version, md5;
  uint32_t length = 0;
  if (!FileTransceiver->Upgrade_Check(IP, ResID, code, version, length, md5)) {
    // Each failed exchange is counted and followed by a CheckRetryMs pause; the sixth ends the
    // run.
    if (++ErrorCount >= kMaxCheckFailures) {
      Fail(EngineText("DM_ERR_CheckVersionFail", "Check Version Fail"));
      return false;
    }
    Pause(CheckRetryMs);
    return true;
  }
  // Code 1 means still installing: the first such answer starts FInstallSince, later ones fail
  // once InstallWaitTimeoutMs has passed.
  if (code == 1) {
    if (!FInstalling) {
      FInstalling = true;
      FInstallSince = GetTickCount32();
    } else if (GetTickSec(FInstallSince) > static_cast<uint32_t>(InstallWaitTimeoutMs)) {
      Fail(EngineText("DM_ERR_Upgrade_InstallTimeout", "Upgrade Fail,install time-out!"));
      return false;
    }
    Pause(CheckRetryMs);
    return true;
  }
  if (code != 0) {
    Fail(EngineText("DM_ERR_UpgradeFail", "Upgrade Fail!"));
    return false;
  }
  // Success needs version against FirmVersion, length against TotalLen and the raw digest against
  // MD5Str all to match.
  if (version == FirmVersion && length == TotalLen && md5 == MD5Str) {
    ReportedVersion = version;
    State = fdsDone;
    return true;
  }
  // Each message names the real cause: the version is compared with FirmVersion
  // here too, as in the success test above.
  if (version != FirmVersion)
    Fail(EngineText("DM_ERR_Upgrade_InvalidVersion", "Upgrade Fail,invalid version!"));
  else if (length == TotalLen)
    Fail(EngineText("DM_ERR_Upgrade_MD5Check", "Upgrade Fail, md5 check error!"));
  else
    Fail(EngineText("DM_ERR_Upgrade_LenError", "Upgrade Fail,length error!"));
  return false;
}

void TFirmDownloadThread::RequestStop() {
  int unset = -1;
  // Only the first request records whether the thread was running, so Stop can tell a worker that
  // had already ended.
  FRunningAtStop.compare_exchange_strong(unset, IsRunning() ? 1 : 0);
  TEngineThread::RequestStop();
  // Pause watches this flag, so a stop also cuts short a pause in progress.
  FDownloader->Retry.Stopping = true;
}

void TFirmDownloadThread::Execute() {
  // Steps that wait for the device block on the exchange or pause themselves.
  TFirmDownloader& d = *FDownloader;
  TFileTransceiver::TWorkerScope worker(&d.Retry.Stopping);
  while (!StopRequested()) {
    d.DownloadProcess();
    TFirmDownloaderState s = d.State;
    if (s == fdsDone || s == fdsError) break;
  }
  const TFirmDownloaderState s = d.State;
  // Runs on the worker's own thread after its last exchange returned, so the cancel never overlaps
  // a transfer step.
  if (StopRequested() && (s == fdsTrans || s == fdsEnd)) d.CancelDownload();
}

void TFirmDownloadThread::WorkerFailed(const std::string& what) { FDownloader->Fail(what); }

void TFirmDownloadThread::Stop() {
  RequestStop();
  if (!FirstStop()) return;
  if (FRunningAtStop == 0) return;  // it had ended on its own: nothing to tell the device
  WaitEnded(StopWaitMs);
}

std::string FirmStateText(TFirmDownloaderState s) {
  switch (s) {
    case fdsNone: return EngineText("DM_TIP_LoadFirm", "Load firmware ...");
    case fdsLoad: return EngineText("DM_TIP_VerifyDevice", "Verify device ...");
    case fdsVerify: return EngineText("DM_TIP_DownloadReq", "Download request...");
    case fdsTrans: return EngineText("DM_TIP_Downloading", "Downloading ...");
    case fdsEnd: return EngineText("DM_TIP_VerifyDownload", "Verify download...");
    case fdsReboot: return EngineText("DM_TIP_Reboot", "reboot...");
    case fdsRebootWait: return EngineText("DM_TIP_RebootWait", "Wait reboot...");
    case fdsCheckVersion: return EngineText("DM_TIP_CheckUpgrade", "Check upgrade...");
    case fdsDone: return EngineText("DM_TIP_Finished", "Finished");
    default: return {};
  }
}
