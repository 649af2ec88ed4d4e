#pragma once
// A UDP socket (IPv4) owned by one object, and a waker that ends a blocked receive
// from another thread, so a receiving thread can always be stopped and joined.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TWaker {
public:
  TWaker();
  ~TWaker();
  TWaker(const TWaker&) = delete;
  TWaker& operator=(const TWaker&) = delete;
  void Wake();   // makes every present and future wait return until Clear
  void Clear();
  int Fd() const { return FRead; }

private:
  int FRead = -1, FWrite = -1;
};

enum class TRecvResult { Data, Timeout, Woken, Error };

struct TDatagram {
  std::string Data, IP;
  uint16_t Port = 0;
};

class TUdpSocket {
public:
  TUdpSocket() = default;
  ~TUdpSocket() { Close(); }
  TUdpSocket(TUdpSocket&& o) noexcept : FFd(o.FFd), FLastError(o.FLastError), FRecvBuf(std::move(o.FRecvBuf)) {
    o.FFd = -1;
  }
  TUdpSocket& operator=(TUdpSocket&& o) noexcept;
  TUdpSocket(const TUdpSocket&) = delete;
  TUdpSocket& operator=(const TUdpSocket&) = delete;

  // Creates the socket and binds bindAddr ("" = any address) at port (0 = any port).
  bool Open(const std::string& bindAddr, uint16_t port);
  bool IsOpen() const { return FFd >= 0; }
  void Close();
  int Fd() const { return FFd; }
  int LastError() const { return FLastError; }
  uint16_t LocalPort() const;

  bool SendTo(const std::string& data, const std::string& ip, uint16_t port);
  // Waits up to timeoutMs (negative: for ever) for a datagram; a waker, when given, ends the wait.
  TRecvResult Receive(std::string& data, std::string& fromIP, int timeoutMs, const TWaker* waker = nullptr);
  // Reads one datagram that is already there; false when none (or on an error).
  bool ReceiveNow(std::string& data, std::string& fromIP, uint16_t* fromPort = nullptr);

  // Batches, for the sockets that carry many datagrams: one system call moves
  // what would take one each.
  // Waits up to timeoutMs (negative: for ever) until a datagram can be read.
  // Data means readable; a waker, when given, ends the wait.
  TRecvResult WaitReadable(int timeoutMs, const TWaker* waker = nullptr);
  // Room for kBatch datagrams of any size, made on first use; one room serves
  // all the sockets a thread reads.
  static constexpr size_t kBatch = 8;
  struct TBatchRoom {
    std::unique_ptr<char[]> Buf;
  };
  // Reads the datagrams already there, up to kBatch; `out` holds exactly those
  // read, and is empty when there are none (or on an error).
  void ReceiveAllNow(std::vector<TDatagram>& out, TBatchRoom& room);
  // Sends the datagrams in order; false when one is not sent (later ones are not tried).
  bool SendAll(const std::vector<TDatagram>& batch);

private:
  int FFd = -1;
  int FLastError = 0;
  // Room for the largest datagram, made on the first receive and never cleared:
  // sizing the caller's string to it would zero 64 KiB per datagram.
  std::unique_ptr<char[]> FRecvBuf;
};

// True when a UDP socket can be bound to bindAddr ("" = any address) at port.
bool TestPortUse(uint16_t port, const std::string& bindAddr = "");
