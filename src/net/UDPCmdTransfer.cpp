#include "net/UDPCmdTransfer.h"

#include <algorithm>
#include <cstdio>

#include <sys/socket.h>

#include "net/Bytes.h"
#include "net/CommLog.h"
#include "net/Frame.h"
#include "model/Utility.h"

// Each thread sends its exchanges from a socket of its own that it keeps for its
// next exchange: opening and binding a fresh one cost three system calls per
// packet. A failed send closes it, so the next send opens a new one.
static TUdpSocket& ThreadSendSocket(const std::string& bindAddr) {
  struct TSendSocket {
    std::string BindAddr;
    TUdpSocket Sock;
  };
  thread_local TSendSocket s;
  if (s.Sock.IsOpen() && s.BindAddr != bindAddr) s.Sock.Close();
  s.BindAddr = bindAddr;
  return s.Sock;
}

// ---- TUDPCmd ----------------------------------------------------------------

TUDPCmd::~TUDPCmd() {
  if (FSynOwner) FSynOwner->ForgetCmd(this);
}

void TUDPCmd::BuildReturnParse(const TParseManager& registry) {
  Parse.reset();
  const TParseManager::TEntry* e = registry.GetParseClass("R", MakeCode(CmdCode, SubCode));
  if (!e) return;
  std::unique_ptr<TBaseParse> p = e->Create();
  p->CmdCode = CmdCode;
  p->SubCode = SubCode;
  p->CmdID = CmdID;
  p->CmdData = CmdData;
  try {
    p->DoParse();
  } catch (...) {
    // The command is still acknowledged and matched, with what the parser got.
  }
  Parse = std::move(p);
}

// ---- TReceivingThread --------------------------------------------------------

bool TReceivingThread::Start() {
  if (FThread.joinable()) return FRunning;
  FWaker.Clear();
  std::promise<bool> bound;
  auto result = bound.get_future();
  FThread = std::thread([this, &bound] { Execute(&bound); });
  bool ok = result.get();
  if (!ok) FThread.join();
  return ok;
}

void TReceivingThread::Stop() {
  if (!FThread.joinable()) return;
  FWaker.Wake();
  FThread.join();
}

