#pragma once
// The UDP command transport: one per local port, with a receiving thread that
// acknowledges command frames and pairs acks, error replies and returns with
// the exchanges in progress. Blocking exchanges (SendCmd) wait on their own
// semaphore; polled ones (SynSendCmd) are asked about with CheckSynCmdReturn.
//
// Locks: WaitLock guards the five exchange lists, Lock guards CmdList; no path
// holds both, and neither is held while waiting or writing the log.
#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/UDPCmd.h"
#include "net/UdpSocket.h"

class TCommLog;
class TUDPCmdTransfer;

class TReceivingThread {
public:
  TReceivingThread(uint16_t bindPort, TUDPCmdTransfer* transfer) : BindPort(bindPort), Transfer(transfer) {}
  ~TReceivingThread() { Stop(); }
  bool Start();  // true once the socket is bound and being read
  void Stop();   // ends the read and joins the thread
  bool Running() const { return FRunning; }

  const uint16_t BindPort;
  TUDPCmdTransfer* const Transfer;

private:
  void Execute(std::promise<bool>* bound);
  TUdpSocket ReceiverSck;
  TWaker FWaker;
  std::thread FThread;
  std::atomic<bool> FRunning{false};
};

class TUDPCmdTransfer {
public:
  // bindAddr "" binds any address; log and registry belong to the runtime and outlive the transport.
  TUDPCmdTransfer(uint16_t localPort, TCommLog* log, const TParseManager* registry, std::string bindAddr = "");
  ~TUDPCmdTransfer();
  TUDPCmdTransfer(const TUDPCmdTransfer&) = delete;
  TUDPCmdTransfer& operator=(const TUDPCmdTransfer&) = delete;

  bool Start();
  void Stop();
  bool Running() const { return CmdRecThread && CmdRecThread->Running(); }
  uint16_t LocalPort() const { return FLocalPort; }
  uint16_t RemotePort() const { return FRemotePort; }
  const std::string& BindAddress() const { return FBindAddr; }

  // Blocking exchange: true when acknowledged and, if cmd wants a return, the
  // return arrived in time (then cmd.ReturnCmd holds it).
  // A command whose return is missing after its ack is asked again under the
  // same ID, one ack time-out after the ack, then at doubling intervals, while
  // the return's time-out lasts (at most kMaxReturnResends times).
  bool SendCmd(uint8_t transCode, TUDPCmd& cmd, const std::string& destIP, uint16_t destPort);
  static constexpr int kMaxReturnResends = 8;
  // Polled exchange: sends once; true when the datagram left. Poll CheckSynCmdReturn
  // with cmd until a final state; freeing cmd earlier is safe.
  bool SynSendCmd(uint8_t transCode, TUDPCmd& cmd, const std::string& destIP, uint16_t destPort);
  TCmdStatus CheckSynCmdReturn(TUDPCmd& cmd);
  // Oldest received command that matched no exchange, or none. At most
  // kMaxQueued are kept; beyond that the oldest are dropped.
  std::unique_ptr<TUDPCmd> PickCmd();
  static constexpr size_t kMaxQueued = 4096;

  void Lock() { FLock.lock(); }
  void UnLock() { FLock.unlock(); }
  void LockWait() { FWaitLock.lock(); }
  void UnLockWait() { FWaitLock.unlock(); }

  // Handles one datagram as the receiving thread does (public for the thread and for tests).
  void OnMsgReceive(const std::string& data, const std::string& fromIP);
  void ReplyCmd(uint8_t transCode, uint16_t cmdID, const std::string& ip);
  void ReplyErrorCmd(uint16_t cmdID, const std::string& ip);

private:
  friend class TUDPCmd;
  void ForgetCmd(TUDPCmd* cmd);
  void SendReply(const std::string& frame, const std::string& ip);
  void ProcReply(uint16_t id, const std::string& ip);
  void ProcErrorReply(uint16_t id, const std::string& ip);
  // Gives the command back when it matched no exchange.
  std::unique_ptr<TUDPCmd> ProcCmdReturn(std::unique_ptr<TUDPCmd> c);
  void LogFrame(const char* dir, const std::string& ip, const std::string& frame);
  void FreeSynRecord(TReplyWait* w);

  const uint16_t FLocalPort, FRemotePort;
  TCommLog* const FLog;
  const TParseManager* const FRegistry;
  const std::string FBindAddr;
  std::unique_ptr<TReceivingThread> CmdRecThread;

  std::mutex FLock;
  std::vector<std::unique_ptr<TUDPCmd>> CmdList;

  std::mutex FWaitLock;
  std::vector<TReplyWait*> WaitList, ReturnList;  // records live on the sender's stack
  std::vector<TReplyWait*> SynWaitList, SynSendedList;  // records owned here
  std::vector<TUDPCmd*> SynRetList;

  TUdpSocket ReplySock;  // used by the receiving thread only
};

// The program's transports, one per local port, owned here.
class TUDPCmdTransferManager {
public:
  TUDPCmdTransferManager(TCommLog* log, const TParseManager* registry, std::string bindAddr = "");
  ~TUDPCmdTransferManager();
  // The transport of the port, started on first use; none when the port cannot be bound.
  TUDPCmdTransfer* GetTransfer(uint16_t bindPort);
  void StopAll();
  const std::string& BindAddress() const { return FBindAddr; }

private:
  TCommLog* const FLog;
  const TParseManager* const FRegistry;
  const std::string FBindAddr;
  std::mutex FMutex;
  std::vector<std::unique_ptr<TUDPCmdTransfer>> FList;
};

// Kept for the start-up order; POSIX sockets need no library start.
inline bool InitSocket() { return true; }
