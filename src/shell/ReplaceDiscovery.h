#pragma once
// The discovery side of a unit replacement: what the run sends (small search,
// IP configuration, node-ID change) and the replies it waits for, taken on the
// run's own thread. TReplaceDiscovery does it over a search thread whose
// reports are queued under a lock and handed over by TakeEvents; tests may put
// anything else behind the interface.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/DiscoveryPacket.h"

class TIPNodeSearchThread;

struct TDiscoveryEvent {
  enum TKind { Found, SetupReply, NodeIDReply } Kind = Found;
  TNetIPNode Node;
  uint8_t Result = 0;  // NodeIDReply: the unit's result byte, 0 for success
};

class IReplaceDiscovery {
public:
  virtual ~IReplaceDiscovery() = default;
  // False when nothing was sent.
  virtual bool SmallSearch(const TNetIPNode& node) = 0;
  virtual bool SetupNode(const TNetIPNode& node) = 0;
  virtual bool ModifyNodeID(const TNetIPNode& node, uint16_t newID) = 0;
  // The reports since the last call, in order of arrival.
  virtual std::vector<TDiscoveryEvent> TakeEvents() = 0;
  // Every unit found so far, in order of arrival (a unit seen again unchanged is listed once).
  virtual std::vector<TNetIPNode> Found() const = 0;
};

class TReplaceDiscovery : public IReplaceDiscovery {
public:
  // `search`: the thread sends its search passes (the candidate scan).
  explicit TReplaceDiscovery(bool search);
  ~TReplaceDiscovery() override;  // stops the thread before the queue goes
  TReplaceDiscovery(const TReplaceDiscovery&) = delete;
  TReplaceDiscovery& operator=(const TReplaceDiscovery&) = delete;

  // Empty when the thread runs, else why not (port taken, nowhere to send).
  std::string Open();

  bool SmallSearch(const TNetIPNode& node) override;
  bool SetupNode(const TNetIPNode& node) override;
  bool ModifyNodeID(const TNetIPNode& node, uint16_t newID) override;
  std::vector<TDiscoveryEvent> TakeEvents() override;
  std::vector<TNetIPNode> Found() const override;

private:
  void Push(TDiscoveryEvent e);
  std::mutex FLock;
  std::vector<TDiscoveryEvent> FEvents;
  std::unique_ptr<TIPNodeSearchThread> FThread;  // declared last: stopped first
};
