/*
 * Answers device-type queries by forwarding them to the parameter transceiver.
 */
#include "engines/DevTypeReader.h"

#include "net/ParamTransceiver.h"

std::string TParamDevTypeReader::GetDevType(const std::string& IP, uint16_t DevAddr) {
  return FTransceiver.GetDevType(IP, DevAddr);
}
