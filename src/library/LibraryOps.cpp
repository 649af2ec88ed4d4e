#include "library/LibraryOps.h"

#include <filesystem>

#include "i18n/Lang.h"
#include "i18n/Messages.h"
#include "library/LibRuntime.h"
#include "library/ViewCheck.h"
#include "library/ViewManager.h"
#include "model/Utility.h"

TViewFile* ImportOneView(const std::string& fileName) {
  namespace fs = std::filesystem;
  const fs::path src(fileName);
  TDeviceView view;
  view.FLibPath = src.has_parent_path() ? src.parent_path().string() + "/" : std::string();
  if (!view.LoadFromFile(src.filename().string())) ErrorMsg(LangStr("DM_ERR_InvalidDeviceView"));
  // A reference the catalogs lack could not be resolved by any page: refuse
  // the view rather than put a definition into the library that cannot work.
  std::string problem = view.Define().CheckWritable();
  // Nor one whose editors could not show their defaults.
  if (problem.empty()) problem = CheckDefineUsable(view.Define());
  if (!problem.empty()) ErrorMsg(LangStr("DM_ERR_InvalidDeviceView") + "\n" + problem);

  TViewManager& lib = ViewLib();
  auto entry = std::make_unique<TViewFile>();
  entry->FViewID = GetGUIDStr();
  entry->FViewName = view.FViewName;
  entry->FVersion = view.Define().Version();
  entry->FDeviceType = view.Define().DeviceName();
  entry->FDeviceClass = view.Define().DeviceClass();
  entry->FFileName = entry->FViewID + ".dvf";

  view.FLibPath = lib.WritableLibPath();
  if (!lib.FUserLibPath.empty()) {
    std::error_code made;
    fs::create_directories(lib.FUserLibPath, made);  // the user's library on first import
  }
  view.SaveToFile(entry->FFileName);
  const std::string copy = view.FLibPath + entry->FFileName;
  TViewFile* added = lib.Add(std::move(entry));
  try {
    lib.SaveLib();
  } catch (...) {
    // The catalog file was not written: take the entry and its copy back out.
    const std::string id = added->FViewID;
    lib.DeleteByID(id);
    std::error_code ec;
    fs::remove(copy, ec);
    throw;
  }
  return added;
}

bool RemoveView(const std::string& viewID) {
  TViewManager& lib = ViewLib();
  const TViewFile* entry = lib.GetViewByID(viewID);
  if (!entry || !lib.IsRemovable(*entry)) return false;
  lib.DeleteByID(viewID);
  lib.SaveLib();
  return true;
}
