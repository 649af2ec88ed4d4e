/*
 * Wraps one IPv4 datagram socket and a pipe-based waker for threads that block on receives.
 * Receive first waits in WaitReadable, polling the socket together with the waker's read end, and
 * then reads without blocking through ReceiveNow. ReceiveAllNow and SendAll move up to kBatch
 * datagrams per system call through fixed slots of kMaxDatagram bytes. FLastError keeps the errno
 * value of the latest failure.
 */
#include "net/UdpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

// Datagrams longer than any frame are read whole so the frame check can reject them.
static constexpr size_t kMaxDatagram = 65536;

// The pipe is non-blocking so Wake cannot block on a full pipe and Clear's loop ends once the pipe
// is empty. If pipe2 fails, both ends stay -1, Wake does nothing and Fd returns -1, which poll
// ignores.
TWaker::TWaker() {
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
    FRead = fds[0];
    FWrite = fds[1];
  }
}

TWaker::~TWaker() {
  if (FRead >= 0) close(FRead);
  if (FWrite >= 0) close(FWrite);
}

void TWaker::Wake() {
  char c = 1;
  // If the pipe is full the write fails, but the pipe is still readable, so the wake still holds.
  if (FWrite >= 0) (void)!write(FWrite, &c, 1);
}

void TWaker::Clear() {
  char buf[64];
  // Reads until the pipe is empty, where read returns -1 with EAGAIN.
  while (FRead >= 0 && read(FRead, buf, sizeof buf) > 0) {
  }
}

TUdpSocket& TUdpSocket::operator=(TUdpSocket&& o) noexcept {
  if (this != &o) {
    // Closes this object's own descriptor first. Setting o.FFd to -1 keeps o's destructor from
    // closing the descriptor it no longer owns.
    Close();
    FFd = o.FFd;
    FLastError = o.FLastError;
    FRecvBuf = std::move(o.FRecvBuf);
    o.FFd = -1;
  }
  return *this;
}

// An empty ip gives the any address. Otherwise only a dotted IPv4 text is accepted, so a host name
// makes inet_pton fail and the function returns false.
static bool MakeAddr(const std::string& ip, uint16_t port, sockaddr_in& sa) {
  sa = {};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  if (ip.empty()) {
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
    return true;
  }
  return inet_pton(AF_INET, ip.c_str(), &sa.sin_addr) == 1;
}

