/*
 * Builds, per test number n, a simulator with its units, a system-side runtime and the two UDP
 * transfers the tests talk through, and tears them down runtime first. Every address and port
 * derives from n, so tests with different n do not collide. Ask keeps its command in Last, which
 * ties each returned body to the next call.
 */
#pragma once
// A system side (runtime + transports on its own loopback address) and a
// simulator with units on 127.22.<n>.x, on ports of their own, per test.
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "devsim/DevSim.h"
#include "net/NetRuntime.h"

struct TSimFixture {
  // Each fixture takes two ports from n: n = 4 gives the online port 12008 and the resource port
  // 12009.
  TSimFixture(int n, int units, const std::function<void(TDevSimOptions&)>& setup = {})
      : N(n), Sys(Addr(1)), OnlinePort(static_cast<uint16_t>(12000 + 2 * n)),
        ResPort(static_cast<uint16_t>(12001 + 2 * n)) {
    Store = (std::filesystem::temp_directory_path() / ("kvsim-" + std::to_string(::getpid()) + "-" + std::to_string(n))).string();
    std::filesystem::remove_all(Store);
    TDevSimOptions o;
    o.StoreDir = Store;
    o.OnlinePort = OnlinePort;
    o.ResPort = ResPort;
    o.DefaultFaults.InstallDelayMs = 300;
    if (setup) setup(o);
    Sim = std::make_unique<TDevSim>(o);
    for (int i = 0; i < units; ++i) {
      TDevSimUnitConfig c;
      c.IP = Unit(i);
      c.NodeID = i + 1;
      c.IPNodeType = 3;
      // Every fixture unit carries two stations, at device addresses 320 and 5.
      c.Stations = {{320, "DS", ""}, {5, "IM", ""}};
      Sim->AddUnit(c);
    }
    Rt = std::make_unique<TNetRuntime>(TNetOptions{Sys, "", ""});
    Res = UDPCmdTransferManager().GetTransfer(ResPort);
    Online = UDPCmdTransferManager().GetTransfer(OnlinePort);
  }
  ~TSimFixture() {
    // The store goes last and is removed with the error_code overload, so a failure cannot throw
    // from the destructor.
    Rt.reset();
    Sim.reset();
    std::error_code ec;
    std::filesystem::remove_all(Store, ec);
  }
  std::string Addr(int host) const { return "127.22." + std::to_string(N) + "." + std::to_string(host); }
  std::string Unit(int i) const { return Addr(10 + i); }

  // One blocking exchange; the return's body of class R, or none.
  template <class R>
  const R* Ask(TBaseParse& body, const std::string& ip, bool resPort = true, int timeOut = 2000) {
    // Replacing Last destroys the previous command, so a body returned by an earlier Ask is valid
    // only until the next call.
    Last = std::make_unique<TUDPCmd>();
    Last->Pack(body, static_cast<uint16_t>(GetNextCmdID()));
    Last->TimeOut = timeOut;
    TUDPCmdTransfer* t = resPort ? Res : Online;
    if (!t->SendCmd(0xF1, *Last, ip, resPort ? ResPort : OnlinePort)) return nullptr;
    return Last->ReturnAs<R>();
  }

  // Waits for an unasked command on the resource port.
  std::unique_ptr<TUDPCmd> WaitQueued(int ms) {
    // Polls every 10 ms, ms / 10 times: 2000 gives 200 tries, and anything under 10 gives none and
    // returns null at once.
    for (int i = 0; i < ms / 10; ++i) {
      if (auto c = Res->PickCmd()) return c;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
  }

  int N;
  std::string Sys, Store;
  uint16_t OnlinePort, ResPort;
  std::unique_ptr<TDevSim> Sim;
  std::unique_ptr<TNetRuntime> Rt;
  TUDPCmdTransfer* Res = nullptr;
  TUDPCmdTransfer* Online = nullptr;
  std::unique_ptr<TUDPCmd> Last;
};

// A ZIP archive in memory with the given entries.
inline std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string path = (std::filesystem::temp_directory_path() / ("kvsim-zip-" + std::to_string(::getpid()) + ".zip")).string();
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  for (const auto& [name, data] : entries) {
    // With freep 0 libzip leaves the buffer to the caller, and the entries' data must live until
    // zip_close, which it does here.
    zip_source_t* s = zip_source_buffer(z, data.data(), data.size(), 0);
    zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE);
  }
  zip_close(z);
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::filesystem::remove(path);
  return ss.str();
}
