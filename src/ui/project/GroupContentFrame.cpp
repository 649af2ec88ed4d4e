/*
 * Provides the frames of CS, DS and IM station groups, each with one station configuration page.
 * The position key and the page name follow the group kind. SetProject takes the owner's station
 * list for that kind, binds it to the station frame and then loads. Reports from the station grid
 * are passed on to the tree with the station type that matches the group.
 */
#include "ui/project/GroupContentFrame.h"

#include "ui/project/StationConfigFrame.h"
#include "ui/widgets/ContentPage.h"

namespace {
// Any kind other than CS or DS group maps to IM, as in the two helpers below.
uint8_t StationType(TTreeItemType groupKind) {
  return groupKind == titCSGroup ? dntCS : groupKind == titDSGroup ? dntDS : dntIM;
}
const char* GroupCaption(TTreeItemType groupKind) {
  return groupKind == titCSGroup ? "DM_LABEL_CSConfig" : groupKind == titDSGroup ? "DM_LABEL_DSConfig" : "DM_LABEL_IMConfig";
}
const char* GroupPage(TTreeItemType groupKind) {
  return groupKind == titCSGroup ? "Page_CSConfig" : groupKind == titDSGroup ? "Page_DSConfig" : "Page_IMConfig";
}
}  // namespace

// One key per kind, so each group kind remembers its own page.
TGroupContentFrame::TGroupContentFrame(TTreeItemType groupKind, QWidget* parent)
    : TPagedContentFrame(groupKind == titCSGroup   ? "TCSGroupContentFrame"
                         : groupKind == titDSGroup ? "TDSGroupContentFrame"
                                                   : "TIMGroupContentFrame",
                         parent),
      FKind(groupKind) {
  FStations = NewStationConfigFrame(StationType(groupKind));
  FStations->FOnNodeChange = [this](TBaseDeviceNode& node, TDeviceNodeNotifyEventType event) {
    StationNotify(event, node);
  };
  AddPage(FStations, GroupPage(groupKind), GroupCaption(groupKind));
}

void TGroupContentFrame::SetProject(TProject* project) {
  TPagedContentFrame::SetProject(project);
  // Without an owner the list is null.
  TDeviceNodes* list = !FOwner                ? nullptr
                       : FKind == titCSGroup ? FOwner->CSNodes()
                       : FKind == titDSGroup ? FOwner->DSNodes()
                                             : FOwner->IMNodes();
  // The list is bound before SetProject, so loading works on the owner's list.
  FStations->SetIPNode(FOwner, list);
  FStations->SetProject(project);
}

void TGroupContentFrame::StationNotify(TDeviceNodeNotifyEventType event, TBaseDeviceNode& node) {
  // Without a tree the report is dropped.
  if (TProjectTree* tree = Tree()) tree->OnDeviceNodeNotify(StationType(FKind), event, node);
}
