#pragma once
// Owner of the device library's program-wide instances: the three type
// catalogs, the library catalog (ViewLib) and the editor registry. Creating a
// runtime installs it (the accessors below return its instances); destroying
// it uninstalls it. One runtime lives for the whole program; a test makes its own.
#include <memory>
#include <string>

#include "library/DPTypeUnit.h"

class TViewManager;
class TViewTypeRegistry;

class TLibRuntime {
public:
  TLibRuntime();
  ~TLibRuntime();
  TLibRuntime(const TLibRuntime&) = delete;
  TLibRuntime& operator=(const TLibRuntime&) = delete;

  // Start-up loading from the library folder (ends in "/"): the catalogs in
  // the order "PCViewType.xml", "DataType.xml", "Permission.xml", then
  // "DevList.xml" when it exists. A user library folder (or empty) is laid
  // over it: its "DevList.xml", when it exists, adds the user's own views.
  // Catalog errors propagate.
  void LoadLibrary(const std::string& libPath, const std::string& userLibPath = {});

  TDPTypeManager FDPTManager;
  TPermissionManager FPermissionManager;
  TPCViewTypeManager FPCViewTypeManager;
  std::unique_ptr<TViewManager> FViewLib;
  std::unique_ptr<TViewTypeRegistry> FViewTypes;

private:
  TLibRuntime* FPrevious;
};

// The instances of the runtime currently alive (std::logic_error when none is).
TLibRuntime& LibRuntime();
TDPTypeManager& DPTManager();
TPermissionManager& PermissionManager();
TPCViewTypeManager& PCViewTypeManager();
TViewManager& ViewLib();
