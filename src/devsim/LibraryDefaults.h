#pragma once
// Device types and default property values of the simulated devices, taken
// from the device library's views, so the simulator answers like the devices
// the library describes.
#include <string>

#include "devsim/DevSim.h"

// The defaults of the library in `libPath` (ending in "/"): for a class and an
// empty type, the first view of that class. EFileError / EConvertError when the
// library cannot be read.
TPropertyDefaultsFn LibraryDefaults(const std::string& libPath);
