#pragma once
// The polled property exchange the device frames use: the program-wide
// property transceiver, or a replacement installed by a test.
#include <memory>

#include "library/ParamExchange.h"

// A new exchange over the program-wide property transceiver, or over the
// installed replacement (not owned by the result's caller then).
std::unique_ptr<IParamExchange> MakeDeviceExchange();
// Installs a replacement (not owned); nullptr restores the transceiver.
void SetDeviceExchangeOverride(IParamExchange* exchange);
