/*
 * Keeps a chain of live runtimes through gCurrent: each new runtime remembers the one it replaced
 * and becomes the target of the accessors, and its destructor hands that role back.
 */
#include "library/LibRuntime.h"

#include <filesystem>
#include <stdexcept>

#include "library/ViewManager.h"
#include "library/ViewTypeEditors.h"

namespace {
TLibRuntime* gCurrent = nullptr;
}

TLibRuntime::TLibRuntime()
    : FViewLib(std::make_unique<TViewManager>()),
      FViewTypes(std::make_unique<TViewTypeRegistry>()),
      FPrevious(gCurrent) {
  FViewTypes->RegisterDefaultKinds();
  gCurrent = this;
}

TLibRuntime::~TLibRuntime() {
  // Only the runtime currently installed restores its predecessor; destroying an older one leaves
  // the current one in place.
  if (gCurrent == this) gCurrent = FPrevious;
}

void TLibRuntime::LoadLibrary(const std::string& libPath, const std::string& userLibPath) {
  FPCViewTypeManager.LoadFromFile(libPath + "PCViewType.xml");
  FDPTManager.LoadFromFile(libPath + "DataType.xml");
  FPermissionManager.LoadFromFile(libPath + "Permission.xml");
  // The catalog is emptied first so that a second call replaces its entries rather than adding to
  // them.
  FViewLib->Clear();
  FViewLib->FLibPath = libPath;
  FViewLib->FLibFileName = libPath + "DevList.xml";
  std::error_code ec;
  // An error while checking for the file counts as absent, so the catalog then stays empty.
  if (std::filesystem::exists(FViewLib->FLibFileName, ec)) FViewLib->LoadLib();
  FViewLib->FUserLibPath = userLibPath;
  FViewLib->FUserLibFileName = userLibPath.empty() ? std::string() : userLibPath + "DevList.xml";
  if (!userLibPath.empty() && std::filesystem::exists(FViewLib->FUserLibFileName, ec)) FViewLib->LoadUserLib();
}

TLibRuntime& LibRuntime() {
  if (!gCurrent) throw std::logic_error("no device library runtime is alive");
  return *gCurrent;
}

TDPTypeManager& DPTManager() { return LibRuntime().FDPTManager; }
TPermissionManager& PermissionManager() { return LibRuntime().FPermissionManager; }
TPCViewTypeManager& PCViewTypeManager() { return LibRuntime().FPCViewTypeManager; }
TViewManager& ViewLib() { return *LibRuntime().FViewLib; }
