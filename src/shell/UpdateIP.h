#pragma once
// The runs of the IP node grid over the project's IP node list, one node at a
// time, driven by the frame's timer and the discovery thread's reports:
// Update IP (writes each selected row's IP, mask and gateway into its device)
// and Check Online. Widget-free: the frame supplies rows, sending and the clock.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "net/DiscoveryPacket.h"

class TDeviceTransceiver;
class TUDPCmd;

// What a run needs from its grid: rows are found by node ID (Update IP) or by
// ID (Check Online); a missing row counts as not selected.
class IIPNodeRunHost {
public:
  virtual ~IIPNodeRunHost() = default;
  virtual int NodeCount() const = 0;
  virtual std::string NodeIDText(int index) const = 0;  // the IP node's ID
  virtual int NodeNumber(int index) const = 0;          // its node ID
  virtual std::string NodeIP(int index) const = 0;
  // The selected row of that node ID as a device record (IP, mask, gateway,
  // MAC, serial, node ID), or none when no selected row has it.
  virtual std::optional<TNetIPNode> SelectedRowByNodeID(int nodeID) const = 0;
  virtual bool RowSelected(const std::string& id) const = 0;
  virtual void SetStateByNodeID(int nodeID, int state) = 0;
  virtual void SetStateByID(const std::string& id, int state) = 0;
  // The row takes what the device reported (frame-internal: not the model).
  virtual void SetFoundByNodeID(int nodeID, const std::string& serialno, const std::string& mac) = 0;
};

// What Update IP sends through the discovery thread.
class IIPSetupSender {
public:
  virtual ~IIPSetupSender() = default;
  virtual void SmallSearch(const TNetIPNode& node) = 0;
  virtual void SetupNode(const TNetIPNode& node) = 0;
};

class TUpdateIPRun {
public:
  static constexpr uint32_t kRetryAfterMs = 3000;
  static constexpr int kMaxTries = 3;

  TUpdateIPRun(IIPNodeRunHost& host, IIPSetupSender& sender) : FHost(host), FSender(sender) {}
  // One timer tick (every 500 ms); false once the run has passed the last node.
  bool Tick(uint32_t now);
  void OnFound(const TNetIPNode& found);
  void OnSetupReply(const TNetIPNode& reply);
  bool Finished() const { return FCurrindex >= FHost.NodeCount(); }

  int FCurrindex = 0;
  std::optional<TNetIPNode> FSetupNode;
  int FUpdateStep = 0;
  int FTryCount = 0;
  uint32_t FEndTick = 0;

private:
  void NextNode();
  IIPNodeRunHost& FHost;
  IIPSetupSender& FSender;
};

// The online check of one device at a time.
class IOnlineChecker {
public:
  virtual ~IOnlineChecker() = default;
  // False when the request could not leave.
  virtual bool Start(const std::string& ip) = 0;
  // 0 waiting, 1 answered (`online` set), 2 failed.
  virtual int Poll(bool& online) = 0;
  virtual void Drop() = 0;
};

// IOnlineChecker over a device transceiver (online check, device address 0).
class TTransceiverOnlineChecker : public IOnlineChecker {
public:
  explicit TTransceiverOnlineChecker(TDeviceTransceiver& t);
  ~TTransceiverOnlineChecker() override;
  bool Start(const std::string& ip) override;
  int Poll(bool& online) override;
  void Drop() override;

private:
  TDeviceTransceiver& FTrans;
  std::unique_ptr<TUDPCmd> FCmd;
};

class TCheckOnlineRun {
public:
  TCheckOnlineRun(IIPNodeRunHost& host, IOnlineChecker& checker) : FHost(host), FChecker(checker) {}
  // One timer tick (every 100 ms); false once the run has passed the last node.
  bool Tick();
  bool Finished() const { return FCurrindex >= FHost.NodeCount(); }

  int FCurrindex = 0;

private:
  IIPNodeRunHost& FHost;
  IOnlineChecker& FChecker;
  bool FWaiting = false;
};
