#pragma once
// A scripted peer for transport tests: a socket on its own loopback address that
// records what it receives and answers through a test-supplied function.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "net/Frame.h"
#include "net/UdpSocket.h"

class TFakeDevice {
public:
  using THandler = std::function<void(TFakeDevice&, const std::string& frame, const std::string& from)>;

  TFakeDevice(const std::string& ip, uint16_t port, THandler h) : FIP(ip), FHandler(std::move(h)) {
    FOk = FSock.Open(ip, port);
    // The thread starts only after every other member exists, because FThread is declared last. It
    // exits once Receive returns anything but Data, for example after FWaker is woken.
    FThread = std::thread([this] {
      std::string d, from;
      while (FSock.Receive(d, from, -1, &FWaker) == TRecvResult::Data) {
        {
          std::lock_guard<std::mutex> l(FMutex);
          FReceived.push_back(d);
        }
        // The handler runs outside the lock, so it may call Received or Send without deadlocking
        // on FMutex.
        if (FHandler) FHandler(*this, d, from);
      }
    });
  }
  ~TFakeDevice() {
    FWaker.Wake();
    FThread.join();
  }
  bool Ok() const { return FOk; }
  const std::string& IP() const { return FIP; }

  void Send(const std::string& data, const std::string& ip, uint16_t port) { FSock.SendTo(data, ip, port); }
  // Frames from this device to the system: ack, error reply, a return.
  static std::string Ack(const std::string& frame, const std::string& to) {
    TFrameFields f = SplitFrame(frame);
    // The ack keeps the incoming frame's transfer code and command ID, with fixed codes and an
    // empty body.
    return BuildFrame(f.TransCode, to, 0xB5, 0xA1, f.CmdID, "");
  }
  static std::string Return(const std::string& frame, const std::string& to, const std::string& body) {
    TFrameFields f = SplitFrame(frame);
    // The return keeps the command code and ID but adds 0x80 to the sub-code, wrapping to eight
    // bits, so sub-code 0x01 is answered as 0x81.
    return BuildFrame(0xF1, to, f.CmdCode, static_cast<uint8_t>(f.SubCode + 0x80), f.CmdID, body);
  }

  std::vector<std::string> Received() {
    std::lock_guard<std::mutex> l(FMutex);
    return FReceived;
  }
  // Waits until `n` datagrams have arrived or `ms` have passed.
  bool WaitReceived(size_t n, int ms = 2000) {
    // Polls every 5 ms, so the default 2000 ms gives 400 checks plus one after the loop; an ms
    // under 5 gives a single check.
    for (int i = 0; i < ms / 5; ++i) {
      if (Received().size() >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Received().size() >= n;
  }

private:
  std::string FIP;
  THandler FHandler;
  TUdpSocket FSock;
  TWaker FWaker;
  bool FOk = false;
  std::mutex FMutex;
  std::vector<std::string> FReceived;
  std::thread FThread;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::string TempPath(const std::string& name) {
  // One directory per process ID keeps parallel test processes from sharing files. Only the
  // directory is created, not the file.
  auto dir = std::filesystem::temp_directory_path() / ("kvnet-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}
