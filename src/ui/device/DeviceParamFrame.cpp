/*
 * Parameter page with 358-pixel captions, where Enter moves down.
 */
#include "ui/device/DeviceParamFrame.h"

#include "ui/device/PropertyGrid.h"

TDeviceParamFrame::TDeviceParamFrame(QWidget* parent) : TDeviceValuePage(ptParameter, kCaptionWidth, parent) {
  Grid()->SetEnterMovesToNextRow(true);
}
