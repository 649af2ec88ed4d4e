/*
 * Makes the exchange for the device frames: a forwarding wrapper when a test has installed a
 * replacement, otherwise one over the program-wide transceiver, or null when that call throws
 * logic_error.
 */
#include "ui/device/DeviceExchange.h"

#include "library/ForwardingExchange.h"
#include "library/ParamTransceiverExchange.h"
#include "net/ParamTransceiver.h"

namespace {

IParamExchange* gOverride = nullptr;

}  // namespace

std::unique_ptr<IParamExchange> MakeDeviceExchange() {
  if (gOverride) return std::make_unique<TForwardingExchange>(*gOverride);
  try {
    return std::make_unique<TParamTransceiverExchange>(ParameterTransceiver());
  } catch (const std::logic_error&) {
    return nullptr;  // no network runtime: the check fails at once
  }
}

void SetDeviceExchangeOverride(IParamExchange* exchange) { gOverride = exchange; }
