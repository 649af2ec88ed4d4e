/*
 * Answers discovery traffic for a list of simulated units from one listening socket on a worker
 * thread. Start binds the socket, may join the multicast group, and runs Run, which hands each
 * datagram to OnDatagram until Stop wakes it. OnDatagram reads and updates the unit list under
 * FLock. It then sends answers through Answer and calls the change callback only after the lock is
 * released.
 */
#include "devsim/DiscoveryResponder.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <set>

#include "net/Bytes.h"
#include "net/CommLog.h"

TDiscoveryResponder::TDiscoveryResponder(TDiscoveryResponderOptions options) : FOptions(std::move(options)) {}

TDiscoveryResponder::~TDiscoveryResponder() { Stop(); }

TNetIPNode TDiscoveryResponder::MakeUnit(const std::string& ip, int nodeID, const std::string& devType,
                                         const std::string& serialno, const std::string& mac,
                                         const std::string& mask, const std::string& gateway) {
  TNetIPNode n;
  n.IP = ip;
  n.Nodeid = nodeID;
  n.DevType = devType;
  const std::string b = IPToBytes(ip);
  char buf[32];
  if (serialno.empty()) {
    std::snprintf(buf, sizeof buf, "SIM%03u%03u%03u", static_cast<unsigned char>(b[1]),
                  static_cast<unsigned char>(b[2]), static_cast<unsigned char>(b[3]));
    n.Serialno = buf;
  } else {
    n.Serialno = serialno;
  }
  // A locally administered MAC built from the address, so every unit has its own.
  n.Mac = mac.empty() ? "02" + HexUpper(b) + "00" : mac;
  n.Mask = mask.empty() ? "255.0.0.0" : mask;
  n.Gateway = gateway.empty() ? "127.0.0.1" : gateway;
  n.Replyver = 1;
  n.Canmodifyip = true;
  return n;
}

void TDiscoveryResponder::AddUnit(const TNetIPNode& unit) {
  std::lock_guard<std::mutex> l(FLock);
  FUnits.push_back(unit);
}

void TDiscoveryResponder::SetOnUnitChanged(TUnitChanged fn) {
  std::lock_guard<std::mutex> l(FLock);
  FOnUnitChanged = std::move(fn);
}

std::vector<TNetIPNode> TDiscoveryResponder::Units() const {
  std::lock_guard<std::mutex> l(FLock);
  return FUnits;
}

bool TDiscoveryResponder::AddressAllowed(const std::string& ip) const {
  return IsDottedIPv4(ip) && (FOptions.AllowNonLoopback || IsLoopbackIPv4(ip));
}

bool TDiscoveryResponder::Start(std::string* error) {
  // When the thread is already running there is nothing to do, and the bound socket stays as it
  // is.
  if (FThread.joinable()) return true;
  if (!FOptions.ListenAddress.empty() && !AddressAllowed(FOptions.ListenAddress)) {
    if (error) *error = "discovery address " + FOptions.ListenAddress + " is not a loopback address";
    return false;
  }
  if (!FSock.Open(FOptions.ListenAddress, FOptions.Port)) {
    if (error)
      *error = "cannot bind discovery address " + FOptions.ListenAddress + ":" + std::to_string(FOptions.Port);
    return false;
  }
  const bool anyAddress = FOptions.ListenAddress.empty() || FOptions.ListenAddress == "0.0.0.0";
  if (anyAddress && FOptions.AllowNonLoopback) JoinGroup();
  // These are reset before the thread starts, so an earlier Stop does not end the new loop at
  // once.
  FStop = false;
  FWaker.Clear();
  FThread = std::thread([this] { Run(); });
  return true;
}

int TDiscoveryResponder::JoinGroup() {
  in_addr group{};
  if (inet_pton(AF_INET, FOptions.Group.c_str(), &group) != 1) return 0;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return 0;
  std::set<unsigned> done;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_MULTICAST) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    const unsigned index = if_nametoindex(i->ifa_name);
    // An interface with several IPv4 addresses appears once per address, but its index is joined
    // only once.
    if (index == 0 || !done.insert(index).second) continue;
    ip_mreqn m{};
    m.imr_multiaddr = group;
    m.imr_ifindex = static_cast<int>(index);
    // A failed join is taken back out of the set, so the returned count is the number of
    // interfaces actually joined.
    if (setsockopt(FSock.Fd(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m) != 0) done.erase(index);
  }
  freeifaddrs(list);
  Log("DISC joined " + FOptions.Group + " on " + std::to_string(done.size()) + " interface(s)");
  return static_cast<int>(done.size());
}

