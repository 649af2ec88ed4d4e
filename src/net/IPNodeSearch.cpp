/*
 * Runs device discovery over UDP. The constructor fixes the addresses that search passes are sent
 * for and the destination (group, target or nothing), and opens two sending sockets. Start runs
 * Execute on its own thread, which drains replies from the listening socket and sends a limited
 * number of timed search passes on SendSock. SmallSearch, SetupNode and ModifyNodeID may be called
 * from other threads and share SendSock2 under FSend2Lock. OnMsgReceive parses each reply, records
 * new nodes in FFindNodes under FNodesLock and raises the matching callback.
 */
#include "net/IPNodeSearch.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>

#include "net/Bytes.h"
#include "net/NetRuntime.h"

// Datagrams read per loop turn: a burst of replies from a large installation is
// drained at once rather than one per 5 ms.
static constexpr int kMaxReadsPerTurn = 64;
// EnumInterfaces stops collecting at this many addresses; any further interfaces get no search
// pass.
static constexpr size_t kMaxInterfaces = 21;

TDiscoveryOptions TDiscoveryOptions::FromRuntime() {
  TDiscoveryOptions o;
  if (TNetRuntime* rt = TNetRuntime::Current()) {
    o.BindAddress = rt->BindAddress();
    o.Target = rt->DiscoveryTarget();
  }
  return o;
}

static bool IsMulticast(const std::string& ip) {
  in_addr a{};
  return inet_pton(AF_INET, ip.c_str(), &a) == 1 && IN_MULTICAST(ntohl(a.s_addr));
}

// Precedence: an explicit interface list, else the bind address alone, else every enumerated
// interface.
TIPNodeSearchThread::TIPNodeSearchThread(TDiscoveryOptions options) : FOptions(std::move(options)) {
  if (FOptions.Interfaces)
    FSelfIPList = *FOptions.Interfaces;
  else if (!FOptions.BindAddress.empty())
    FSelfIPList = {FOptions.BindAddress};
  else
    FSelfIPList = EnumInterfaces();

  const bool loopbackBind = IsLoopbackIPv4(FOptions.BindAddress);
  if (!FOptions.Target.empty())
    FDest = loopbackBind && !IsLoopbackIPv4(FOptions.Target) ? "" : FOptions.Target;
  else
    FDest = loopbackBind ? "" : FOptions.Group;
  // A failed open is not fatal here; SendPacket retries OpenSender on a socket that is still
  // closed.
  OpenSender(SendSock);
  OpenSender(SendSock2);
}

TIPNodeSearchThread::~TIPNodeSearchThread() {
  Stop();
  Close();
  SendSock.Close();
  SendSock2.Close();
}

bool TIPNodeSearchThread::OpenSender(TUdpSocket& sock) {
  // Port 0 lets the system choose the source port.
  if (!sock.Open(FOptions.BindAddress, 0)) return false;
  if (!FOptions.BindAddress.empty()) {
    // The outgoing interface is the bound one, never the default multicast route.
    in_addr a{};
    inet_pton(AF_INET, FOptions.BindAddress.c_str(), &a);
    setsockopt(sock.Fd(), IPPROTO_IP, IP_MULTICAST_IF, &a, sizeof a);
  }
  return true;
}

std::string TIPNodeSearchThread::SenderInterface() const {
  in_addr a{};
  socklen_t len = sizeof a;
  // "" means the socket is closed or the query failed.
  if (!SendSock2.IsOpen() || getsockopt(SendSock2.Fd(), IPPROTO_IP, IP_MULTICAST_IF, &a, &len) != 0) return "";
  char buf[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, buf, sizeof buf);
  return buf;
}

bool TIPNodeSearchThread::Open() {
  return LisnSock.Open(FOptions.BindAddress, FOptions.LocalPort);
}

void TIPNodeSearchThread::Start() {
  // A thread that is still joinable is left alone; Stop joins it, so Stop followed by Start gives
  // a fresh loop.
  if (FThread.joinable()) return;
  FStop = false;
  FWaker.Clear();
  FRunning = true;
  FThread = std::thread([this] { Execute(); });
}

void TIPNodeSearchThread::Stop() {
  FStop = true;
  // The wake cuts the current receive wait short so the join does not wait out the 10 ms timeout.
  FWaker.Wake();
  if (FThread.joinable()) FThread.join();
  FRunning = false;
}

void TIPNodeSearchThread::Close() { LisnSock.Close(); }

