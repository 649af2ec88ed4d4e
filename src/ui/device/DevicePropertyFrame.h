#pragma once
// The "Property" page of a device: the definition's properties under their
// groups. Every edit is posted at once; completed transfers store the values.
#include "ui/device/DeviceValuePage.h"

class TDevicePropertyFrame : public TDeviceValuePage {
  Q_OBJECT
public:
  static constexpr int kCaptionWidth = 330;
  explicit TDevicePropertyFrame(QWidget* parent = nullptr);
};
