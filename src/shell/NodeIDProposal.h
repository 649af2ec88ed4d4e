#pragma once
// Keeps the node ID that Add proposed for a new IP node row in step with the
// row's type: guard units number from their own base, the others from 1. While
// the row is being inserted and its node ID still reads as proposed, choosing
// another type proposes that type's next free ID; an ID the user typed stays.
#include <functional>

#include "dataset/DataSet.h"

class TProject;

class TNodeIDProposal : public IDataSetObserver {
public:
  // `project` gives the open project (nullptr: none) when a type changes.
  TNodeIDProposal(TMyADODataSet& ds, std::function<const TProject*()> project);
  ~TNodeIDProposal() override;
  TNodeIDProposal(const TNodeIDProposal&) = delete;
  TNodeIDProposal& operator=(const TNodeIDProposal&) = delete;

  // The new row's node ID was just proposed (from OnNewRecord).
  void Proposed();

  void RowChanged(int row) override;
  void StateChanged(TDataSetState state) override;
  void DataSetDestroyed() override { FDataSet = nullptr; }

private:
  TMyADODataSet* FDataSet;
  std::function<const TProject*()> FProject;
  std::string FProposedID;  // empty: nothing proposed, or the user typed over it
  std::string FType;        // the row's type when the ID was proposed
  bool FWriting = false;
};
