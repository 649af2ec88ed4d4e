#pragma once
// The frames of station groups (one page: the station grid of their kind) and
// of buildings (the building's pages), with placeholders where the grids go.
#include "ui/project/ContentFrame.h"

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

private:
  TTreeItemType FKind;
  TIPNode* FOwner = nullptr;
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

class TBuildingContentFrame : public TPagedContentFrame {
  Q_OBJECT
public:
  explicit TBuildingContentFrame(QWidget* parent = nullptr);
  // The building IP node grid reports a change: the other pages reload when next shown.
  void IPNodeNotify();

protected:
  void PageChanged(TContentPage* left, TContentPage* entered) override;

private:
  bool FReload_DSList = false, FReload_IMList = false, FReload_NameList = false, FReload_RoomTable = false;
};
