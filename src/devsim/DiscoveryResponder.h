#pragma once
// The discovery side of a simulated installation: one socket on ADDR port 25007
// answers search requests, IP configurations and node-ID changes for every
// simulated unit. Each answer leaves from a socket bound to the unit's own
// address (falling back to ADDR), so the system sees the sender a real unit
// would have, and goes to the requester's address at the reply port.
//
// Safety: answers go only to loopback requesters, and a unit only takes a new
// loopback address, unless AllowNonLoopback is set (network namespaces only).
// Listening on any address with AllowNonLoopback, it joins the multicast group
// on every multicast interface, as a real unit does, so that search passes sent
// to the group reach it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/DiscoveryPacket.h"
#include "net/UdpSocket.h"

class TCommLog;

struct TDiscoveryResponderOptions {
  std::string ListenAddress;  // ADDR; "" = any address
  uint16_t Port = 25007;
  uint16_t ReplyPort = 25007;
  bool AllowNonLoopback = false;
  TCommLog* Log = nullptr;  // what arrives and what is answered, one line each
  std::string Group = "236.6.6.1";
};

class TDiscoveryResponder {
public:
  explicit TDiscoveryResponder(TDiscoveryResponderOptions options);
  ~TDiscoveryResponder();
  TDiscoveryResponder(const TDiscoveryResponder&) = delete;
  TDiscoveryResponder& operator=(const TDiscoveryResponder&) = delete;

  void AddUnit(const TNetIPNode& unit);
  std::vector<TNetIPNode> Units() const;
  // A unit for an address and node ID; empty fields get stable values derived from them.
  static TNetIPNode MakeUnit(const std::string& ip, int nodeID, const std::string& devType,
                             const std::string& serialno = "", const std::string& mac = "",
                             const std::string& mask = "", const std::string& gateway = "");

  bool Start(std::string* error = nullptr);
  void Stop();
  bool Running() const { return FThread.joinable(); }

  // Handles one datagram as the thread does (public for tests).
  void OnDatagram(const std::string& data, const std::string& fromIP);

  // Called (on the responder's thread) after a unit took a new IP configuration or node ID;
  // may be set while the responder runs.
  using TUnitChanged = std::function<void(const TNetIPNode& before, const TNetIPNode& after)>;
  void SetOnUnitChanged(TUnitChanged fn);

private:
  void Run();
  void Answer(const std::string& packet, const std::string& fromUnitIP, const std::string& to);
  void Log(const std::string& line);
  bool AddressAllowed(const std::string& ip) const;
  int JoinGroup();  // interfaces joined

  TDiscoveryResponderOptions FOptions;
  mutable std::mutex FLock;  // FUnits, FOnUnitChanged
  std::vector<TNetIPNode> FUnits;
  TUnitChanged FOnUnitChanged;
  TUdpSocket FSock;
  TWaker FWaker;
  std::thread FThread;
  std::atomic<bool> FStop{false};
};
