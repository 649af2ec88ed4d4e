#pragma once
// A building's door-station list (common and door stations behind its IP
// nodes) and indoor-monitor list, with "Check Online": one online check at a
// time, row after row, polled every 100 ms.
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "net/DeviceTransceiver.h"
#include "ui/project/StationListBase.h"

class TActivityIndicator;

class TStationListFrame : public TStationTableFrame {
  Q_OBJECT
public:
  TStationListFrame(TRowSet set, QWidget* parent = nullptr);
  ~TStationListFrame() override;

  void ApplyLanguage() override;
  // "Check Online" (a user command: errors show their box).
  void CheckOnline();
  bool Checking() const { return FTimer->isActive(); }
  QPushButton* CheckButton() const { return FCheckBtn; }
  // The transceiver's local and remote ports (tests use their own).
  uint16_t LocalPort = DefLocalPort;
  uint16_t RemotePort = DefRemotePort;
  int CheckTimeOut = 5000;  // ms a device has to answer

protected:
  void DeclareFields(TMyADODataSet& ds) override;
  std::vector<TGridColumn> Columns() const override;
  void FillRow(TMyADODataSet& ds, const TStationRow& row) override;
  void CopyFromObject(TMyADODataSet& ds, const TBaseDeviceNode& object, const TIPNode& owner) override;
  void WriteToObject(TMyADODataSet& ds, TBaseDeviceNode& object) override;
  void ProjectLoaded() override;

private:
  struct TCheckRow {
    std::string ID, IP, Kind, Address;
  };
  void Tick();
  void Finish();
  // Sets the row's state and posts it as the user would.
  void PostState(const std::string& id, int state);
  bool IMList() const { return FSet == TRowSet::IMList; }

  TRowSet FSet;
  QPushButton* FCheckBtn;
  QTimer* FTimer;
  TActivityIndicator* FIndicator;
  std::unique_ptr<TDeviceTransceiver> FTrans;
  std::unique_ptr<TUDPCmd> FCmd;  // the outstanding request
  std::vector<TCheckRow> FRun;    // the rows of the current check
  size_t FRunPos = 0;
};

class TBuildingDSListFrame : public TStationListFrame {
  Q_OBJECT
public:
  explicit TBuildingDSListFrame(QWidget* parent = nullptr) : TStationListFrame(TRowSet::DSList, parent) {}
};

class TBuildingIMListFrame : public TStationListFrame {
  Q_OBJECT
public:
  explicit TBuildingIMListFrame(QWidget* parent = nullptr) : TStationListFrame(TRowSet::IMList, parent) {}
};
