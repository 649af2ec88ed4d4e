/*
 * Watches a dataset while a row is inserted and remembers the NodeID proposed for it, together
 * with the NodeType at that moment. When the user changes NodeType but has not typed over the ID,
 * the ID is replaced with NextFreeNodeID for the new type. Proposed must be called after the ID is
 * written. Leaving the insert state, or typing a different ID, drops the record.
 */
#include "shell/NodeIDProposal.h"

#include "model/Project.h"
#include "shell/ProjectDefaults.h"

TNodeIDProposal::TNodeIDProposal(TMyADODataSet& ds, std::function<const TProject*()> project)
    : FDataSet(&ds), FProject(std::move(project)) {
  ds.AddObserver(this);
}

TNodeIDProposal::~TNodeIDProposal() {
  if (FDataSet) FDataSet->RemoveObserver(this);
}

void TNodeIDProposal::Proposed() {
  if (!FDataSet) return;
  FProposedID = FDataSet->FieldByName("NodeID").AsString();
  FType = FDataSet->FieldByName("NodeType").AsString();
}

void TNodeIDProposal::StateChanged(TDataSetState state) {
  if (state != TDataSetState::dsInsert) FProposedID.clear();
}

void TNodeIDProposal::RowChanged(int /*row*/) {
  if (FWriting || FProposedID.empty() || !FDataSet || FDataSet->State() != TDataSetState::dsInsert) return;
  TField& nodeID = FDataSet->FieldByName("NodeID");
  if (nodeID.AsString() != FProposedID) {  // typed over: the user's ID stays
    FProposedID.clear();
    return;
  }
  TField& type = FDataSet->FieldByName("NodeType");
  const TProject* project = FProject ? FProject() : nullptr;
  if (type.AsString() == FType || !project) return;
  FWriting = true;
  try {
    // Setting the field raises RowChanged again; FWriting makes that nested call return at once.
    // Proposed then records the new ID and type.
    nodeID.SetAsString(std::to_string(NextFreeNodeID(*project, static_cast<uint8_t>(type.AsInteger()))));
  } catch (...) {
    FWriting = false;
    throw;
  }
  FWriting = false;
  Proposed();
}
