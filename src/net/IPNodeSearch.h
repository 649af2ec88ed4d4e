#pragma once
// The discovery thread: search passes to the multicast group (or to one unicast
// target when rehearsing on loopback), small searches, IP configuration and
// node-ID changes, and the replies on port 25007.
//
// Notifications run on the search thread; a window turns them into queued signals:
//   OnNodeFound     (1125) the node stays in FindNodes, valid until the thread is freed
//   OnIPSetupReply  (1126) the node is handed over by value
//   OnNodeIDReply   (1127) the result byte and the node, by value
//
// Safety: when the bind address is a loopback address nothing goes out by
// multicast or through another interface. Packets then go only to a loopback
// discovery target, and without one nothing is sent at all.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/DiscoveryPacket.h"
#include "net/UdpSocket.h"

constexpr int WM_IPNODE_FIND = 1024 + 101;
constexpr int WM_IPNODE_SETUP = 1024 + 102;
constexpr int WM_IPNODE_IDCHANGE = 1024 + 103;

constexpr const char* kDiscoveryGroup = "236.6.6.1";
constexpr uint16_t kDiscoveryPort = 25007;

struct TDiscoveryOptions {
  std::string BindAddress;     // local IPv4 every discovery socket binds; "" = any address
  std::string Target;          // unicast target instead of the group; "" = the group
  std::string Group = kDiscoveryGroup;
  uint16_t LocalPort = kDiscoveryPort;
  uint16_t RemotePort = kDiscoveryPort;
  // The PC's addresses for search passes; none = just BindAddress when one is
  // set, else the interfaces that are up and not loopback.
  std::optional<std::vector<std::string>> Interfaces;
  int PassIntervalMs = 1000;
  int MaxPasses = 5;

  // Bind address and discovery target of the network runtime alive (defaults without one).
  static TDiscoveryOptions FromRuntime();
};

class TIPNodeSearchThread {
public:
  explicit TIPNodeSearchThread(TDiscoveryOptions options = TDiscoveryOptions::FromRuntime());
  ~TIPNodeSearchThread();  // stops the thread, frees the found nodes, closes the sockets
  TIPNodeSearchThread(const TIPNodeSearchThread&) = delete;
  TIPNodeSearchThread& operator=(const TIPNodeSearchThread&) = delete;

  // Binds the listening socket; false when the port is taken (then free the thread).
  bool Open();
  void Start();
  void Stop();   // asks the loop to end and waits for it
  void Close();  // closes the listening socket

  bool Search = false;      // send search passes; set before Start
  uint16_t SearchNodeID = 0;  // node ID placed in search passes
  std::function<void(const TNetIPNode*)> OnNodeFound;
  std::function<void(TNetIPNode)> OnIPSetupReply;
  std::function<void(uint8_t result, TNetIPNode)> OnNodeIDReply;

  bool Running() const { return FRunning; }

  // One packet each; callable from any thread while the search thread runs.
  // False when nothing was sent (a failed send, or the safety rule above).
  bool SmallSearch(const TNetIPNode& node);
  bool SetupNode(const TNetIPNode& node);
  bool ModifyNodeID(const TNetIPNode& node, uint16_t newID);

  // A copy of the found nodes, in order of arrival.
  std::vector<TNetIPNode> FindNodes() const;
  const std::vector<std::string>& SelfIPList() const { return FSelfIPList; }
  const TDiscoveryOptions& Options() const { return FOptions; }
  // Where packets go: the target or the group; "" when the safety rule forbids sending.
  const std::string& Destination() const { return FDest; }
  // The outgoing multicast interface set on the set-up socket ("0.0.0.0" = the default route).
  std::string SenderInterface() const;
  int SendCount() const { return FSendCount; }
  int PacketsSent() const { return FPacketsSent; }

  // Handles one datagram as the thread does (public for tests).
  void OnMsgReceive(const std::string& data, const std::string& fromIP);
  // One search pass: a full search request per address of SelfIPList.
  void DoMulticastSearch();

  // The PC's IPv4 addresses on interfaces that are up and not loopback.
  static std::vector<std::string> EnumInterfaces();

private:
  void Execute();
  bool SendPacket(TUdpSocket& sock, const std::string& packet, const std::string& viaIP);
  bool OpenSender(TUdpSocket& sock);

  TDiscoveryOptions FOptions;
  std::vector<std::string> FSelfIPList;
  std::string FDest;
  TUdpSocket SendSock, SendSock2, LisnSock;
  std::mutex FSend2Lock;  // SendSock2 serves callers on any thread
  TWaker FWaker;
  std::thread FThread;
  std::atomic<bool> FRunning{false}, FStop{false};
  uint32_t LastTick = 0;
  std::atomic<int> FSendCount{0}, FPacketsSent{0};
  mutable std::mutex FNodesLock;
  std::vector<std::unique_ptr<TNetIPNode>> FFindNodes;
};
