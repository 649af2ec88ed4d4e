/*
 * Turns a SERIAL[@IP] spec into a fresh unit config that has the factory node ID.
 */
#include "devsim/FactoryUnit.h"

#include "model/IPNode.h"
#include "net/Bytes.h"
#include "shell/ReplaceCandidates.h"

namespace {
constexpr size_t kSerialWidth = 12;  // what the discovery packets carry
}

bool ParseFactoryUnit(const std::string& spec, int index, TDevSimUnitConfig& out, std::string& error) {
  const size_t at = spec.find('@');
  const std::string serial = spec.substr(0, at);
  // Without '@' the address follows the index, so index 0 gives 127.254.0.1. The limit of 0 to 253
  // keeps that last byte within 1 to 254.
  const std::string ip = at == std::string::npos ? "127.254.0." + std::to_string(index + 1) : spec.substr(at + 1);
  if (serial.empty() || serial.size() > kSerialWidth || serial.find_first_of(" @\t") != std::string::npos) {
    error = "--factory-unit needs a serial number of 1 to 12 characters, not '" + serial + "'";
    return false;
  }
  if (!IsDottedIPv4(ip) || index < 0 || index > 253) {
    error = "--factory-unit needs SERIAL[@IP], not '" + spec + "'";
    return false;
  }
  // The config is reset first, so no field from an earlier value survives.
  out = TDevSimUnitConfig{};
  out.IP = ip;
  out.NodeID = kFactoryNodeID;
  out.IPNodeType = ipntDSandIM;
  out.Serialno = serial;
  return true;
}
