#include "devsim/DevSim.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "devsim/DevSimUnit.h"
#include "devsim/DiscoveryResponder.h"
#include "net/Bytes.h"
#include "net/CommLog.h"

// One thread serving a share of the units: it polls their sockets and runs their timers.
class TDevSimWorker : public TDevSimIO {
public:
  explicit TDevSimWorker(std::vector<TDevSimUnit*> units) : FUnits(std::move(units)) {}
  ~TDevSimWorker() override { Stop(); }
  void Start() { FThread = std::thread([this] { Run(); }); }
  void Stop() {
    if (!FThread.joinable()) return;
    FStop = true;
    FWaker.Wake();
    FThread.join();
  }
  void Send(TUdpSocket& sock, std::string data, std::string ip, uint16_t port, int delayMs) override {
    if (delayMs <= 0) {
      // A unit answering a datagram sends its ack and return together: they
      // leave in one system call once the datagram is handled.
      if (tRunning == this) {
        if (!FPending.empty() && FPendingSock != &sock) FlushPending();
        FPendingSock = &sock;
        FPending.push_back({std::move(data), std::move(ip), port});
      } else {
        sock.SendTo(data, ip, port);
      }
      return;
    }
    Schedule(delayMs, [&sock, data = std::move(data), ip = std::move(ip), port] { sock.SendTo(data, ip, port); });
  }
  // Moves a unit to the sockets it has prepared, on this thread, and polls those from then on.
  void MoveUnit(TDevSimUnit* u) {
    Schedule(0, [this, u] {
      u->CompleteMove();
      FRebuild = true;
    });
  }
  void Schedule(int delayMs, std::function<void()> fn) override {
    std::lock_guard<std::mutex> l(FTimerLock);
    FTimers.push_back({Now() + std::max(0, delayMs), FSeq++, std::move(fn)});
    std::push_heap(FTimers.begin(), FTimers.end(), Later);
    FWaker.Wake();
  }

private:
  struct TTimer {
    int64_t Due;
    uint64_t Seq;
    std::function<void()> Fn;
  };
  static bool Later(const TTimer& a, const TTimer& b) { return a.Due != b.Due ? a.Due > b.Due : a.Seq > b.Seq; }
  static int64_t Now() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }

  // epoll reports only the sockets that are ready; with dozens of units per
  // worker, poll spent most of each wake-up looking at idle ones. One datagram
  // is read per ready socket and turn: a socket with more stays ready, and no
  // read is spent learning that a socket is empty.
  void Run() {
    tRunning = this;
    struct TSlot {
      TDevSimUnit* Unit;
      bool ResPort;
    };
    constexpr uint64_t kWakerTag = ~uint64_t{0};
    int ep = -1;
    std::vector<TSlot> slots;
    auto watch = [&](int fd, uint64_t tag) {
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.u64 = tag;
      epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
    };
    // A fresh set each time: a moved unit's old sockets are closed by then.
    auto build = [&] {
      if (ep >= 0) close(ep);
      ep = epoll_create1(EPOLL_CLOEXEC);
      slots.clear();
      if (ep < 0) return false;
      watch(FWaker.Fd(), kWakerTag);
      for (TDevSimUnit* u : FUnits)
        for (bool res : {false, true}) {
          TUdpSocket& sock = res ? u->ResSock : u->OnlineSock;
          if (!sock.IsOpen()) continue;
          watch(sock.Fd(), slots.size());
          slots.push_back({u, res});
        }
      return true;
    };
    if (!build()) return;
    std::string data, from;
    epoll_event events[64];
    while (!FStop) {
      if (FRebuild.exchange(false) && !build()) break;
      int timeout = -1;
      {
        std::lock_guard<std::mutex> l(FTimerLock);
        if (!FTimers.empty()) timeout = static_cast<int>(std::max<int64_t>(0, FTimers.front().Due - Now()));
      }
      int r = epoll_wait(ep, events, static_cast<int>(std::size(events)), timeout);
      if (r < 0 && errno != EINTR) break;
      for (int i = 0; i < r; ++i) {
        const uint64_t tag = events[i].data.u64;
        if (tag == kWakerTag) {
          FWaker.Clear();
          continue;
        }
        if (FRebuild || tag >= slots.size()) continue;  // a unit moved: its old sockets are gone
        const TSlot& slot = slots[tag];
        TUdpSocket& s = slot.ResPort ? slot.Unit->ResSock : slot.Unit->OnlineSock;
        if (s.ReceiveNow(data, from)) slot.Unit->OnDatagram(slot.ResPort, data, from, *this);
        FlushPending();
      }
      RunDueTimers();
    }
    if (ep >= 0) close(ep);
  }

  void FlushPending() {
    if (FPending.empty()) return;
    FPendingSock->SendAll(FPending);
    FPending.clear();
  }

  void RunDueTimers() {
    for (;;) {
      std::function<void()> fn;
      {
        std::lock_guard<std::mutex> l(FTimerLock);
        if (FTimers.empty() || FTimers.front().Due > Now()) return;
        std::pop_heap(FTimers.begin(), FTimers.end(), Later);
        fn = std::move(FTimers.back().Fn);
        FTimers.pop_back();
      }
      fn();
      FlushPending();  // before a later timer can move the unit to other sockets
    }
  }

  static thread_local TDevSimWorker* tRunning;  // the worker whose Run this thread is in
  std::vector<TDevSimUnit*> FUnits;
  TWaker FWaker;
  std::thread FThread;
  std::atomic<bool> FStop{false};
  std::atomic<bool> FRebuild{false};
  std::mutex FTimerLock;
  std::vector<TTimer> FTimers;  // a heap, earliest first
  uint64_t FSeq = 0;
  // Datagrams the worker's own thread sent since the last flush, all from FPendingSock.
  TUdpSocket* FPendingSock = nullptr;
  std::vector<TDatagram> FPending;
};

