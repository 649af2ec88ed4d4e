#pragma once
// The "SWITCH" packets of discovery and network set-up (port 25007): search,
// IP configuration and node-ID change, with their replies. Both sides are here
// so the simulator answers with the very layouts the search thread reads.
// Parsers never read past a datagram's end: a reply shorter than its layout
// is not a reply.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

// One unit as seen on the network.
struct TNetIPNode {
  std::string Serialno;  // at most 12 characters on the wire
  std::string Mac;       // 12 upper-case hex digits, no separators
  std::string IP;
  std::string Mask;
  std::string DevType;  // at most 18 characters on the wire
  int Nodeid = 0;       // 16-bit on the wire
  uint8_t Replyver = 0;
  std::string Gateway;
  bool Canmodifyip = false;
  std::string Oldip;  // the address the unit has now, when a new one is given
};

enum TDiscoveryPacketType : uint16_t {
  dptSearch = 0x9A01,
  dptSearchReply = 0x9A02,
  dptIPSetup = 0x9B01,
  dptIPSetupReply = 0x9B02,
  dptNodeIDChange = 0x9C02,
  dptNodeIDReply = 0x9C03,
};

constexpr size_t kSearchPacketLen = 60;
constexpr size_t kSearchReplyLen = 76;
constexpr size_t kIPSetupPacketLen = 62;
constexpr size_t kNodeIDChangeLen = 58;
constexpr size_t kNodeIDReplyLen = 59;  // the result byte sits at offset 58

// The packet type at bytes 6..7 of a datagram that starts with "SWITCH" in any
// case, or none for anything shorter than 8 bytes or foreign.
std::optional<uint16_t> DiscoveryPacketType(const std::string& dgram);

// Search request: a full search carries the PC's address twice (pcIP), a small
// search passes "" and the node ID sought.
std::string BuildSearchRequest(const std::string& pcIP, uint16_t nodeID);
std::string BuildSearchReply(const TNetIPNode& node, const std::string& requesterIP);
// IP configuration (9B 01) or its reply (9B 02), which share one layout.
std::string BuildIPSetup(const TNetIPNode& node, uint16_t type = dptIPSetup);
// Node-ID change for the node's serial number and device type; `localSeconds`
// is the PC's local wall-clock time counted from 1970-01-01 00:00.
std::string BuildNodeIDChange(const TNetIPNode& node, uint16_t newID, uint32_t localSeconds);
std::string BuildNodeIDReply(const TNetIPNode& node, uint8_t result);

struct TSearchRequest {
  std::string PCIP;  // bytes 14..17
  uint16_t NodeID = 0;
};
struct TNodeIDChange {
  std::string Serialno, DevType;
  uint16_t NewID = 0;
  uint32_t LocalSeconds = 0;
};

// Each parser gives none for a datagram of another type or shorter than its layout.
std::optional<TSearchRequest> ParseSearchRequest(const std::string& dgram);
std::optional<TNetIPNode> ParseSearchReply(const std::string& dgram);
std::optional<TNetIPNode> ParseIPSetup(const std::string& dgram, uint16_t type = dptIPSetupReply);
std::optional<TNodeIDChange> ParseNodeIDChange(const std::string& dgram);
// The node of a node-ID reply (IP and Oldip left to the caller) and its result byte.
std::optional<std::pair<TNetIPNode, uint8_t>> ParseNodeIDReply(const std::string& dgram);

// Seconds since 1970-01-01 00:00 of local time for the moment `t`.
uint32_t LocalEpochSeconds(std::time_t t);
// Dotted text to four bytes as the standard parser reads it; unparsable gives FF FF FF FF.
std::string SetupIPToBytes(const std::string& dotted);
// 12 hex digits to 6 raw bytes (empty text gives zeros), and back in upper case.
std::string MacToBytes(const std::string& hex);
std::string MacFromBytes(const std::string& six);
bool IsLoopbackIPv4(const std::string& dotted);
