#pragma once
// A factory-fresh unit for the simulator (--factory-unit SERIAL[@IP]): a door
// station and monitor unit with the factory's node ID, that answers discovery,
// IP set-up and node-ID changes like any simulated unit. Without an address
// the n-th such unit sits on 127.254.0.n.
#include <string>

#include "devsim/DevSim.h"

// False with a message for a bad spec (empty or over-long serial number, bad address).
bool ParseFactoryUnit(const std::string& spec, int index, TDevSimUnitConfig& out, std::string& error);