void TIPNodeSearchThread::Execute() {
  LastTick = 0;
  FSendCount = 0;
  std::string data, from;
  while (!FStop) {
    if (LisnSock.IsOpen()) {
      // Waits up to 10 ms for the first datagram, then drains up to 63 more without waiting.
      if (LisnSock.Receive(data, from, 10, &FWaker) == TRecvResult::Data) {
        OnMsgReceive(data, from);
        for (int i = 1; i < kMaxReadsPerTurn && !FStop && LisnSock.ReceiveNow(data, from); ++i)
          OnMsgReceive(data, from);
      }
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (FStop) break;
    // The first pass goes out on the first turn; each later one only after the elapsed time since
    // LastTick exceeds PassIntervalMs, and no more than MaxPasses in all (5 by default).
    if (Search && FSendCount < FOptions.MaxPasses &&
        (FSendCount == 0 || GetTickSec(LastTick) > static_cast<uint32_t>(FOptions.PassIntervalMs))) {
      DoMulticastSearch();
      LastTick = GetTick();
      ++FSendCount;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  FRunning = false;
}

bool TIPNodeSearchThread::SendPacket(TUdpSocket& sock, const std::string& packet, const std::string& viaIP) {
  // An empty destination is the loopback safety rule set in the constructor.
  if (FDest.empty()) return false;
  if (!sock.IsOpen() && !OpenSender(sock)) return false;
  const bool multicast = IsMulticast(FDest);
  // A bound sender already had its interface fixed in OpenSender; an unbound one sets it per
  // packet from viaIP, and an empty or loopback viaIP refuses the send.
  if (multicast && FOptions.BindAddress.empty()) {
    // Unbound sender: each pass packet leaves through the interface whose address it carries.
    if (viaIP.empty() || IsLoopbackIPv4(viaIP)) return false;
    in_addr a{};
    if (inet_pton(AF_INET, viaIP.c_str(), &a) == 1)
      setsockopt(sock.Fd(), IPPROTO_IP, IP_MULTICAST_IF, &a, sizeof a);
  }
  const bool ok = sock.SendTo(packet, FDest, FOptions.RemotePort);
  // The log line is written whether or not the send succeeded.
  if (ok) ++FPacketsSent;
  WriteLog("UDP S:" + FDest + " " + HexUpper(packet));
  return ok;
}

void TIPNodeSearchThread::DoMulticastSearch() {
  // Each request carries the address it is sent for and, when unbound, leaves through that
  // interface.
  for (const std::string& self : FSelfIPList) SendPacket(SendSock, BuildSearchRequest(self, SearchNodeID), self);
}

// Small searches and set-up packets are not for one interface: an unbound sender
// uses the first address of the list for the multicast route.
bool TIPNodeSearchThread::SmallSearch(const TNetIPNode& node) {
  // The lock keeps one caller's interface choice and send from interleaving with another caller's
  // on the shared socket.
  std::lock_guard<std::mutex> l(FSend2Lock);
  return SendPacket(SendSock2, BuildSearchRequest("", static_cast<uint16_t>(node.Nodeid)),
                    FSelfIPList.empty() ? "" : FSelfIPList.front());
}

bool TIPNodeSearchThread::SetupNode(const TNetIPNode& node) {
  std::lock_guard<std::mutex> l(FSend2Lock);
  return SendPacket(SendSock2, BuildIPSetup(node), FSelfIPList.empty() ? "" : FSelfIPList.front());
}

bool TIPNodeSearchThread::ModifyNodeID(const TNetIPNode& node, uint16_t newID) {
  std::lock_guard<std::mutex> l(FSend2Lock);
  return SendPacket(SendSock2, BuildNodeIDChange(node, newID, LocalEpochSeconds(std::time(nullptr))),
                    FSelfIPList.empty() ? "" : FSelfIPList.front());
}

void TIPNodeSearchThread::OnMsgReceive(const std::string& data, const std::string& fromIP) {
  WriteLog("UDP R:" + fromIP + " " + HexUpper(data));
  // Datagrams of unknown type are dropped once logged.
  auto type = DiscoveryPacketType(data);
  if (!type) return;
  switch (*type) {
    case dptSearchReply: {
      auto n = ParseSearchReply(data);
      if (!n) return;
      const TNetIPNode* added = nullptr;
      {
        std::lock_guard<std::mutex> l(FNodesLock);
        // A reply equal to a known node in node ID, serial, type, sender IP and MAC is ignored, so
        // repeated passes report a node once; a change in any of these, such as a new IP, adds a
        // second entry.
        for (const auto& f : FFindNodes)
          if (f->Nodeid == n->Nodeid && f->Serialno == n->Serialno && f->DevType == n->DevType &&
              f->IP == fromIP && f->Mac == n->Mac)
            return;
        FFindNodes.push_back(std::make_unique<TNetIPNode>(*n));
        // The node lives in a unique_ptr, so the pointer stays valid as the vector grows; the
        // callback runs after the lock is released.
        added = FFindNodes.back().get();
      }
      if (OnNodeFound) OnNodeFound(added);
      break;
    }
    case dptIPSetupReply: {
      auto n = ParseIPSetup(data, dptIPSetupReply);
      if (n && OnIPSetupReply) OnIPSetupReply(*n);
      break;
    }
    case dptNodeIDReply: {
      auto r = ParseNodeIDReply(data);
      if (!r) return;
      // Both address fields are taken from the datagram's sender.
      r->first.IP = fromIP;
      r->first.Oldip = fromIP;
      if (OnNodeIDReply) OnNodeIDReply(r->second, r->first);
      break;
    }
    default:
      break;
  }
}

std::vector<TNetIPNode> TIPNodeSearchThread::FindNodes() const {
  std::lock_guard<std::mutex> l(FNodesLock);
  std::vector<TNetIPNode> out;
  out.reserve(FFindNodes.size());
  // The copy is made under the lock, so the caller gets a snapshot unaffected by later arrivals.
  for (const auto& n : FFindNodes) out.push_back(*n);
  return out;
}

std::vector<std::string> TIPNodeSearchThread::EnumInterfaces() {
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* i = list; i && out.size() < kMaxInterfaces; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, buf, sizeof buf);
    out.push_back(buf);
  }
  freeifaddrs(list);
  return out;
}