thread_local TDevSimWorker* TDevSimWorker::tRunning = nullptr;

TDevSim::TDevSim(TDevSimOptions options) : FOptions(std::move(options)), FLog(std::make_unique<TCommLog>()) {
  if (!FOptions.LogFile.empty()) FLog->StartLog(FOptions.LogFile);
  if (!FOptions.DiscoveryAddress.empty()) {
    FDiscovery = std::make_unique<TDiscoveryResponder>(TDiscoveryResponderOptions{
        FOptions.DiscoveryAddress, FOptions.DiscoveryPort, FOptions.DiscoveryPort, FOptions.AllowNonLoopback, FLog.get()});
    // A unit given a new address answers the command protocol there from then on.
    FDiscovery->SetOnUnitChanged([this](const TNetIPNode& before, const TNetIPNode& after) {
      if (before.IP != after.IP) MoveUnit(before.IP, after.IP);
    });
  }
}

void TDevSim::MoveUnit(const std::string& oldIP, const std::string& newIP) {
  TDevSimUnit* u = Find(oldIP);
  if (!u || Find(newIP)) return;
  std::string why;
  if (!u->PrepareMove(newIP, &why)) {
    FLog->WriteLog(oldIP + "  cannot move: " + why);
    return;
  }
  for (size_t i = 0; i < FUnits.size(); ++i)
    if (FUnits[i].get() == u && i < FWorkerOf.size() && FWorkerOf[i] < FWorkers.size())
      return FWorkers[FWorkerOf[i]]->MoveUnit(u);
  u->CompleteMove();  // not running: nothing polls the sockets
}

TDevSim::~TDevSim() {
  Stop();
  FLog->StopLog();
}

std::string TDevSim::DefaultUnitDevType(uint8_t ipNodeType) {
  switch (ipNodeType) {
    case 1: return "KV-GL-UNIT";
    case 2: return "KV-CS-UNIT";
    case 3: return "KV-DSIM-UNIT";
    case 4: return "KV-DS-UNIT";
    case 5: return "KV-IM-UNIT";
    default: return "KV-UNIT";
  }
}

std::string TDevSim::UnitModel(uint8_t ipNodeType) {
  switch (ipNodeType) {
    case 1: return "KV-GL3200";
    case 2: return "KV-IPC2200";
    case 3: return "KV-IPG2100";
    case 4: return "KV-IPD2300";
    case 5: return "KV-IPM2400";
    default: return {};
  }
}

std::string TDevSim::DefaultStationDevType(const std::string& deviceClass) { return "KV-" + deviceClass; }

