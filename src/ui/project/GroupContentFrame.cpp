#include "ui/project/GroupContentFrame.h"

#include "ui/widgets/ContentPage.h"

namespace {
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

TGroupContentFrame::TGroupContentFrame(TTreeItemType groupKind, QWidget* parent)
    : TPagedContentFrame(groupKind == titCSGroup   ? "TCSGroupContentFrame"
                         : groupKind == titDSGroup ? "TDSGroupContentFrame"
                                                   : "TIMGroupContentFrame",
                         parent),
      FKind(groupKind) {
  AddPage(new TPlaceholderPage(GroupCaption(groupKind)), GroupPage(groupKind), GroupCaption(groupKind));
}

void TGroupContentFrame::StationNotify(TDeviceNodeNotifyEventType event, TBaseDeviceNode& node) {
  if (TProjectTree* tree = Tree()) tree->OnDeviceNodeNotify(StationType(FKind), event, node);
}

TBuildingContentFrame::TBuildingContentFrame(QWidget* parent) : TPagedContentFrame("TBuildingContentFrame", parent) {
  AddPage(new TPlaceholderPage("DM_LABEL_IPNodeConfig"), "Page_IPNode", "DM_LABEL_IPNodeConfig");
  AddPage(new TPlaceholderPage("DM_LABEL_DoorStations"), "Page_DoorStation", "DM_LABEL_DoorStations");
  AddPage(new TPlaceholderPage("DM_LABEL_IndoorMonitors"), "Page_IndoorMonitor", "DM_LABEL_IndoorMonitors");
  AddPage(new TPlaceholderPage("DM_LABEL_RoomTable"), "Page_RoomTable", "DM_LABEL_RoomTable");
  AddPage(new TPlaceholderPage("DM_LABEL_NameList"), "Page_NameList", "DM_LABEL_NameList");
}

void TBuildingContentFrame::IPNodeNotify() {
  FReload_DSList = FReload_IMList = FReload_NameList = FReload_RoomTable = true;
}

void TBuildingContentFrame::PageChanged(TContentPage* left, TContentPage* entered) {
  if (left) left->PostPendingEdit();
  if (FDestroying || !entered) return;
  auto reload = [&](const char* name, bool& flag) {
    if (entered == Page(name) && flag) {
      entered->ReloadData();
      flag = false;
    }
  };
  reload("Page_DoorStation", FReload_DSList);
  reload("Page_IndoorMonitor", FReload_IMList);
  reload("Page_NameList", FReload_NameList);
  reload("Page_RoomTable", FReload_RoomTable);
}
