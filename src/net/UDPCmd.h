#pragma once
// One command sent or received, the record of one exchange in progress, and the
// states that polled exchanges report.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "net/BaseParse.h"
#include "net/WaitSemaphore.h"

class TUDPCmdTransfer;

enum TCmdStatus { csSendWait, csRetWait, csReturend, csReplyTimeout, csExecTimeOut };
enum TCmdReturnStatus { crsNone, crsExecSucc, crsExecError, crsTimeout, crsSendError };

class TUDPCmd {
public:
  TUDPCmd() = default;
  TUDPCmd(uint8_t code, uint8_t subCode) : CmdCode(code), SubCode(subCode) {}
  ~TUDPCmd();
  TUDPCmd(const TUDPCmd&) = delete;
  TUDPCmd& operator=(const TUDPCmd&) = delete;

  uint8_t CmdCode = 0;
  std::string FromIP;  // sender of a received frame, dotted
  uint16_t CmdID = 0;
  std::string CmdData;
  uint8_t SubCode = 0;
  bool WantReturn = false;
  std::unique_ptr<TUDPCmd> ReturnCmd;
  int TimeOut = 5000;  // ms to wait for the return
  std::unique_ptr<TBaseParse> Parse;
  bool SendSucc = false;
  int ReplyTimeOut = 500;  // ms to wait for the ack after each send
  bool ExecSucc = false;
  uint8_t TransCode = 0;
  bool ErrorReplied = false;  // an error reply ended the blocking exchange
  int Sends = 0;  // copies of the frame that blocking exchanges of this command sent

  // Parses the body with the class registered under "R" and the command's codes;
  // an unregistered code leaves Parse empty. A parser never throws past here.
  void BuildReturnParse(const TParseManager& registry);
  void BuildReturnParse() { BuildReturnParse(CurrentParseRegistry()); }

  // The return's parsed body when it is of class T, else none.
  template <class T>
  T* ReturnParse() const {
    return ReturnCmd ? dynamic_cast<T*>(ReturnCmd->Parse.get()) : nullptr;
  }

private:
  friend class TUDPCmdTransfer;
  // The transport holding a polled exchange of this command; freeing the command
  // removes it there, so a late answer never touches freed memory.
  TUDPCmdTransfer* FSynOwner = nullptr;
};

struct TReplyWait {
  TWaitSemaphore WaitObj;
  TUDPCmd* Cmd = nullptr;  // not owned
  uint32_t SendTick = 0;
  // When the ack of a command that waits for its return came: the sender is
  // not woken for it, and waits for the return from this moment on.
  std::chrono::steady_clock::time_point AckTime{};
  std::string IP;
  bool CmdError = false;
};
