#pragma once
// The "Parameter" page of a device: the definition's parameters under their
// groups. Enter and Tab move to the next row.
#include "ui/device/DeviceValuePage.h"

class TDeviceParamFrame : public TDeviceValuePage {
  Q_OBJECT
public:
  static constexpr int kCaptionWidth = 358;
  explicit TDeviceParamFrame(QWidget* parent = nullptr);
};
