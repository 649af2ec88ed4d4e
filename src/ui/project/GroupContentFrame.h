#pragma once
// The frames of station groups (one page: the station grid of their kind).
// The building frame is in BuildingContentFrame.h.
#include "ui/project/ContentFrame.h"

class TStationConfigFrame;

class TGroupContentFrame : public TPagedContentFrame {
  Q_OBJECT
public:
  TGroupContentFrame(TTreeItemType groupKind, QWidget* parent = nullptr);
  // The IP node that owns the group's list.
  void SetOwner(TIPNode* owner) { FOwner = owner; }
  TIPNode* Owner() const { return FOwner; }
  TTreeItemType GroupKind() const { return FKind; }
  // A station grid's report, relayed to the tree.
  void StationNotify(TDeviceNodeNotifyEventType event, TBaseDeviceNode& node);
  // Binds the station grid to the owner's list, then loads it.
  void SetProject(TProject* project) override;
  TStationConfigFrame* StationFrame() const { return FStations; }

private:
  TTreeItemType FKind;
  TIPNode* FOwner = nullptr;
  TStationConfigFrame* FStations = nullptr;
};

class TCSGroupContentFrame : public TGroupContentFrame {
public:
  explicit TCSGroupContentFrame(QWidget* parent = nullptr) : TGroupContentFrame(titCSGroup, parent) {}
};
class TDSGroupContentFrame : public TGroupContentFrame {
public:
  explicit TDSGroupContentFrame(QWidget* parent = nullptr) : TGroupContentFrame(titDSGroup, parent) {}
};
class TIMGroupContentFrame : public TGroupContentFrame {
public:
  explicit TIMGroupContentFrame(QWidget* parent = nullptr) : TGroupContentFrame(titIMGroup, parent) {}
};
