#pragma once
// The command frame: A1, transport code, length mod 256, 5A, destination IPv4,
// code, sub-code, ID (big-endian), body, checksum over code..body.
#include <cstdint>
#include <string>

constexpr uint8_t kFrameStart = 0xA1;
constexpr uint8_t kFrameMark = 0x5A;
constexpr uint8_t REPLY_CODE = 0xB5;        // ack
constexpr uint8_t ErrorReply_Code = 0xB7;   // error reply
constexpr uint8_t kReplySubCode = 0xA1;
constexpr uint8_t kErrorReplyTransCode = 0x01;
constexpr uint8_t ResTransCode_Cmd = 0xF1;  // transport code of every command this system sends
constexpr size_t kFrameOverhead = 13;

std::string BuildFrame(uint8_t transCode, const std::string& destIP, uint8_t code, uint8_t subCode,
                       uint16_t cmdID, const std::string& body);
// Valid: at least 13 bytes, starts with A1, byte 2 equals the length, last byte the checksum.
// The system receives only short frames and wants byte 2 equal to the whole length; a device
// also takes the long data packets, whose byte 2 is the length modulo 256 (lengthModulo).
bool CheckCmd(const std::string& dgram, bool lengthModulo = false);
// Sum modulo 256 of bytes [from, to).
uint8_t FrameChecksum(const std::string& frame, size_t from, size_t to);

// The fields of a frame that passed CheckCmd.
struct TFrameFields {
  uint8_t TransCode = 0, CmdCode = 0, SubCode = 0;
  uint16_t CmdID = 0;
  std::string Body;
};
TFrameFields SplitFrame(const std::string& frame);
// The ID in bytes 10..11 of a datagram of at least 12 bytes.
uint16_t FrameID(const std::string& dgram);
