#include "engines/ResDownloader.h"

#include "engines/EngineText.h"
#include "model/TextFile.h"
#include "net/FileTransceiver.h"
#include "net/Md5.h"

std::string ResFileName(const std::string& path) {
  size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

void TResDownloader::LoadResString(const std::string& content) { LoadResString(content, MD5Raw(content)); }

void TResDownloader::LoadResString(const std::string& content, const std::string& md5) {
  LoadResShared(std::make_shared<const std::string>(content), md5);
}

void TResDownloader::LoadResShared(std::shared_ptr<const std::string> content, const std::string& md5) {
  ResStream = std::move(content);
  TotalLen = static_cast<uint32_t>(ResStream->size());
  MD5Str = md5;
  CurrLen = 0;
  PackNo = 0;
}

void TResDownloader::LoadResFile() { LoadResString(ReadFileBytes(ResFile)); }

int TResDownloader::TotalStep() const {
  return static_cast<int>((TotalLen + PackLen - 1) / PackLen) + 2;
}

int TResDownloader::CurrStep() const {
  switch (State.load()) {
    case rdsTrans: return static_cast<int>(PackNo) + 1;
    case rdsEnd: return static_cast<int>(PackNo) + 2;
    case rdsDone: return TotalStep();
    default: return 0;
  }
}

int TResDownloader::TransPercent() const { return CurrStep() * 100 / TotalStep(); }

uint32_t TResDownloader::ReadPackData() {
  uint32_t pos = CurrLen;
  uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(PackLen), TotalLen - std::min(pos, TotalLen));
  PackData.assign(*ResStream, std::min<size_t>(pos, ResStream->size()), n);
  return n;
}

void TResDownloader::Fail(TResDownloaderError code, std::string message) {
  ErrorCode = code;
  ErrorStr = std::move(message);
  State = rdsError;  // published last: a reader that sees rdsError sees the message
}

bool TResDownloader::HoldsTable() {
  std::string md5;
  double time = 0;
  return Transceiver->QueryRes(IP, ResID, md5, time) == 0 && md5 == MD5Str;
}

bool TResDownloader::Failed(TResDownloaderError code, uint8_t r, bool cancel, std::string message) {
  const bool retry = Retry.MayRetry(r);
  // An end whose answers were all lost may have been carried out: a unit that
  // holds the table already is done, and does not store it a second time.
  if (retry && code == rdeBadCRC && HoldsTable()) {
    State = rdsDone;
    return true;
  }
  if (cancel) CancelDownload();
  if (!retry) {
    Fail(code, std::move(message));
    return false;
  }
  CurrLen = 0;
  PackNo = 0;
  State = rdsNone;
  Retry.Next();
  return false;
}

void TResDownloader::CancelDownload() {
  if (Transceiver) Transceiver->Download_Cancel(IP, ResID);
}

bool TResDownloader::DownloadProcess() {
  if (!Transceiver) {
    Fail(rdeReqRefuse, EngineText("DM_ERR_ResDown_ReqSend", "Request Send Fail!"));
    return false;
  }
  switch (State.load()) {
    case rdsNone: {
      uint8_t r = Transceiver->Download_Req(IP, ResID, TotalLen, static_cast<uint16_t>(PackLen), MD5Str,
                                            ResFileName(ResFile));
      if (r == 0) {
        CurrLen = 0;
        PackNo = 0;
        State = rdsTrans;
        return true;
      }
      // A failed request needs no cancel: the next request starts the download afresh.
      return Failed(rdeReqRefuse, r, false,
                    r == 255   ? EngineText("DM_ERR_ResDown_ReqSend", "Request Send Fail!")
                    : r == 254 ? EngineText("DM_ERR_ResDown_ReqNoReply", "Request No Reply!")
                               : FormatCode(EngineText("DM_ERR_ResDown_ReqFail", "Request Refuse,Code:%d!"), r));
    }
    case rdsTrans: {
      uint32_t n = ReadPackData();
      uint8_t r = Transceiver->Download_Trans(IP, ResID, PackNo, static_cast<uint16_t>(n), PackData);
      if (r == 0) {
        // PackNo first: a reader never sees the end state with the old packet count.
        PackNo = PackNo + 1;
        CurrLen = CurrLen + n;
        if (CurrLen >= TotalLen) State = rdsEnd;
        return true;
      }
      return Failed(rdeBadPackTrans, r, true,
                    r == 255   ? EngineText("DM_ERR_ResDown_SendPack", "Trans Pack,Send Fail")
                    : r == 254 ? EngineText("DM_ERR_ResDown_TransPackNoReply", "Trans Pack,No Reply")
                               : FormatCode(EngineText("DM_ERR_ResDown_TransBreak", "Trans Break,Code:%d!"), r));
    }
    case rdsEnd: {
      uint8_t r = Transceiver->Download_End(IP, ResID);
      if (r == 0) {
        State = rdsDone;
        return true;
      }
      return Failed(rdeBadCRC, r, true,
                    r == 255   ? EngineText("DM_ERR_ResDown_SendEnd", "End Trans Send Fail!")
                    : r == 254 ? EngineText("DM_ERR_ResDown_EndNoReply", "End Trans No Reply!")
                               : FormatCode(EngineText("DM_ERR_ResDown_EndFail", "End Trans,Code:%d!"), r));
    }
    default:
      return false;
  }
}

void TResDownloadThread::Reset() {
  if (IsRunning()) return;  // the worker still uses its engine
  FDownloader = std::make_unique<TResDownloader>(1024);
}

void TResDownloadThread::Execute() {
  // Every step waits for the device's answer, so the worker cannot spin; no
  // pause between packets (a fixed pause per packet would bound the transfer
  // rate far below what the link and the device can do).
  TResDownloader& d = *FDownloader;
  TFileTransceiver::TWorkerScope worker(&d.Retry.Stopping);
  while (!StopRequested()) {
    d.DownloadProcess();
    TResDownloaderState s = d.State;
    if (s == rdsDone || s == rdsError) break;
  }
  const TResDownloaderState s = d.State;
  if (StopRequested() && (s == rdsTrans || s == rdsEnd)) d.CancelDownload();
}

void TResDownloadThread::WorkerFailed(const std::string& what) {
  FDownloader->ErrorStr = what;
  FDownloader->State = rdsError;  // published last
}

void TResDownloadThread::RequestStop() {
  TEngineThread::RequestStop();
  FDownloader->Retry.Stopping = true;
}

void TResDownloadThread::Stop() {
  RequestStop();
  if (!FirstStop()) return;
  WaitEnded(StopWaitMs);
}
