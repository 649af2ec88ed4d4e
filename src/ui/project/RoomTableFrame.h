#pragma once
// The room table: one row per guard unit and per station, of the whole
// project or of one building; names and inputs are edited in place.
#include "ui/project/StationListBase.h"

class TRoomTableFrame : public TStationTableFrame {
  Q_OBJECT
public:
  explicit TRoomTableFrame(QWidget* parent = nullptr);

protected:
  void DeclareFields(TMyADODataSet& ds) override;
  std::vector<TGridColumn> Columns() const override;
  void FillRow(TMyADODataSet& ds, const TStationRow& row) override;
  void CopyFromObject(TMyADODataSet& ds, const TBaseDeviceNode& object, const TIPNode& owner) override;
  void WriteToObject(TMyADODataSet& ds, TBaseDeviceNode& object) override;
};