void TDevSim::SetPropertyDefaults(TPropertyDefaultsFn fn) { FDefaults = std::move(fn); }

bool TDevSim::AddUnit(TDevSimUnitConfig config, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (FRunning) return fail("the simulator is running");
  if (!IsDottedIPv4(config.IP)) return fail("'" + config.IP + "' is not an IPv4 address");
  if (!FOptions.AllowNonLoopback && IPToBytes(config.IP)[0] != 127)
    return fail(config.IP + " is outside 127.0.0.0/8 (allowed only with the non-loopback option)");
  if (Find(config.IP)) return fail(config.IP + " is simulated already");
  if (!config.Faults) {
    auto it = FOptions.Faults.find(config.IP);
    config.Faults = it != FOptions.Faults.end() ? it->second : FOptions.DefaultFaults;
  }
  if (auto it = FOptions.DevTypes.find(config.IP); it != FOptions.DevTypes.end()) config.DevType = it->second;
  const TDevSimUnitConfig c = config;
  FUnits.push_back(std::make_unique<TDevSimUnit>(std::move(config), FOptions, FDefaults, FLog.get()));
  // Discovery reports the type the unit answers as its property 2.
  if (FDiscovery && !c.Faults->Absent)
    FDiscovery->AddUnit(TDiscoveryResponder::MakeUnit(c.IP, c.NodeID, FUnits.back()->UnitDevType(), c.Serialno, c.Mac,
                                                      c.Mask, c.Gateway));
  return true;
}

bool TDevSim::Start(std::string* error) {
  if (FRunning) return true;
  for (auto& u : FUnits) {
    if (!u->Open(error)) {
      for (auto& v : FUnits) v->Close();
      return false;
    }
  }
  size_t n = FOptions.Threads > 0 ? static_cast<size_t>(FOptions.Threads) : std::min<size_t>(4, FUnits.size());
  n = std::max<size_t>(1, n);
  std::vector<std::vector<TDevSimUnit*>> shares(n);
  FWorkerOf.assign(FUnits.size(), 0);
  for (size_t i = 0; i < FUnits.size(); ++i) {
    shares[i % n].push_back(FUnits[i].get());
    FWorkerOf[i] = i % n;
  }
  for (auto& s : shares) FWorkers.push_back(std::make_unique<TDevSimWorker>(std::move(s)));
  if (FDiscovery && !FDiscovery->Start(error)) {
    FWorkers.clear();
    for (auto& u : FUnits) u->Close();
    return false;
  }
  for (auto& w : FWorkers) w->Start();
  FRunning = true;
  return true;
}

void TDevSim::Stop() {
  if (!FRunning) return;
  if (FDiscovery) FDiscovery->Stop();
  FWorkers.clear();  // joins the threads; pending timers are dropped
  FWorkerOf.clear();
  for (auto& u : FUnits) u->Close();
  FRunning = false;
}

TDevSimUnit* TDevSim::Find(const std::string& ip) const {
  for (const auto& u : FUnits)
    if (u->IP() == ip) return u.get();
  return nullptr;
}

std::vector<std::string> TDevSim::UnitIPs() const {
  std::vector<std::string> ips;
  for (const auto& u : FUnits) ips.push_back(u->IP());
  return ips;
}

void TDevSim::SetFaults(const std::string& ip, const TDevSimFaults& faults) {
  if (TDevSimUnit* u = Find(ip)) u->SetFaults(faults);
}

std::optional<TDevSimResource> TDevSim::Resource(const std::string& ip, uint16_t resID) const {
  TDevSimUnit* u = Find(ip);
  return u ? u->Resource(resID) : std::nullopt;
}

std::string TDevSim::PropertyValue(const std::string& ip, uint16_t deviceAddr, uint16_t propertyID) const {
  TDevSimUnit* u = Find(ip);
  return u ? u->PropertyValue(deviceAddr, propertyID) : std::string();
}

std::string TDevSim::Version(const std::string& ip) const {
  TDevSimUnit* u = Find(ip);
  return u ? u->Version() : std::string();
}

int TDevSim::CommandsReceived(const std::string& ip) const {
  TDevSimUnit* u = Find(ip);
  return u ? u->CommandsReceived() : 0;
}
