#pragma once
// Which found units may take the place of a project's unit, and why a picked
// one is refused before anything is written to it. A found unit is a candidate
// when no unit of the project holds its node ID, or when it answers with the
// factory's node ID, or when it already holds the node ID of the unit being
// replaced (a replacement that stopped half-way is taken up again; run on the
// unit itself, the steps find it set up and load its tables and values anew).
// Units are told apart by serial number and MAC address; two units answering
// with one serial number are both listed, and refused.
#include <string>
#include <vector>

#include "net/DiscoveryPacket.h"

class TProject;
class TIPNode;

// The node ID a unit leaves the factory with.
constexpr int kFactoryNodeID = 0;

struct TReplaceCandidate {
  TNetIPNode Node;
  bool Factory = false;          // answers with factory settings
  bool DuplicateSerial = false;  // another found unit answers with the same serial number
  bool Resumable = false;        // already holds the node ID of the unit being replaced
};

// The newest record of each found unit (serial number and MAC), in order of first arrival.
std::vector<TNetIPNode> LatestRecords(const std::vector<TNetIPNode>& found);
// `replacing`: the unit to be replaced, whose unfinished replacement is offered too.
std::vector<TReplaceCandidate> ReplacementCandidates(const std::vector<TNetIPNode>& found, const TProject& project,
                                                     const TIPNode* replacing = nullptr);
// Whether `found` holds `unit`'s node ID and is not the unit the project knows
// by serial number (with none kept, any unit holding it).
bool HoldsNodeIDOf(const TNetIPNode& found, const TIPNode& unit);

// Device types the unit may have: its view's, else those of the library's views
// of its class; empty when the library names none.
std::vector<std::string> ExpectedDevTypes(const TIPNode& unit);

// Why `picked` may not replace `unit`, or "" when it may. `found` is the whole
// scan (duplicated serial numbers are looked for there).
std::string ReplacementRefusal(const TNetIPNode& picked, const std::vector<TNetIPNode>& found, const TProject& project,
                               const TIPNode& unit);
