/*
 * Property kind of the value page, with 330-pixel captions.
 */
#include "ui/device/DevicePropertyFrame.h"

TDevicePropertyFrame::TDevicePropertyFrame(QWidget* parent)
    : TDeviceValuePage(ptProperty, kCaptionWidth, parent) {}
