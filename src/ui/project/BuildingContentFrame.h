#pragma once
// The content of a building node: the building's IP nodes, the door stations
// and indoor monitors behind them, its room table and name list. Pages other
// than the IP node grid reload lazily after the grid changed IP nodes, and a
// user edit on one page refreshes the same object on the others.
#include <string>

#include "shell/CrossUpdate.h"
#include "ui/project/ContentFrame.h"

class TIPNodeConfigFrame;
class TBuildingDSListFrame;
class TBuildingIMListFrame;
class TRoomTableFrame;
class TNameListFrame;

class TBuildingContentFrame : public TPagedContentFrame {
  Q_OBJECT
public:
  explicit TBuildingContentFrame(QWidget* parent = nullptr);

  // The building comes from FRefObj; every page gets it and loads.
  void SetProject(TProject* project) override;
  TBuilding* Building() const;

  // Reports of the building IP node grid: to the tree, then the other pages
  // reload when next shown.
  void IPNodeNotify(TDeviceNodeNotifyEventType event, TIPNode& node, const std::string& deletedID = {});
  // A user edit on one of the station pages reached the model.
  void RowChanged(TGridRole source, const std::string& rowID, const std::string& kind, const std::string& ipNodeID);
  bool ReloadPending(const std::string& pageName) const;

  TIPNodeConfigFrame* IPNodes() const { return FIPNodes; }
  TBuildingDSListFrame* DSList() const { return FDSList; }
  TBuildingIMListFrame* IMList() const { return FIMList; }
  TRoomTableFrame* RoomTable() const { return FRoomTable; }
  TNameListFrame* NameList() const { return FNameList; }

protected:
  void PageChanged(TContentPage* left, TContentPage* entered) override;

private:
  TContentPage* PageOf(TGridRole role) const;

  TIPNodeConfigFrame* FIPNodes;
  TBuildingDSListFrame* FDSList;
  TBuildingIMListFrame* FIMList;
  TRoomTableFrame* FRoomTable;
  TNameListFrame* FNameList;
  bool FReload_DSList = false, FReload_IMList = false, FReload_NameList = false, FReload_RoomTable = false;
};
