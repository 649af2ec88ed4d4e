/*
 * Runs two grid jobs, one node at a time. In Update IP, Tick picks the next selected row and sends
 * it a small search, marking the row 3. OnFound takes the device's answer and sends the setup
 * packet. OnSetupReply marks the row 1 and moves to the next node. Silence past the retry bound,
 * or a device that cannot change its IP, marks the row 2. In Check Online, each Tick starts or
 * polls one asynchronous online check.
 */
#include "shell/UpdateIP.h"

#include "model/Utility.h"
#include "net/DeviceTransceiver.h"
#include "net/NetRuntime.h"
#include "net/UDPCmd.h"

void TUpdateIPRun::NextNode() {
  FSetupNode.reset();
  ++FCurrindex;
}

bool TUpdateIPRun::Tick(uint32_t now) {
  // The first search at pick time is not counted. Once the elapsed time passes kRetryAfterMs, each
  // tick sends one more (FTryCount 1, 2, 3). The tick after that finds FTryCount at kMaxTries and
  // gives the node up as state 2.
  if (FSetupNode && GetTickSec(FEndTick, now) > kRetryAfterMs) {
    if (FTryCount >= kMaxTries) {
      FHost.SetStateByNodeID(FSetupNode->Nodeid, 2);
      NextNode();
    } else {
      // FEndTick stays: the repeats come on the next ticks.
      FSender.SmallSearch(*FSetupNode);
      ++FTryCount;
    }
  }
  // Unselected nodes are passed over within one tick.
  while (!FSetupNode && !Finished()) {
    // A node with no selected row costs no tick and no packet.
    int nodeID = FHost.NodeNumber(FCurrindex);
    std::optional<TNetIPNode> row = FHost.SelectedRowByNodeID(nodeID);
    if (!row) {
      ++FCurrindex;
      continue;
    }
    FSetupNode = std::move(row);
    FUpdateStep = 0;
    FSender.SmallSearch(*FSetupNode);
    FHost.SetStateByNodeID(nodeID, 3);
    FTryCount = 0;
    FEndTick = now;
  }
  return !Finished();
}

void TUpdateIPRun::OnFound(const TNetIPNode& found) {
  // Only the current node's answer counts, and only before setup is sent. A repeated search answer
  // in step 1 therefore cannot send the setup packet twice.
  if (!FSetupNode || found.Nodeid != FSetupNode->Nodeid || FUpdateStep != 0) return;
  // The address the device answered from becomes Oldip. The row's new IP, mask and gateway stay in
  // the record that SetupNode sends.
  FSetupNode->Oldip = found.IP;
  FSetupNode->Serialno = found.Serialno;
  FSetupNode->DevType = found.DevType;
  FHost.SetFoundByNodeID(found.Nodeid, found.Serialno, found.Mac);
  if (!found.Canmodifyip) {
    FHost.SetStateByNodeID(found.Nodeid, 2);
    NextNode();
    return;
  }
  FSender.SetupNode(*FSetupNode);
  FUpdateStep = 1;
}

void TUpdateIPRun::OnSetupReply(const TNetIPNode& reply) {
  WriteLog("setup return:" + reply.Serialno + " " + std::to_string(reply.Nodeid));
  // Every reply is logged, but only one matching both the serial number and the node ID of the
  // current node ends it. Another device with the same node ID does not.
  if (!FSetupNode || reply.Serialno != FSetupNode->Serialno || reply.Nodeid != FSetupNode->Nodeid) return;
  FHost.SetStateByNodeID(reply.Nodeid, 1);
  NextNode();
}

// ---- Check Online --------------------------------------------------------------

TTransceiverOnlineChecker::TTransceiverOnlineChecker(TDeviceTransceiver& t) : FTrans(t) {}
TTransceiverOnlineChecker::~TTransceiverOnlineChecker() = default;

bool TTransceiverOnlineChecker::Start(const std::string& ip) {
  FCmd.reset();
  // Success needs both the send and a command object to poll later.
  return FTrans.ASynCheckDevOnline(ip, 0, FCmd) && FCmd;
}

int TTransceiverOnlineChecker::Poll(bool& online) {
  // With no command, Poll reports failure, so a Poll without a successful Start cannot wait
  // forever.
  if (!FCmd) return 2;
  switch (FTrans.CheckOnlineRet(*FCmd, online)) {
    case crsNone: return 0;
    case crsExecSucc: return 1;
    default: return 2;
  }
}

void TTransceiverOnlineChecker::Drop() { FCmd.reset(); }

bool TCheckOnlineRun::Tick() {
  // Unselected nodes are passed over within one tick.
  while (!FWaiting && !Finished() && !FHost.RowSelected(FHost.NodeIDText(FCurrindex))) ++FCurrindex;
  if (Finished()) return false;
  std::string id = FHost.NodeIDText(FCurrindex);
  if (!FWaiting) {
    if (FChecker.Start(FHost.NodeIP(FCurrindex))) {
      FWaiting = true;
      return true;
    }
    FHost.SetStateByID(id, 2);  // the request could not leave: as a failure
    ++FCurrindex;
    return !Finished();
  }
  bool online = false;
  int r = FChecker.Poll(online);
  if (r == 0) return true;
  // Both an offline answer and a failed check mark the row 2.
  FHost.SetStateByID(id, r == 1 && online ? 1 : 2);
  // The finished command is dropped before the next Start resets it anyway.
  FChecker.Drop();
  FWaiting = false;
  ++FCurrindex;
  return !Finished();
}
