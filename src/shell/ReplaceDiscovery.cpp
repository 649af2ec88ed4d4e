/*
 * Adapts the search thread to the replacement run: the thread's callbacks push copies of each
 * report into a locked queue, and the run drains it with TakeEvents on its own thread while sends
 * go straight to the thread.
 */
#include "shell/ReplaceDiscovery.h"

#include "net/IPNodeSearch.h"

TReplaceDiscovery::TReplaceDiscovery(bool search) : FThread(std::make_unique<TIPNodeSearchThread>()) {
  FThread->Search = search;
  FThread->OnNodeFound = [this](const TNetIPNode* n) { Push({TDiscoveryEvent::Found, *n, 0}); };
  FThread->OnIPSetupReply = [this](TNetIPNode n) { Push({TDiscoveryEvent::SetupReply, std::move(n), 0}); };
  FThread->OnNodeIDReply = [this](uint8_t r, TNetIPNode n) { Push({TDiscoveryEvent::NodeIDReply, std::move(n), r}); };
}

TReplaceDiscovery::~TReplaceDiscovery() {
  // The thread is stopped and closed before the queue and lock go, since its callbacks hold this
  // and would push into freed members.
  FThread->Stop();
  FThread->Close();
  FThread.reset();
}

std::string TReplaceDiscovery::Open() {
  if (FThread->Destination().empty())
    return "discovery from a loopback address needs a discovery target (a loopback address); nothing was sent";
  if (!FThread->Open())
    return "cannot open the discovery port " + std::to_string(FThread->Options().LocalPort) + " (in use?)";
  FThread->Start();
  return "";
}

bool TReplaceDiscovery::SmallSearch(const TNetIPNode& node) { return FThread->SmallSearch(node); }
bool TReplaceDiscovery::SetupNode(const TNetIPNode& node) { return FThread->SetupNode(node); }
bool TReplaceDiscovery::ModifyNodeID(const TNetIPNode& node, uint16_t newID) { return FThread->ModifyNodeID(node, newID); }

std::vector<TDiscoveryEvent> TReplaceDiscovery::TakeEvents() {
  std::lock_guard<std::mutex> l(FLock);
  std::vector<TDiscoveryEvent> out;
  // Swapping under the lock hands over every queued report and leaves the queue empty for the next
  // call.
  out.swap(FEvents);
  return out;
}

std::vector<TNetIPNode> TReplaceDiscovery::Found() const { return FThread->FindNodes(); }

void TReplaceDiscovery::Push(TDiscoveryEvent e) {
  std::lock_guard<std::mutex> l(FLock);
  FEvents.push_back(std::move(e));
}
