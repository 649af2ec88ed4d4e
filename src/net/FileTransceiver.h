#pragma once
// File operations on one device, each one blocking exchange on the transport of
// port 25008: download request / packet / end / cancel, resource query, the
// firmware install order and version check, the collection of the devices'
// unasked "upgrade finished" reports, and the upload mirror operations.
//
// Result codes of the download operations and the query: 0 accepted, 255 the
// exchange failed, 254 the return was missing, malformed or of another kind,
// anything else the device's own code. The operations are virtual so the
// engines can be driven by a scripted transceiver in tests.
//
// Several worker threads may call one transceiver at once: nothing but the
// upgrade-result list is kept between calls, and its lock is always taken
// before the transport's queue lock, never after.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class TUDPCmd;
class TUDPCmdTransfer;

constexpr uint16_t DefResLocalPort = 25008;
constexpr uint16_t DefResRemotePort = 25008;

class TFileTransceiver {
public:
  explicit TFileTransceiver(uint16_t localPort = DefResLocalPort, uint16_t remotePort = DefResRemotePort)
      : LocalPort(localPort), RemotePort(remotePort) {}
  virtual ~TFileTransceiver() = default;
  TFileTransceiver(const TFileTransceiver&) = delete;
  TFileTransceiver& operator=(const TFileTransceiver&) = delete;

  // Gets the transport of LocalPort from the network runtime; false when the port cannot be bound.
  virtual bool Open();
  void Close() {}  // the transport lives on until the program ends
  bool Opened() const;

  virtual uint8_t Download_Req(const std::string& IP, uint16_t ResID, uint32_t TotalLen, uint16_t PackLen,
                               const std::string& MD5Str, const std::string& FileName);
  virtual uint8_t Download_Trans(const std::string& IP, uint16_t ResID, uint32_t PackNo, uint16_t Len,
                                 const std::string& Data);
  virtual uint8_t Download_End(const std::string& IP, uint16_t ResID);
  virtual bool Download_Cancel(const std::string& IP, uint16_t ResID);
  // On 0, MD5Str holds the 16 digest bytes the device reported and ResTime its receive time.
  virtual uint8_t QueryRes(const std::string& IP, uint16_t ResID, std::string& MD5Str, double& ResTime);
  virtual bool Upgrade_Reboot(const std::string& IP, uint16_t ResID, uint32_t FirmSize, uint16_t PackLen,
                              const std::string& MD5Str);
  virtual bool Upgrade_Check(const std::string& IP, uint16_t ResID, uint8_t& RetCode, std::string& Version,
                             uint32_t& FirmSize, std::string& MD5Str);
  // The code of the oldest upgrade-finished report from IP, removed; -1 when there is none.
  virtual int GetUpgradeResult(const std::string& IP);
  // True when the last operation of the calling thread failed (255) because the
  // device answered with an error reply: a refusal, not a loss, so not retried.
  static bool ErrorReplied();

  bool Upload_Req(const std::string& IP, uint16_t ResID, uint32_t& TotalLen, uint16_t& PackLen,
                  std::string& MD5Str, std::string& FileName);
  bool Upload_Trans(const std::string& IP, uint16_t ResID, uint32_t PackNo, uint16_t PackLen, uint16_t& RetLen,
                    std::string& PackData);
  bool Upload_End(const std::string& IP, uint16_t ResID, uint8_t RetCode);
  bool Upload_Cancel(const std::string& IP, uint16_t ResID);

  const uint16_t LocalPort;
  const uint16_t RemotePort;
  static constexpr int kReturnTimeOut = 5000;
  static constexpr int kRebootTimeOut = 25000;
  // Waits of every exchange (ms): the device's pace by default; tests shorten them.
  int ReplyTimeOut = 500;              // for the ack, after each of the three sends
  int ReturnTimeOut = kReturnTimeOut;  // for the return
  int RebootTimeOut = kRebootTimeOut;  // for the return of the install order
  // Rounds of sends of a packet or an end step under its one command ID before
  // the step fails; each round is a whole exchange, and the unit answers a
  // resent frame again without executing it twice. Inside a worker (see
  // TWorkerScope) the rounds start once the unit has been seen to lose a
  // datagram; until then a step gets one round, so on a clean network a unit
  // that vanished or restarted fails its step as soon as before.
  int StepRounds = 3;

  // A download worker's state for the exchanges of its thread: its stop flag
  // (set, no further round of a step starts) and whether its unit lost anything.
  class TWorkerScope {
  public:
    explicit TWorkerScope(const std::atomic<bool>* stopping);
    ~TWorkerScope();
    TWorkerScope(const TWorkerScope&) = delete;
    TWorkerScope& operator=(const TWorkerScope&) = delete;

    const std::atomic<bool>* const Stopping;
    bool LossSeen = false;  // an exchange needed a resend, or failed unanswered

  private:
    TWorkerScope* FPrevious;
  };

private:
  // One blocking exchange; false when the transceiver cannot be opened or the exchange failed.
  bool Exchange(const std::string& IP, TUDPCmd& cmd, int timeOut, int rounds = 1);
  TUDPCmdTransfer* Transfer();

  mutable std::mutex FOpenLock;
  TUDPCmdTransfer* FTransfer = nullptr;

  std::mutex FResultLock;  // UpgradeResultList; taken before the transport's queue lock
  std::vector<std::pair<std::string, int>> UpgradeResultList;
};
