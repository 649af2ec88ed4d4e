/*
 * Maps a Utility button's key to the window it opens and shows that window modally through a
 * replaceable hook. Table windows are held by a unique_ptr and destroyed as soon as the modal run
 * returns. The firmware window belongs to the top-level window instead: it is deleted only once no
 * upgrade runs, and otherwise stays hidden so the next opening finds it again.
 */
#include "ui/download/DownloadWindows.h"

#include <memory>

#include "ui/download/BaseResDownloadForm.h"
#include "ui/download/FirmwareDownloadForm.h"

namespace {

// The hook is a function-local static, so it exists on first use; while it is empty, windows go
// through the real modal loop.
std::function<void(QDialog&)>& ExecHook() {
  static std::function<void(QDialog&)> hook;
  return hook;
}

// Tests set the hook so that showing a window never blocks in exec(); passing nullptr to
// SetDownloadWindowExec empties it and restores exec().
void Exec(QDialog& d) {
  if (ExecHook())
    ExecHook()(d);
  else
    d.exec();
}

// An unknown key gives nullptr, which OpenDownloadWindow turns into false without showing
// anything.
std::unique_ptr<TBaseResDownloadForm> MakeTableForm(const std::string& key, QWidget* owner) {
  if (key == "DM_Btn_DownloadGT") return std::make_unique<TGTDownloadForm>(owner);
  if (key == "DM_Btn_DownloadRT") return std::make_unique<TRTDownloadForm>(owner);
  if (key == "DM_Btn_DownloadDSNL") return std::make_unique<TDSNLDownloadForm>(owner);
  if (key == "DM_Btn_DownloadIMNL") return std::make_unique<TIMNLDownloadForm>(owner);
  if (key == "DM_Btn_DownloadVideoRes") return std::make_unique<TVResDownloadForm>(owner);
  if (key == "DM_Btn_DownloadIMMapGU") return std::make_unique<TIMMapGLDownloadForm>(owner);
  if (key == "DM_Btn_DownloadAllRes") return std::make_unique<TAllResDownloadForm>(owner);
  return nullptr;
}

}  // namespace

void SetDownloadWindowExec(std::function<void(QDialog&)> exec) { ExecHook() = std::move(exec); }

// A missing project is refused before any window is made, and the firmware key is handled before
// the table keys.
bool OpenDownloadWindow(const std::string& buttonKey, QWidget* owner, TProject* project) {
  if (!project) return false;
  if (buttonKey == "DM_Btn_UpgradeFirmware") {
    TFirmwareDownloadForm* form = TFirmwareDownloadForm::Open(owner, project);
    Exec(*form);
    // A window whose upgrades still run stays, hidden, for the next opening.
    if (!form->List().AnyInProgress()) form->deleteLater();
    return true;
  }
  // The table window is destroyed when this function returns, after Exec, so nothing of it
  // outlives the modal run.
  std::unique_ptr<TBaseResDownloadForm> form = MakeTableForm(buttonKey, owner);
  if (!form) return false;
  form->SetProject(project);
  Exec(*form);
  return true;
}
