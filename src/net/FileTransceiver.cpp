/*
 * Runs the PC side of download, upload, resource query and firmware upgrade with a unit, one
 * request and return per call. Each step packs a send body with Fill, sends it through Exchange on
 * the transport fetched lazily for LocalPort, and reads the typed return through ReturnOf. It then
 * maps that return to a code or a bool. Exchange repeats a frame only inside a TWorkerScope that
 * has seen loss, and it leaves a per-thread flag that ErrorReplied reads. GetUpgradeResult
 * collects the finish notices that units send on their own, keyed by sender IP.
 */
#include "net/FileTransceiver.h"

#include <algorithm>

#include "net/FileParse.h"
#include "net/Frame.h"
#include "net/NetRuntime.h"
#include "net/UDPCmdTransfer.h"

namespace {

// These step results stand for no device reply: 255 when Exchange fails, and 254 when it succeeds
// without a return of the expected type. LogStep prints these two as words.
constexpr uint8_t kExchangeFailed = 255;
constexpr uint8_t kNoReply = 254;

// A command carrying the packed body `p`, with a fresh ID and a wanted return.
template <class S>
void Fill(TUDPCmd& cmd, S& p) {
  // Each command gets a new ID, cut to 16 bits.
  cmd.Pack(p, static_cast<uint16_t>(GetNextCmdID()));
}

// The code a step reports, read through `code` from the return of the command that sent body S.
template <class S, class F>
uint8_t StepResult(bool sent, const TUDPCmd& cmd, F code) {
  if (!sent) return kExchangeFailed;
  const auto* r = cmd.ReturnOf<S>();
  if (!r) return kNoReply;
  return code(*r);
}

void LogStep(const std::string& ip, const char* step, uint8_t result) {
  if (!LogEnabled()) return;
  std::string line = ip;
  line += " upgrade ";
  line += step;
  if (result == kExchangeFailed)
    line += " send fail";
  else if (result == kNoReply)
    line += " no reply";
  else
    line += " return:" + std::to_string(result);
  WriteLog(line);
}

}  // namespace

bool TFileTransceiver::Open() { return Transfer() != nullptr; }

// Unlike Transfer, this never fetches the transport.
bool TFileTransceiver::Opened() const {
  std::lock_guard<std::mutex> l(FOpenLock);
  return FTransfer != nullptr;
}

TUDPCmdTransfer* TFileTransceiver::Transfer() {
  std::lock_guard<std::mutex> l(FOpenLock);
  if (!FTransfer && TNetRuntime::Current()) FTransfer = UDPCmdTransferManager().GetTransfer(LocalPort);
  return FTransfer;
}

// Per worker thread: whether its last exchange was ended by an error reply.
static thread_local bool GErrorReplied = false;

bool TFileTransceiver::ErrorReplied() { return GErrorReplied; }

static thread_local TFileTransceiver::TWorkerScope* GWorker = nullptr;

// Scopes nest per thread: each one hides the previous one, and its destructor puts it back. They
// must therefore end on their own thread in reverse order.
TFileTransceiver::TWorkerScope::TWorkerScope(const std::atomic<bool>* stopping)
    : Stopping(stopping), FPrevious(GWorker) {
  GWorker = this;
}

TFileTransceiver::TWorkerScope::~TWorkerScope() { GWorker = FPrevious; }

bool TFileTransceiver::Exchange(const std::string& IP, TUDPCmd& cmd, int timeOut, int rounds) {
  // Reset first so that a failure before any send never reports an earlier exchange's refusal.
  GErrorReplied = false;
  TUDPCmdTransfer* t = Transfer();
  if (!t) return false;
  cmd.TimeOut = timeOut;
  cmd.ReplyTimeOut = ReplyTimeOut;
  TWorkerScope* worker = GWorker;
  // A worker that has seen no loss yet gets one round. With rounds of 3, a first failure without
  // an error reply sets LossSeen and fails the step, and later steps get all 3 rounds.
  if (worker && !worker->LossSeen) rounds = 1;
  for (int round = 0;; ++round) {
    const bool ok = t->SendCmd(ResTransCode_Cmd, cmd, IP, RemotePort);
    GErrorReplied = cmd.ErrorReplied;
    // Loss means the transport sent the frame more than once, or failed without an error reply.
    // Once set, it stays for the scope's life.
    if (worker && (cmd.Sends > 1 || (!ok && !cmd.ErrorReplied))) worker->LossSeen = true;
    if (ok) return true;
    // An error reply is the unit's refusal of the frame: never sent again.
    if (cmd.ErrorReplied || round + 1 >= rounds || (worker && worker->Stopping && worker->Stopping->load()))
      return false;
    // The same frame under the same ID: a late answer to an earlier round matches this one.
    cmd.SendSucc = false;
    cmd.ExecSucc = false;
    cmd.ReturnCmd.reset();
  }
}