void TDiscoveryResponder::Stop() {
  if (!FThread.joinable()) return;
  FStop = true;
  FWaker.Wake();
  // The socket is closed only after the thread has left Receive, so the loop never reads from a
  // closed socket.
  FThread.join();
  FSock.Close();
}

void TDiscoveryResponder::Run() {
  std::string data, from;
  while (!FStop) {
    // A timeout of -1 waits for data or the waker; any other result just loops back to check
    // FStop.
    TRecvResult r = FSock.Receive(data, from, -1, &FWaker);
    if (r == TRecvResult::Woken) break;
    if (r == TRecvResult::Data) OnDatagram(data, from);
  }
}

void TDiscoveryResponder::Log(const std::string& line) {
  if (FOptions.Log && FOptions.Log->Enabled()) FOptions.Log->WriteLog(line);
}

void TDiscoveryResponder::Answer(const std::string& packet, const std::string& fromUnitIP, const std::string& to) {
  if (!AddressAllowed(to)) return;
  TUdpSocket own;
  // Another process may hold the unit's address: the listening socket then answers.
  bool sent = own.Open(fromUnitIP, 0) && own.SendTo(packet, to, FOptions.ReplyPort);
  if (!sent) sent = FSock.SendTo(packet, to, FOptions.ReplyPort);
  if (sent) Log("DISC S:" + to + " " + HexUpper(packet));
}

void TDiscoveryResponder::OnDatagram(const std::string& data, const std::string& fromIP) {
  Log("DISC R:" + fromIP + " " + HexUpper(data));
  auto type = DiscoveryPacketType(data);
  if (!type) return;
  struct TOut {
    std::string Packet, UnitIP;
  };
  std::vector<TOut> out;
  std::vector<std::pair<TNetIPNode, TNetIPNode>> changes;
  TUnitChanged notify;
  {
    std::lock_guard<std::mutex> l(FLock);
    // The callback is copied here and called after the lock is released, so a callback that calls
    // AddUnit or Units does not deadlock on FLock.
    notify = FOnUnitChanged;
    if (auto q = ParseSearchRequest(data)) {
      for (const TNetIPNode& u : FUnits)
        if (q->NodeID == 0 || q->NodeID == u.Nodeid) out.push_back({BuildSearchReply(u, fromIP), u.IP});
    } else if (auto s = ParseIPSetup(data, dptIPSetup)) {
      // A MAC of twelve zeros matches any unit with the right serial number and device type.
      const bool anyMac = s->Mac == std::string(12, '0');
      for (TNetIPNode& u : FUnits) {
        if (u.Serialno != s->Serialno || u.DevType != s->DevType || (!anyMac && u.Mac != s->Mac)) continue;
        // An address the simulation cannot take (or an unparsable one) is not taken: no answer.
        if (!u.Canmodifyip || !AddressAllowed(s->IP) || s->IP == "255.255.255.255") break;
        TNetIPNode before = u;
        u.IP = s->IP;
        u.Mask = s->Mask;
        u.Gateway = s->Gateway;
        TNetIPNode reply = u;
        reply.Oldip = before.IP;
        // The reply carries the old address and is sent from the new one, which the unit now
        // holds.
        out.push_back({BuildIPSetup(reply, dptIPSetupReply), u.IP});
        changes.emplace_back(before, u);
        // Only the first matching unit is changed, even when several share the serial number and
        // type.
        break;
      }
    } else if (auto c = ParseNodeIDChange(data)) {
      for (TNetIPNode& u : FUnits) {
        if (u.Serialno != c->Serialno || u.DevType != c->DevType) continue;
        uint8_t result = 1;
        // A new ID of 0 is refused: the unit keeps its ID and the reply carries result 1 instead
        // of 0.
        if (c->NewID != 0) {
          TNetIPNode before = u;
          u.Nodeid = c->NewID;
          changes.emplace_back(before, u);
          result = 0;
        }
        out.push_back({BuildNodeIDReply(u, result), u.IP});
        break;
      }
    }
  }
  for (const TOut& o : out) Answer(o.Packet, o.UnitIP, fromIP);
  if (notify)
    for (const auto& [before, after] : changes) notify(before, after);
}
