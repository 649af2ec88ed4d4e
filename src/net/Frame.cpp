/*
 * Builds outgoing command frames and checks and reads incoming ones: BuildFrame appends the fields
 * in wire order and seals them with FrameChecksum, CheckCmd validates a received datagram with the
 * same checksum, and SplitFrame and FrameID read fields from a frame that passed.
 */
#include "net/Frame.h"

#include "net/Bytes.h"

uint8_t FrameChecksum(const std::string& frame, size_t from, size_t to) {
  unsigned sum = 0;
  for (size_t i = from; i < to && i < frame.size(); ++i) sum += static_cast<unsigned char>(frame[i]);
  return static_cast<uint8_t>(sum & 0xFF);
}

std::string BuildFrame(uint8_t transCode, const std::string& destIP, uint8_t code, uint8_t subCode,
                       uint16_t cmdID, const std::string& body) {
  std::string f;
  f.reserve(kFrameOverhead + body.size());
  PutU8(f, kFrameStart);
  PutU8(f, transCode);
  // Only the low 8 bits of the length are kept, so a 300-byte frame stores 44.
  PutU8(f, static_cast<uint8_t>((kFrameOverhead + body.size()) & 0xFF));
  PutU8(f, kFrameMark);
  f += IPToBytes(destIP);
  PutU8(f, code);
  PutU8(f, subCode);
  PutU16(f, cmdID);
  f += body;
  // The sum starts at byte 8 (the code), so start, transport code, length, mark and destination IP
  // are not covered.
  PutU8(f, FrameChecksum(f, 8, f.size()));
  return f;
}

bool CheckCmd(const std::string& d, bool lengthModulo) {
  if (d.size() < kFrameOverhead) return false;
  if (static_cast<uint8_t>(d[0]) != kFrameStart) return false;
  const size_t len = lengthModulo ? d.size() % 256 : d.size();
  if (static_cast<unsigned char>(d[2]) != len) return false;
  return static_cast<uint8_t>(d.back()) == FrameChecksum(d, 8, d.size() - 1);
}

TFrameFields SplitFrame(const std::string& frame) {
  TBodyReader r(frame);
  TFrameFields f;
  f.TransCode = r.U8(1);
  f.CmdCode = r.U8(8);
  f.SubCode = r.U8(9);
  f.CmdID = r.U16(10);
  // The body lies between the 12-byte header and the trailing checksum byte; a 13-byte frame has
  // none.
  if (frame.size() > kFrameOverhead) f.Body = frame.substr(12, frame.size() - kFrameOverhead);
  return f;
}

uint16_t FrameID(const std::string& dgram) { return TBodyReader(dgram).U16(10); }