uint8_t TFileTransceiver::Download_Req(const std::string& IP, uint16_t ResID, uint32_t TotalLen, uint16_t PackLen,
                                       const std::string& MD5Str, const std::string& FileName) {
  TParse_FT_DOWNLOAD_REQ_S p;
  p.ResID = ResID;
  p.TotalLen = TotalLen;
  p.PackLen = PackLen;
  p.MD5Str = MD5Str;
  p.FileName = FileName;
  TUDPCmd cmd;
  Fill(cmd, p);
  bool sent = Exchange(IP, cmd, ReturnTimeOut);
  uint8_t result = StepResult<TParse_FT_DOWNLOAD_REQ_S>(sent, cmd, [](auto& r) { return r.Agree; });
  LogStep(IP, "req", result);
  return result;
}

uint8_t TFileTransceiver::Download_Trans(const std::string& IP, uint16_t ResID, uint32_t PackNo, uint16_t Len,
                                         const std::string& Data) {
  TParse_FT_DOWNLOAD_TRANS_S p;
  p.ResID = ResID;
  p.PackNo = static_cast<uint16_t>(PackNo);  // sent modulo 65536
  p.PackLen = Len;
  p.PackData = Data;
  TUDPCmd cmd;
  Fill(cmd, p);
  // Only the transfer and end steps pass StepRounds.
  bool sent = Exchange(IP, cmd, ReturnTimeOut, StepRounds);
  uint8_t result = StepResult<TParse_FT_DOWNLOAD_TRANS_S>(sent, cmd, [](auto& r) { return r.RetCode; });
  LogStep(IP, "trans", result);
  return result;
}

uint8_t TFileTransceiver::Download_End(const std::string& IP, uint16_t ResID) {
  TParse_FT_DOWNLOAD_END_S p;
  p.ResID = ResID;
  TUDPCmd cmd;
  Fill(cmd, p);
  bool sent = Exchange(IP, cmd, ReturnTimeOut, StepRounds);
  uint8_t result = StepResult<TParse_FT_DOWNLOAD_END_S>(sent, cmd, [](auto& r) { return r.RetCode; });
  LogStep(IP, "end", result);
  return result;
}

bool TFileTransceiver::Download_Cancel(const std::string& IP, uint16_t ResID) {
  TParse_FT_DOWNLOAD_CANCEL_S p;
  p.ResID = ResID;
  TUDPCmd cmd;
  Fill(cmd, p);
  // True only for a return whose RetCode is 0; no return, or any other code, gives false.
  if (!Exchange(IP, cmd, ReturnTimeOut)) return false;
  const auto* r = cmd.ReturnOf<TParse_FT_DOWNLOAD_CANCEL_S>();
  return r && r->RetCode == 0;
}

uint8_t TFileTransceiver::QueryRes(const std::string& IP, uint16_t ResID, std::string& MD5Str, double& ResTime) {
  TParse_FT_QUERY_S p;
  p.ResID = ResID;
  TUDPCmd cmd;
  Fill(cmd, p);
  bool sent = Exchange(IP, cmd, ReturnTimeOut);
  // MD5Str and ResTime are written only when RetState is 0; otherwise the caller's values stay as
  // they were.
  return StepResult<TParse_FT_QUERY_S>(sent, cmd, [&](const auto& r) {
    if (r.RetState == 0) {
      MD5Str = r.MD5str;
      ResTime = r.ResTime;
    }
    return r.RetState;
  });
}

bool TFileTransceiver::Upgrade_Reboot(const std::string& IP, uint16_t ResID, uint32_t FirmSize, uint16_t PackLen,
                                      const std::string& MD5Str) {
  TParse_FT_Upgrade_Reboot_S p;
  p.ResID = ResID;
  p.FirmSize = FirmSize;
  p.PackLen = PackLen;
  p.FirmMD5 = MD5Str;
  TUDPCmd cmd;
  Fill(cmd, p);
  // RebootTimeOut replaces ReturnTimeOut for this step alone.
  if (!Exchange(IP, cmd, RebootTimeOut)) return false;
  const auto* r = cmd.ReturnOf<TParse_FT_Upgrade_Reboot_S>();
  return r && r->RetCode == 0;
}

