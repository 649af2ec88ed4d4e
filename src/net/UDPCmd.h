#pragma once
// One command sent or received, the record of one exchange in progress, and the
// states that polled exchanges report.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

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

  // This received command's parsed body when it is a body of class R (R's code, R's
  // class), else none.
  template <class R>
  const R* ParsedAs() const {
    if (!Parse || MakeCode(CmdCode, SubCode) != R::Code || typeid(*Parse) != typeid(R)) return nullptr;
    return static_cast<const R*>(Parse.get());
  }
  // The return of this command read as class R, or none (no return yet, or another one).
  template <class R>
  const R* ReturnAs() const {
    return ReturnCmd ? ReturnCmd->ParsedAs<R>() : nullptr;
  }
  // The return of a command that sent body class S, typed by S's return class.
  template <class S>
  const typename S::Return* ReturnOf() const {
    return ReturnAs<typename S::Return>();
  }
  // Packs `body` into this command under `id`, wanting its return.
  template <class S>
  void Pack(S& body, uint16_t id) {
    body.DoPacking();
    CmdCode = body.CmdCode;
    SubCode = body.SubCode;
    CmdID = id;
    CmdData = std::move(body.CmdData);
    WantReturn = true;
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
