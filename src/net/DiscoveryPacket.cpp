/*
 * Builds and parses the discovery datagrams, each being the six-byte magic, a 16-bit type, then
 * fields at fixed offsets. Builders append fields in order, so the numbers beside them are the
 * offsets where each field begins. Parsers read those same offsets, but only after IsType has
 * checked the type and minimum length. The helpers at the end turn addresses, MACs and local time
 * into wire form.
 */
#include "net/DiscoveryPacket.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cctype>

#include "net/Bytes.h"

static const char kMagic[] = "SWITCH";

static std::string Header(uint16_t type) {
  std::string p = kMagic;
  PutU16(p, type);
  return p;
}

std::optional<uint16_t> DiscoveryPacketType(const std::string& dgram) {
  // Eight bytes is the magic plus the type. The received magic is upper-cased byte by byte, so any
  // case of the letters matches.
  if (dgram.size() < 8) return std::nullopt;
  for (size_t i = 0; i < 6; ++i)
    if (std::toupper(static_cast<unsigned char>(dgram[i])) != kMagic[i]) return std::nullopt;
  return TBodyReader(dgram).U16(6);
}

// The type is tested before the length, so a datagram of the right type that is shorter than its
// layout still gives false.
static bool IsType(const std::string& dgram, uint16_t type, size_t minLen) {
  auto t = DiscoveryPacketType(dgram);
  return t && *t == type && dgram.size() >= minLen;
}

std::string BuildSearchRequest(const std::string& pcIP, uint16_t nodeID) {
  std::string p = Header(dptSearch);
  // An empty pcIP gives four zero bytes, and the same four bytes go to offsets 14 and 24. The sum
  // 8+6+4+6+4+12+2+18 is 60, which is kSearchPacketLen.
  const std::string self = pcIP.empty() ? std::string(4, '\0') : IPToBytes(pcIP);
  p.append(6, '\0');
  p += self;  // 14
  p.append(6, '\0');
  p += self;  // 24
  p.append(12, '\0');
  PutU16(p, nodeID);  // 40
  p.append(18, '\0');
  return p;
}

std::string BuildSearchReply(const TNetIPNode& node, const std::string& requesterIP) {
  std::string p = Header(dptSearchReply);
  p.append(6, '\0');
  p += IPToBytes(requesterIP);  // 14
  p.append(6, '\0');
  p += IPToBytes(node.IP);  // 24
  p += IPToBytes(node.Mask);
  p += IPToBytes(node.Gateway);
  p += MacToBytes(node.Mac);  // 36
  PutFixed(p, node.Serialno, 12);  // 42
  PutU16(p, static_cast<uint16_t>(node.Nodeid));  // 54
  PutFixed(p, node.DevType, 18);  // 56
  PutU8(p, node.Replyver);  // 74
  PutU8(p, node.Canmodifyip ? 1 : 0);
  return p;
}

std::string BuildIPSetup(const TNetIPNode& node, uint16_t type) {
  std::string p = Header(type);
  // SetupIPToBytes is used here, so each unparsable address goes out as FF FF FF FF. DevType ends
  // at offset 62, which is kIPSetupPacketLen.
  p += SetupIPToBytes(node.Oldip);  // 8
  p += SetupIPToBytes(node.IP);
  p += SetupIPToBytes(node.Mask);
  p += SetupIPToBytes(node.Gateway);
  p += MacToBytes(node.Mac);  // 24
  PutFixed(p, node.Serialno, 12);  // 30
  PutU16(p, static_cast<uint16_t>(node.Nodeid));  // 42
  PutFixed(p, node.DevType, 18);  // 44
  return p;
}

std::string BuildNodeIDChange(const TNetIPNode& node, uint16_t newID, uint32_t localSeconds) {
  std::string p = Header(dptNodeIDChange);
  p.append(8, '\0');
  PutFixed(p, node.Serialno, 12);  // 16
  PutU16(p, newID);  // 28
  PutFixed(p, node.DevType, 18);  // 30
  p.append(6, '\0');  // 48
  PutU32(p, localSeconds);  // 54
  return p;
}

std::string BuildNodeIDReply(const TNetIPNode& node, uint8_t result) {
  std::string p = Header(dptNodeIDReply);
  p.append(8, '\0');
  PutFixed(p, node.Serialno, 12);  // 16
  PutU16(p, static_cast<uint16_t>(node.Nodeid));  // 28
  PutFixed(p, node.DevType, 18);  // 30
  p += MacToBytes(node.Mac);  // 48
  p.append(4, '\0');  // 54
  PutU8(p, result);  // 58
  return p;
}

std::optional<TSearchRequest> ParseSearchRequest(const std::string& dgram) {
  if (!IsType(dgram, dptSearch, kSearchPacketLen)) return std::nullopt;
  TBodyReader r(dgram);
  TSearchRequest q;
  // Only the first copy of the PC address, at offset 14, is read; the copy at 24 is not.
  q.PCIP = BytesToIP(r.Str(14, 4));
  q.NodeID = r.U16(40);
  return q;
}