bool TUdpSocket::Open(const std::string& bindAddr, uint16_t port) {
  Close();
  sockaddr_in sa;
  if (!MakeAddr(bindAddr, port, sa)) {
    FLastError = EINVAL;
    return false;
  }
  FFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (FFd < 0) {
    FLastError = errno;
    return false;
  }
  if (bind(FFd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    FLastError = errno;
    // FLastError is taken before Close, so the close call cannot replace the bind error.
    Close();
    return false;
  }
  return true;
}

void TUdpSocket::Close() {
  if (FFd >= 0) {
    close(FFd);
    FFd = -1;
  }
}

uint16_t TUdpSocket::LocalPort() const {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  // Returns 0 when the socket is closed. After Open with port 0, this gives the port the system
  // chose.
  if (FFd < 0 || getsockname(FFd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
  return ntohs(sa.sin_port);
}

bool TUdpSocket::SendTo(const std::string& data, const std::string& ip, uint16_t port) {
  sockaddr_in sa;
  if (FFd < 0) {
    FLastError = EBADF;
    return false;
  }
  // An empty ip is refused here because MakeAddr would turn it into the any address.
  if (ip.empty() || !MakeAddr(ip, port, sa)) {
    FLastError = EINVAL;
    return false;
  }
  ssize_t n = sendto(FFd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  if (n < 0 || static_cast<size_t>(n) != data.size()) {
    // A partial send has no errno of its own, so it is reported as EMSGSIZE.
    FLastError = n < 0 ? errno : EMSGSIZE;
    return false;
  }
  return true;
}

bool TUdpSocket::ReceiveNow(std::string& data, std::string& fromIP, uint16_t* fromPort) {
  if (FFd < 0) return false;
  if (!FRecvBuf) FRecvBuf = std::make_unique_for_overwrite<char[]>(kMaxDatagram);
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  // MSG_DONTWAIT keeps the call from blocking even when no datagram is waiting. The buffer holds
  // kMaxDatagram bytes, so a 65536-byte datagram still arrives whole.
  ssize_t n = recvfrom(FFd, FRecvBuf.get(), kMaxDatagram, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sa), &len);
  if (n < 0) {
    FLastError = errno;
    data.clear();
    return false;
  }
  // A zero-length datagram still counts as success and leaves data empty.
  data.assign(FRecvBuf.get(), static_cast<size_t>(n));
  char buf[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &sa.sin_addr, buf, sizeof buf);
  fromIP = buf;
  if (fromPort) *fromPort = ntohs(sa.sin_port);
  return true;
}

TRecvResult TUdpSocket::WaitReadable(int timeoutMs, const TWaker* waker) {
  if (FFd < 0) return TRecvResult::Error;
  pollfd fds[2] = {{FFd, POLLIN, 0}, {waker ? waker->Fd() : -1, POLLIN, 0}};
  for (;;) {
    int r = poll(fds, waker ? 2 : 1, timeoutMs);
    if (r < 0) {
      // After a signal, poll restarts with the full timeoutMs, so signals can lengthen the total
      // wait.
      if (errno == EINTR) continue;
      FLastError = errno;
      return TRecvResult::Error;
    }
    if (r == 0) return TRecvResult::Timeout;
    // The waker is checked first, so Woken wins when both descriptors are ready. Until Clear,
    // every later wait returns Woken at once.
    if (waker && (fds[1].revents & POLLIN)) return TRecvResult::Woken;
    // POLLERR counts as Data so the following read picks up the pending socket error.
    if (fds[0].revents & (POLLIN | POLLERR)) return TRecvResult::Data;
    if (fds[0].revents & POLLNVAL) return TRecvResult::Error;
  }
}

// A pending ICMP error (port unreachable after a send) is reported by a read;
// it is not a datagram, and the socket stays usable.
static bool NoDatagramYet(int error) { return error == EAGAIN || error == ECONNREFUSED || error == EINTR; }

TRecvResult TUdpSocket::Receive(std::string& data, std::string& fromIP, int timeoutMs, const TWaker* waker) {
  for (;;) {
    TRecvResult r = WaitReadable(timeoutMs, waker);
    if (r != TRecvResult::Data) return r;
    if (ReceiveNow(data, fromIP)) return TRecvResult::Data;
    // Example: a send got port-unreachable, poll reports the socket readable, and the read fails
    // with ECONNREFUSED. The loop then waits again with the full timeout.
    if (!NoDatagramYet(FLastError)) return TRecvResult::Error;
  }
}

void TUdpSocket::ReceiveAllNow(std::vector<TDatagram>& out, TBatchRoom& room) {
  out.clear();
  if (FFd < 0) return;
  // The room holds 8 × 65536 = 524288 bytes, and slot i starts at byte i × 65536.
  if (!room.Buf) room.Buf = std::make_unique_for_overwrite<char[]>(kBatch * kMaxDatagram);
  mmsghdr msgs[kBatch] = {};
  iovec iov[kBatch];
  sockaddr_in from[kBatch];
  for (size_t i = 0; i < kBatch; ++i) {
    iov[i] = {room.Buf.get() + i * kMaxDatagram, kMaxDatagram};
    msgs[i].msg_hdr.msg_iov = &iov[i];
    msgs[i].msg_hdr.msg_iovlen = 1;
    msgs[i].msg_hdr.msg_name = &from[i];
    msgs[i].msg_hdr.msg_namelen = sizeof from[i];
  }
  int n;
  do {
    // With MSG_DONTWAIT, EAGAIN is returned when nothing is queued, and that leaves out empty.
    n = recvmmsg(FFd, msgs, kBatch, MSG_DONTWAIT, nullptr);
  } while (n < 0 && errno == ECONNREFUSED);  // the error is consumed by the read that reports it
  if (n < 0) {
    FLastError = errno;
    return;
  }
  out.resize(static_cast<size_t>(n));
  for (size_t i = 0; i < out.size(); ++i) {
    out[i].Data.assign(static_cast<const char*>(iov[i].iov_base), msgs[i].msg_len);
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from[i].sin_addr, buf, sizeof buf);
    out[i].IP = buf;
    out[i].Port = ntohs(from[i].sin_port);
  }
}

bool TUdpSocket::SendAll(const std::vector<TDatagram>& batch) {
  if (FFd < 0) {
    FLastError = EBADF;
    return false;
  }
  for (size_t done = 0; done < batch.size();) {
    // Example: 20 datagrams go out as 8, 8 and 4 when each call sends everything it is given.
    const size_t count = std::min(batch.size() - done, kBatch);
    mmsghdr msgs[kBatch] = {};
    iovec iov[kBatch];
    sockaddr_in to[kBatch];
    for (size_t i = 0; i < count; ++i) {
      const TDatagram& d = batch[done + i];
      // A bad address ends the call, but chunks sent earlier have already gone out.
      if (d.IP.empty() || !MakeAddr(d.IP, d.Port, to[i])) {
        FLastError = EINVAL;
        return false;
      }
      iov[i] = {const_cast<char*>(d.Data.data()), d.Data.size()};
      msgs[i].msg_hdr.msg_iov = &iov[i];
      msgs[i].msg_hdr.msg_iovlen = 1;
      msgs[i].msg_hdr.msg_name = &to[i];
      msgs[i].msg_hdr.msg_namelen = sizeof to[i];
    }
    int n = sendmmsg(FFd, msgs, static_cast<unsigned>(count), 0);
    if (n <= 0) {
      FLastError = n < 0 ? errno : EIO;
      return false;
    }
    // sendmmsg may send fewer than count, so done advances by n and the next round starts at the
    // first unsent datagram. A return of 0 is treated as EIO so the loop cannot spin.
    done += static_cast<size_t>(n);
  }
  return true;
}

bool TestPortUse(uint16_t port, const std::string& bindAddr) {
  TUdpSocket s;
  // The probe socket is closed by its destructor on return, so the port is only tested, not held.
  return s.Open(bindAddr, port);
}
