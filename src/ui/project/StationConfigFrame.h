#pragma once
// The station grids of a unit: common stations, door stations and indoor
// monitors, one row per bus address. Ticking a row creates the station,
// unticking deletes it; "Check Online" asks each station whether it answers.
#include <QTimer>
#include <functional>
#include <memory>

#include "shell/StationSlots.h"
#include "ui/widgets/ContentPage.h"

class QPushButton;
class TActivityIndicator;
class TDataSetGrid;

class TStationConfigFrame : public TContentPage {
  Q_OBJECT
public:
  ~TStationConfigFrame() override;

  // Set by the host before SetProject: the unit, its list of this kind, and
  // where the changes go (after the model changed; deletions just before).
  void SetIPNode(TIPNode* node, TDeviceNodes* nodes);
  std::function<void(TBaseDeviceNode& node, TDeviceNodeNotifyEventType kind)> FOnNodeChange;
  void SetProject(TProject* project);

  void QueryLeave() override;
  void PostPendingEdit() override;
  void ApplyLanguage() override;

  // The "Check Online" button.
  void CheckOnline();
  bool Checking() const { return FTimer.isActive(); }

  TStationConfig& Config() { return *FConfig; }
  TDataSetGrid* Grid() const { return FGrid; }
  QPushButton* CheckButton() const { return FCheckButton; }
  TActivityIndicator* Indicator() const { return FIndicator; }

protected:
  TStationConfigFrame(uint8_t deviceNodeType, QWidget* parent);

private:
  void CheckTick();
  void CheckEnded();
  void WatchDeviceTypeChoice();

  std::unique_ptr<TStationConfig> FConfig;  // outlives the grid (see the destructor)
  TDataSetGrid* FGrid;
  QPushButton* FCheckButton;
  TActivityIndicator* FIndicator;
  QTimer FTimer;
  std::string FViewIDAtEdit;
};

class TCSConfigFrame : public TStationConfigFrame {
  Q_OBJECT
public:
  explicit TCSConfigFrame(QWidget* parent = nullptr) : TStationConfigFrame(dntCS, parent) {}
};

class TDSConfigFrame : public TStationConfigFrame {
  Q_OBJECT
public:
  explicit TDSConfigFrame(QWidget* parent = nullptr) : TStationConfigFrame(dntDS, parent) {}
};

class TIMConfigFrame : public TStationConfigFrame {
  Q_OBJECT
public:
  explicit TIMConfigFrame(QWidget* parent = nullptr) : TStationConfigFrame(dntIM, parent) {}
};

// The frame for a station kind (dntCS, dntDS, dntIM).
TStationConfigFrame* NewStationConfigFrame(uint8_t deviceNodeType, QWidget* parent = nullptr);