std::optional<TNetIPNode> ParseSearchReply(const std::string& dgram) {
  if (!IsType(dgram, dptSearchReply, kSearchReplyLen)) return std::nullopt;
  TBodyReader r(dgram);
  TNetIPNode n;
  n.IP = BytesToIP(r.Str(24, 4));
  n.Mask = BytesToIP(r.Str(28, 4));
  n.Gateway = BytesToIP(r.Str(32, 4));
  n.Mac = MacFromBytes(r.Str(36, 6));
  n.Serialno = TrimCtl(r.Str(42, 12));
  n.Nodeid = r.U16(54);
  n.DevType = TrimCtl(r.Str(56, 18));
  n.Replyver = r.U8(74);
  n.Canmodifyip = r.U8(75) != 0;
  return n;
}

std::optional<TNetIPNode> ParseIPSetup(const std::string& dgram, uint16_t type) {
  if (!IsType(dgram, type, kIPSetupPacketLen)) return std::nullopt;
  TBodyReader r(dgram);
  TNetIPNode n;
  n.Oldip = BytesToIP(r.Str(8, 4));
  n.IP = BytesToIP(r.Str(12, 4));
  n.Mask = BytesToIP(r.Str(16, 4));
  n.Gateway = BytesToIP(r.Str(20, 4));
  n.Mac = MacFromBytes(r.Str(24, 6));
  n.Serialno = TrimCtl(r.Str(30, 12));
  n.Nodeid = r.U16(42);
  n.DevType = TrimCtl(r.Str(44, 18));
  return n;
}

std::optional<TNodeIDChange> ParseNodeIDChange(const std::string& dgram) {
  if (!IsType(dgram, dptNodeIDChange, kNodeIDChangeLen)) return std::nullopt;
  TBodyReader r(dgram);
  TNodeIDChange c;
  c.Serialno = TrimCtl(r.Str(16, 12));
  c.NewID = r.U16(28);
  c.DevType = TrimCtl(r.Str(30, 18));
  c.LocalSeconds = r.U32(54);
  return c;
}

std::optional<std::pair<TNetIPNode, uint8_t>> ParseNodeIDReply(const std::string& dgram) {
  if (!IsType(dgram, dptNodeIDReply, kNodeIDReplyLen)) return std::nullopt;
  TBodyReader r(dgram);
  TNetIPNode n;
  n.Serialno = TrimCtl(r.Str(16, 12));
  n.Nodeid = r.U16(28);
  n.DevType = TrimCtl(r.Str(30, 18));
  n.Mac = MacFromBytes(r.Str(48, 6));
  return std::make_pair(n, r.U8(58));
}

uint32_t LocalEpochSeconds(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  // Days from 1970-01-01 to the local date (civil calendar), then the local time of day.
  int y = tm.tm_year + 1900, m = tm.tm_mon + 1, d = tm.tm_mday;
  // Counting the year from March puts the leap day last. For 1970-01-01 this gives y 1969, era 4,
  // yoe 369, doy 306 and doe 135080, so days is 4*146097+135080-719468 = 0.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long long days = static_cast<long long>(era) * 146097 + doe - 719468;
  // The local wall-clock fields are counted as if they were UTC, so the result differs from t by
  // the zone offset. The sum is cut to 32 bits.
  return static_cast<uint32_t>(days * 86400 + tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec);
}

std::string SetupIPToBytes(const std::string& dotted) {
  in_addr a{};
  // inet_aton also accepts shortened forms and hex or octal parts. s_addr is in network order, so
  // the bytes go out most significant first.
  if (inet_aton(dotted.c_str(), &a) == 0) return std::string(4, '\xFF');
  return std::string(reinterpret_cast<const char*>(&a.s_addr), 4);
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string MacToBytes(const std::string& hex) {
  std::string out;
  // Digits are read in pairs until six bytes are filled. A pair holding a non-hex character gives
  // 00, and a lone last digit is dropped, so "A1B" gives A1 00 00 00 00 00.
  for (size_t i = 0; i + 1 < hex.size() && out.size() < 6; i += 2) {
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    out.push_back(static_cast<char>(hi < 0 || lo < 0 ? 0 : (hi << 4) | lo));
  }
  out.resize(6, '\0');
  return out;
}

std::string MacFromBytes(const std::string& six) {
  // Shorter input is padded with zero bytes to six before HexUpper.
  std::string b = six.substr(0, 6);
  b.resize(6, '\0');
  return HexUpper(b);
}

bool IsLoopbackIPv4(const std::string& dotted) {
  in_addr a{};
  if (inet_pton(AF_INET, dotted.c_str(), &a) != 1) return false;
  // inet_pton takes only strict dotted decimal. After ntohl the top byte is the first octet, so
  // any 127.x.x.x counts as loopback.
  return (ntohl(a.s_addr) >> 24) == 127;
}