bool TFileTransceiver::Upgrade_Check(const std::string& IP, uint16_t ResID, uint8_t& RetCode, std::string& Version,
                                     uint32_t& FirmSize, std::string& MD5Str) {
  TParse_FT_Upgrade_CheckVersion_S p;
  p.ResID = ResID;
  TUDPCmd cmd;
  Fill(cmd, p);
  if (!Exchange(IP, cmd, ReturnTimeOut)) return false;
  const auto* r = cmd.ReturnOf<TParse_FT_Upgrade_CheckVersion_S>();
  // A return too short to carry version, length and digest is no answer.
  if (!r || r->Malformed) return false;
  RetCode = r->RetCode;
  Version = r->Version;
  FirmSize = r->Length;
  MD5Str = r->MD5Str;
  return true;
}

int TFileTransceiver::GetUpgradeResult(const std::string& IP) {
  TUDPCmdTransfer* t = Transfer();
  // The transport is fetched before FResultLock is taken, and the list is touched only under the
  // lock.
  std::lock_guard<std::mutex> l(FResultLock);
  if (t) {
    // PickCmd is drained until empty, and commands that are not finish notices are dropped.
    while (std::unique_ptr<TUDPCmd> c = t->PickCmd()) {
      if (const auto* f = c->ParsedAs<TParse_FT_Upgrade_Finished_R>())
        UpgradeResultList.emplace_back(c->FromIP, f->RetCode);
    }
  }
  // The first notice for IP is returned and removed, so each notice is reported once. Notices for
  // other units wait in the list, and -1 means none has arrived yet.
  auto it = std::find_if(UpgradeResultList.begin(), UpgradeResultList.end(),
                         [&](const auto& e) { return e.first == IP; });
  if (it == UpgradeResultList.end()) return -1;
  int code = it->second;
  UpgradeResultList.erase(it);
  return code;
}

bool TFileTransceiver::Upload_Req(const std::string& IP, uint16_t ResID, uint32_t& TotalLen, uint16_t& PackLen,
                                  std::string& MD5Str, std::string& FileName) {
  TParse_FT_UPLOAD_REQ_S p;
  p.ResID = ResID;
  TUDPCmd cmd;
  Fill(cmd, p);
  if (!Exchange(IP, cmd, ReturnTimeOut)) return false;
  const auto* r = cmd.ReturnOf<TParse_FT_UPLOAD_REQ_S>();
  // A RetCode of 0xFF from the parser also lands here, so a short or failed return never fills the
  // outputs.
  if (!r || r->RetCode != 0) return false;
  TotalLen = r->TotalLen;
  PackLen = r->PackLen;
  MD5Str = r->MD5Str;
  FileName = r->FileName;
  return true;
}

bool TFileTransceiver::Upload_Trans(const std::string& IP, uint16_t ResID, uint32_t PackNo, uint16_t PackLen,
                                    uint16_t& RetLen, std::string& PackData) {
  TParse_FT_Upload_TRANS_S p;
  p.ResID = ResID;
  p.PackNo = static_cast<uint16_t>(PackNo);
  p.PackLen = PackLen;
  TUDPCmd cmd;
  Fill(cmd, p);
  if (!Exchange(IP, cmd, ReturnTimeOut)) return false;
  const auto* r = cmd.ReturnOf<TParse_FT_Upload_TRANS_S>();
  // The echoed PackLen must equal the one asked for. Since the parser demands exactly that many
  // data bytes, PackData then holds PackLen bytes.
  if (!r || r->RetCode != 0 || r->PackLen != PackLen) return false;
  RetLen = r->PackLen;
  PackData = r->PackData;
  return true;
}

bool TFileTransceiver::Upload_End(const std::string& IP, uint16_t ResID, uint8_t RetCode) {
  TParse_FT_Upload_END_S p;
  p.ResID = ResID;
  p.RetCode = RetCode;
  TUDPCmd cmd;
  Fill(cmd, p);
  if (!Exchange(IP, cmd, ReturnTimeOut)) return false;
  // Any return of the expected type counts, whatever its contents.
  return cmd.ReturnOf<TParse_FT_Upload_END_S>() != nullptr;
}

bool TFileTransceiver::Upload_Cancel(const std::string& IP, uint16_t ResID) {
  TParse_FT_Upload_CANCEL_S p;
  p.ResID = ResID;
  TUDPCmd cmd;
  Fill(cmd, p);
  if (!Exchange(IP, cmd, ReturnTimeOut)) return false;
  const auto* r = cmd.ReturnOf<TParse_FT_Upload_CANCEL_S>();
  return r && r->RetCode == 0;
}
