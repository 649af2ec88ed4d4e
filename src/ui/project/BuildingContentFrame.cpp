/*
 * The building content frame holds five pages for one building: the IP node grid, the door station
 * and indoor monitor lists, the room table and the name list. Reports from the IP node grid go
 * through IPNodeNotify to ReportIPNodeChange and flag the four other pages. PageChanged reloads a
 * flagged page when it is entered, then clears its flag. Edits on those four pages arrive through
 * OnChange at RowChanged, which refreshes the rows that BuildingPageRefreshes lists on the
 * affected pages and then calls ProjectChange.
 */
#include "ui/project/BuildingContentFrame.h"

#include "ui/project/IPNodeConfigFrame.h"
#include "ui/project/NameListFrame.h"
#include "ui/project/RoomTableFrame.h"
#include "ui/project/StationListFrame.h"

TBuildingContentFrame::TBuildingContentFrame(QWidget* parent)
    : TPagedContentFrame("TBuildingContentFrame", parent),
      FIPNodes(new TIPNodeConfigFrame),
      FDSList(new TBuildingDSListFrame),
      FIMList(new TBuildingIMListFrame),
      FRoomTable(new TRoomTableFrame),
      FNameList(new TNameListFrame) {
  AddPage(FIPNodes, "Page_IPNode", "DM_LABEL_IPNodeConfig");
  AddPage(FDSList, "Page_DoorStation", "DM_LABEL_DoorStations");
  AddPage(FIMList, "Page_IndoorMonitor", "DM_LABEL_IndoorMonitors");
  AddPage(FRoomTable, "Page_RoomTable", "DM_LABEL_RoomTable");
  AddPage(FNameList, "Page_NameList", "DM_LABEL_NameList");
  // Builds an OnChange callback for one page that passes that page's role on to RowChanged.
  auto relay = [this](TGridRole source) {
    return [this, source](const std::string& rowID, const std::string& kind, const std::string& ipNodeID) {
      RowChanged(source, rowID, kind, ipNodeID);
    };
  };
  FIPNodes->OnNotify = [this](TDeviceNodeNotifyEventType e, TIPNode& node, const std::string& deletedID) {
    IPNodeNotify(e, node, deletedID);
  };
  FDSList->OnChange = relay(TGridRole::DSList);
  FIMList->OnChange = relay(TGridRole::IMList);
  FRoomTable->OnChange = relay(TGridRole::RoomTable);
  FNameList->OnChange = relay(TGridRole::NameList);
}

// Null when FRefObj holds something other than a building.
TBuilding* TBuildingContentFrame::Building() const {
  auto p = std::get_if<TBuilding*>(&FRefObj);
  return p ? *p : nullptr;
}

void TBuildingContentFrame::SetProject(TProject* project) {
  TPagedContentFrame::SetProject(project);
  TBuilding* b = Building();
  // The IP node page gets the building's ID, or an empty ID when no building is referenced, before
  // it receives the project.
  FIPNodes->SetBuilding(b ? b->ID : std::string());
  FIPNodes->SetProject(project);
  FDSList->SetProject(project, b);
  FIMList->SetProject(project, b);
  FRoomTable->SetProject(project, b);
  FNameList->SetProject(project, b);
}

// Page_IPNode and unknown names have no flag and report false.
bool TBuildingContentFrame::ReloadPending(const std::string& pageName) const {
  if (pageName == "Page_DoorStation") return FReload_DSList;
  if (pageName == "Page_IndoorMonitor") return FReload_IMList;
  if (pageName == "Page_RoomTable") return FReload_RoomTable;
  if (pageName == "Page_NameList") return FReload_NameList;
  return false;
}

void TBuildingContentFrame::IPNodeNotify(TDeviceNodeNotifyEventType event, TIPNode& node,
                                         const std::string& deletedID) {
  ReportIPNodeChange(event, node, deletedID);
  // Every event flags all four pages, whatever the grid changed.
  FReload_DSList = FReload_IMList = FReload_NameList = FReload_RoomTable = true;
}

// Roles without a page yield null, which RowChanged skips.
TContentPage* TBuildingContentFrame::PageOf(TGridRole role) const {
  switch (role) {
    case TGridRole::IPNodeGrid: return FIPNodes;
    case TGridRole::DSList: return FDSList;
    case TGridRole::IMList: return FIMList;
    case TGridRole::RoomTable: return FRoomTable;
    case TGridRole::NameList: return FNameList;
    default: return nullptr;
  }
}

void TBuildingContentFrame::RowChanged(TGridRole source, const std::string& rowID, const std::string& kind,
                                       const std::string& ipNodeID) {
  for (TGridRole role : BuildingPageRefreshes(source, kind))
    if (TContentPage* page = PageOf(role)) page->RefreshRow(RefreshID(role, rowID, ipNodeID));
  ProjectChange();
}

// The page being left posts its pending edit even while the frame is being destroyed. Only the
// entered page reloads, and only if it is flagged, so hidden pages wait until they are shown.
void TBuildingContentFrame::PageChanged(TContentPage* left, TContentPage* entered) {
  if (left) left->PostPendingEdit();
  if (FDestroying || !entered) return;
  auto reload = [&](TContentPage* page, bool& flag) {
    if (entered == page && flag) {
      page->ReloadData();
      flag = false;
    }
  };
  reload(FDSList, FReload_DSList);
  reload(FIMList, FReload_IMList);
  reload(FNameList, FReload_NameList);
  reload(FRoomTable, FReload_RoomTable);
}