void TReceivingThread::Execute(std::promise<bool>* bound) {
  if (!ReceiverSck.Open(Transfer->BindAddress(), BindPort)) {
    bound->set_value(false);
    return;
  }
  // Acks and returns of many units arrive in bursts (one per unit at once); the
  // default socket buffer holds only a few hundred small datagrams and would drop
  // returns, which then cost their exchange a 5-s time-out.
  int rcvbuf = 4 << 20;
  setsockopt(ReceiverSck.Fd(), SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
  FRunning = true;
  bound->set_value(true);
  // A unit's ack and return mostly arrive together, and many units answer at
  // once: each wake-up takes all that is there in one read.
  std::vector<TDatagram> batch;
  TUdpSocket::TBatchRoom room;
  for (;;) {
    TRecvResult r = ReceiverSck.WaitReadable(-1, &FWaker);
    if (r == TRecvResult::Woken) break;
    if (r == TRecvResult::Error) {
      // Not our socket closing: a transient network error must not end reception for good.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    if (r != TRecvResult::Data) continue;
    ReceiverSck.ReceiveAllNow(batch, room);
    for (const TDatagram& d : batch) Transfer->OnMsgReceive(d.Data, d.IP);
  }
  ReceiverSck.Close();
  FRunning = false;
}

// ---- TUDPCmdTransfer ---------------------------------------------------------

TUDPCmdTransfer::TUDPCmdTransfer(uint16_t localPort, TCommLog* log, const TParseManager* registry,
                                 std::string bindAddr)
    : FLocalPort(localPort), FRemotePort(localPort), FLog(log), FRegistry(registry), FBindAddr(std::move(bindAddr)) {}

TUDPCmdTransfer::~TUDPCmdTransfer() {
  Stop();
  std::lock_guard<std::mutex> l(FWaitLock);
  for (auto* w : SynWaitList) FreeSynRecord(w);
  for (auto* w : SynSendedList) FreeSynRecord(w);
  for (auto* c : SynRetList) c->FSynOwner = nullptr;
  SynWaitList.clear();
  SynSendedList.clear();
  SynRetList.clear();
}

void TUDPCmdTransfer::FreeSynRecord(TReplyWait* w) {
  if (w->Cmd) w->Cmd->FSynOwner = nullptr;
  delete w;
}

bool TUDPCmdTransfer::Start() {
  if (!CmdRecThread) CmdRecThread = std::make_unique<TReceivingThread>(FLocalPort, this);
  return CmdRecThread->Start();
}

void TUDPCmdTransfer::Stop() {
  if (CmdRecThread) CmdRecThread->Stop();
  ReplySock.Close();
}

void TUDPCmdTransfer::LogFrame(const char* dir, const std::string& ip, const std::string& frame) {
  if (!FLog || !FLog->Enabled()) return;
  std::string head = dir;
  head += ip;
  head += ' ';
  FLog->WriteLogHex(head, frame);
}

void TUDPCmdTransfer::SendReply(const std::string& frame, const std::string& ip) {
  if (!ReplySock.IsOpen() && !ReplySock.Open(FBindAddr, 0)) return;
  if (ReplySock.SendTo(frame, ip, FRemotePort))
    LogFrame("UDP S:", ip, frame);
  else
    ReplySock.Close();  // the next reply opens a fresh socket
}

void TUDPCmdTransfer::ReplyCmd(uint8_t transCode, uint16_t cmdID, const std::string& ip) {
  SendReply(BuildFrame(transCode, ip, REPLY_CODE, kReplySubCode, cmdID, {}), ip);
}

void TUDPCmdTransfer::ReplyErrorCmd(uint16_t cmdID, const std::string& ip) {
  SendReply(BuildFrame(kErrorReplyTransCode, ip, ErrorReply_Code, kReplySubCode, cmdID, {}), ip);
}

void TUDPCmdTransfer::OnMsgReceive(const std::string& data, const std::string& fromIP) {
  LogFrame("UDP R:", fromIP, data);
  if (data.size() < 8) return;
  if (!CheckCmd(data)) {
    if (data.size() >= 12) ReplyErrorCmd(FrameID(data), fromIP);
    return;
  }
  TFrameFields f = SplitFrame(data);
  if (f.CmdCode == REPLY_CODE && f.SubCode == kReplySubCode) {
    ProcReply(f.CmdID, fromIP);
    return;
  }
  if (f.CmdCode == ErrorReply_Code && f.SubCode == kReplySubCode) {
    ProcErrorReply(f.CmdID, fromIP);
    return;
  }
  auto c = std::make_unique<TUDPCmd>(f.CmdCode, f.SubCode);
  c->TransCode = f.TransCode;
  c->CmdID = f.CmdID;
  c->CmdData = std::move(f.Body);
  c->FromIP = fromIP;
  if (FRegistry) c->BuildReturnParse(*FRegistry);
  ReplyCmd(c->TransCode, c->CmdID, fromIP);
  c = ProcCmdReturn(std::move(c));
  if (c) {
    std::lock_guard<std::mutex> l(FLock);
    // Only the firmware engine drains the queue; duplicated or late returns
    // would otherwise pile up for the rest of the run. The oldest go first.
    if (CmdList.size() >= kMaxQueued) CmdList.erase(CmdList.begin(), CmdList.begin() + (CmdList.size() - kMaxQueued + 1));
    CmdList.push_back(std::move(c));
  }
}

template <class Pred>
static TReplyWait* TakeFirst(std::vector<TReplyWait*>& list, Pred pred) {
  auto it = std::find_if(list.begin(), list.end(), pred);
  if (it == list.end()) return nullptr;
  TReplyWait* w = *it;
  list.erase(it);
  return w;
}

static void RemoveRecord(std::vector<TReplyWait*>& list, const TReplyWait* w) {
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

void TUDPCmdTransfer::ProcReply(uint16_t id, const std::string& ip) {
  auto same = [&](TReplyWait* w) { return w->Cmd->CmdID == id && w->IP == ip; };
  std::lock_guard<std::mutex> l(FWaitLock);
  if (TReplyWait* w = TakeFirst(WaitList, same)) {
    w->Cmd->SendSucc = true;
    // The return follows the ack at once, as a rule: waking the sender for
    // the ack as well would cost every exchange a second wake-up.
    if (w->Cmd->WantReturn)
      w->AckTime = std::chrono::steady_clock::now();
    else
      w->WaitObj.release();
    return;
  }
  if (TReplyWait* w = TakeFirst(SynWaitList, same)) {
    w->Cmd->SendSucc = true;
    SynSendedList.push_back(w);
  }
}

std::unique_ptr<TUDPCmd> TUDPCmdTransfer::ProcCmdReturn(std::unique_ptr<TUDPCmd> c) {
  auto answers = [&](TReplyWait* w) {
    return w->Cmd->CmdID == c->CmdID && w->Cmd->CmdCode == c->CmdCode &&
           static_cast<uint8_t>(w->Cmd->SubCode + 0x80) == c->SubCode && w->IP == c->FromIP;
  };
  std::lock_guard<std::mutex> l(FWaitLock);
  if (TReplyWait* w = TakeFirst(ReturnList, answers)) {
    RemoveRecord(WaitList, w);  // the ack may have been lost
    w->Cmd->SendSucc = true;
    w->Cmd->ExecSucc = true;
    w->Cmd->ReturnCmd = std::move(c);
    w->WaitObj.release();
    return nullptr;
  }
  // A polled exchange is also completed by a return that overtook its ack.
  TReplyWait* w = TakeFirst(SynSendedList, answers);
  if (!w) w = TakeFirst(SynWaitList, answers);
  if (w) {
    TUDPCmd* cmd = w->Cmd;
    cmd->SendSucc = true;
    cmd->ExecSucc = true;
    cmd->ReturnCmd = std::move(c);
    SynRetList.push_back(cmd);
    w->Cmd = nullptr;  // the command stays registered through SynRetList
    delete w;
    return nullptr;
  }
  return c;
}

void TUDPCmdTransfer::ProcErrorReply(uint16_t id, const std::string& ip) {
  auto same = [&](TReplyWait* w) { return w->Cmd->CmdID == id && w->IP == ip; };
  std::lock_guard<std::mutex> l(FWaitLock);
  if (TReplyWait* w = TakeFirst(WaitList, same)) {
    if (w->Cmd->WantReturn) RemoveRecord(ReturnList, w);
    w->CmdError = true;
    w->WaitObj.release();
    return;
  }
  if (TReplyWait* w = TakeFirst(ReturnList, same)) {
    w->CmdError = true;
    w->WaitObj.release();
    return;
  }
  if (TReplyWait* w = TakeFirst(SynWaitList, same)) {
    SynRetList.push_back(w->Cmd);
    w->Cmd = nullptr;
    delete w;
  }
}

bool TUDPCmdTransfer::SendCmd(uint8_t transCode, TUDPCmd& cmd, const std::string& destIP, uint16_t destPort) {
  const std::string frame = BuildFrame(transCode, destIP, cmd.CmdCode, cmd.SubCode, cmd.CmdID, cmd.CmdData);
  TReplyWait w;
  w.Cmd = &cmd;
  w.IP = destIP;
  {
    std::lock_guard<std::mutex> l(FWaitLock);
    WaitList.push_back(&w);
    if (cmd.WantReturn) ReturnList.push_back(&w);
  }
  TUdpSocket& sock = ThreadSendSocket(FBindAddr);
  bool signalled = false, acked = false;
  for (int attempt = 0; attempt < 3 && !signalled && !acked; ++attempt) {
    if (!sock.IsOpen()) sock.Open(FBindAddr, 0);
    if (!sock.IsOpen() || !sock.SendTo(frame, destIP, destPort)) {
      char msg[32];
      std::snprintf(msg, sizeof msg, "Socket Error%010X", static_cast<unsigned>(sock.LastError()));
      if (FLog) FLog->WriteLog(msg);
      sock.Close();
      continue;
    }
    w.SendTick = GetTickCount32();
    ++cmd.Sends;
    LogFrame("UDP S:", destIP, frame);
    signalled = w.WaitObj.try_acquire_for(std::chrono::milliseconds(cmd.ReplyTimeOut));
    if (!signalled) {
      std::lock_guard<std::mutex> l(FWaitLock);
      acked = cmd.SendSucc;  // acked, its return still to come
    }
  }
  // One lock decides the exchange unless its return is still to come; the
  // records leave the lists under the lock that reads the result.
  auto finish = [&](bool result) {
    RemoveRecord(WaitList, &w);
    RemoveRecord(ReturnList, &w);
    // A true result for a command that wants a return always comes with the return.
    return result && !(cmd.WantReturn && !cmd.ReturnCmd);
  };
  std::chrono::steady_clock::time_point ackTime, returnDeadline;
  {
    std::lock_guard<std::mutex> l(FWaitLock);
    cmd.ErrorReplied = w.CmdError;
    if (!signalled && !acked) return finish(false);
    if (w.CmdError) return finish(false);
    if (!(cmd.WantReturn && cmd.SendSucc && !cmd.ReturnCmd)) return finish(true);
    // The return's time-out runs from the ack.
    ackTime = w.AckTime;
    returnDeadline = ackTime + std::chrono::milliseconds(cmd.TimeOut);
  }
  // The ack came, the return did not: the return may be what was lost. The
  // command is asked again under its own ID (the device answers a resent command
  // again without executing it twice) within the return's own time-out, so the
  // exchange keeps its bound: one ack time-out after the ack, then after twice
  // that, four times … so a lost return costs about what a lost ack does, and a
  // device that takes its time is asked ever more rarely.
  auto next = ackTime + std::chrono::milliseconds(std::max(cmd.ReplyTimeOut, 1));
  for (int resend = 0;; ++resend) {
    const bool last = resend >= kMaxReturnResends || next >= returnDeadline;
    if (w.WaitObj.try_acquire_until(last ? returnDeadline : next) || last) break;
    if (!sock.IsOpen()) sock.Open(FBindAddr, 0);
    if (sock.IsOpen() && sock.SendTo(frame, destIP, destPort)) {
      ++cmd.Sends;
      LogFrame("UDP S:", destIP, frame);
    } else {
      sock.Close();
    }
    next += std::chrono::milliseconds(std::max(cmd.ReplyTimeOut, 1)) * (1 << resend);
  }
  std::lock_guard<std::mutex> l(FWaitLock);
  cmd.ErrorReplied = w.CmdError;
  return finish(cmd.ExecSucc && !w.CmdError);
}

bool TUDPCmdTransfer::SynSendCmd(uint8_t transCode, TUDPCmd& cmd, const std::string& destIP, uint16_t destPort) {
  const std::string frame = BuildFrame(transCode, destIP, cmd.CmdCode, cmd.SubCode, cmd.CmdID, cmd.CmdData);
  auto* w = new TReplyWait;
  w->Cmd = &cmd;
  w->IP = destIP;
  w->SendTick = GetTickCount32();
  {
    std::lock_guard<std::mutex> l(FWaitLock);
    if (cmd.FSynOwner && cmd.FSynOwner != this) {
      delete w;
      return false;  // one polled exchange per command at a time
    }
    cmd.FSynOwner = this;
    SynWaitList.push_back(w);
  }
  TUdpSocket& sock = ThreadSendSocket(FBindAddr);
  if (!sock.IsOpen()) sock.Open(FBindAddr, 0);
  bool sent = sock.IsOpen() && sock.SendTo(frame, destIP, destPort);
  if (!sent) sock.Close();
  if (sent) {
    LogFrame("UDP S:", destIP, frame);
  } else {
    ForgetCmd(&cmd);
  }
  return sent;
}

TCmdStatus TUDPCmdTransfer::CheckSynCmdReturn(TUDPCmd& cmd) {
  auto mine = [&](TReplyWait* w) { return w->Cmd == &cmd; };
  std::lock_guard<std::mutex> l(FWaitLock);
  auto it = std::find_if(SynWaitList.begin(), SynWaitList.end(), mine);
  if (it != SynWaitList.end()) {
    if (GetTickSec((*it)->SendTick) > static_cast<uint32_t>(cmd.ReplyTimeOut)) {
      FreeSynRecord(*it);
      SynWaitList.erase(it);
      return csReplyTimeout;
    }
    return csSendWait;
  }
  it = std::find_if(SynSendedList.begin(), SynSendedList.end(), mine);
  if (it != SynSendedList.end()) {
    if (GetTickSec((*it)->SendTick) > static_cast<uint32_t>(cmd.TimeOut)) {
      FreeSynRecord(*it);
      SynSendedList.erase(it);
      return csExecTimeOut;
    }
    return csRetWait;
  }
  auto rit = std::find(SynRetList.begin(), SynRetList.end(), &cmd);
  if (rit != SynRetList.end()) {
    SynRetList.erase(rit);
    cmd.FSynOwner = nullptr;
    return csReturend;
  }
  return csRetWait;
}

void TUDPCmdTransfer::ForgetCmd(TUDPCmd* cmd) {
  std::lock_guard<std::mutex> l(FWaitLock);
  for (auto* list : {&SynWaitList, &SynSendedList}) {
    for (auto it = list->begin(); it != list->end();) {
      if ((*it)->Cmd == cmd) {
        delete *it;
        it = list->erase(it);
      } else {
        ++it;
      }
    }
  }
  SynRetList.erase(std::remove(SynRetList.begin(), SynRetList.end(), cmd), SynRetList.end());
  cmd->FSynOwner = nullptr;
}

std::unique_ptr<TUDPCmd> TUDPCmdTransfer::PickCmd() {
  std::lock_guard<std::mutex> l(FLock);
  if (CmdList.empty()) return nullptr;
  auto c = std::move(CmdList.front());
  CmdList.erase(CmdList.begin());
  return c;
}

// ---- TUDPCmdTransferManager --------------------------------------------------

TUDPCmdTransferManager::TUDPCmdTransferManager(TCommLog* log, const TParseManager* registry, std::string bindAddr)
    : FLog(log), FRegistry(registry), FBindAddr(std::move(bindAddr)) {}

TUDPCmdTransferManager::~TUDPCmdTransferManager() {
  StopAll();
  std::lock_guard<std::mutex> l(FMutex);
  FList.clear();
}

TUDPCmdTransfer* TUDPCmdTransferManager::GetTransfer(uint16_t bindPort) {
  std::lock_guard<std::mutex> l(FMutex);
  for (auto& t : FList)
    if (t->LocalPort() == bindPort) return t.get();
  // Binding in Start is the port test: a taken port gives none.
  auto t = std::make_unique<TUDPCmdTransfer>(bindPort, FLog, FRegistry, FBindAddr);
  if (!t->Start()) return nullptr;
  FList.push_back(std::move(t));
  return FList.back().get();
}

void TUDPCmdTransferManager::StopAll() {
  std::lock_guard<std::mutex> l(FMutex);
  for (auto& t : FList) t->Stop();
}
