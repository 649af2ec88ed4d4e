/*
 * Drives the main window's menu and project lifecycle without widgets. Each command checks whether
 * a project frame is open and asks the view for file names or dialogs. It builds a frame through
 * MakeFrame and usually stores it in FWorkFrame only after loading or creation returns, then calls
 * UpdateMenu. UpdateMenu recomputes TMenuStates from FWorkFrame, FViewType and FLogEnabled and
 * resets the caption, so it follows every change to them. Pending edits are committed before save,
 * close or a view switch, and a refused commit ends the command.
 */
#include "shell/MainWindowLogic.h"

#include <exception>
#include <filesystem>

#include "i18n/Lang.h"
#include "i18n/Language.h"
#include "i18n/Messages.h"
#include "model/Errors.h"
#include "shell/FormatSettings.h"
#include "shell/RecentFiles.h"
#include "shell/Settings.h"

namespace fs = std::filesystem;

// EnableLog maps to the empty key; MainMenuCaption returns its literal caption before LangStr is
// reached.
const char* MainMenuCaptionKey(TMainMenuItem item) {
  switch (item) {
    case TMainMenuItem::File: return "App_Menu_File";
    case TMainMenuItem::New: return "App_Menu_File_New";
    case TMainMenuItem::Open: return "App_Menu_File_Open";
    case TMainMenuItem::Close: return "App_Menu_File_Close";
    case TMainMenuItem::Save: return "App_Menu_File_Save";
    case TMainMenuItem::SaveAs: return "App_Menu_File_SaveAs";
    case TMainMenuItem::Exit: return "App_Menu_File_Exit";
    case TMainMenuItem::View: return "APP_Menu_View";
    case TMainMenuItem::ByIP: return "DM_MM_View_ByIP";
    case TMainMenuItem::ByBuilding: return "DM_MM_View_ByBuilding";
    case TMainMenuItem::Option: return "App_Menu_Option";
    case TMainMenuItem::DeviceLibrary: return "DM_MM_Option_DevLib";
    case TMainMenuItem::Language: return "APP_Menu_Language";
    case TMainMenuItem::Help: return "APP_Menu_Help";
    case TMainMenuItem::About: return "APP_Menu_About";
    case TMainMenuItem::EnableLog: return "";
  }
  return "";
}

std::string MainMenuCaption(TMainMenuItem item) {
  if (item == TMainMenuItem::EnableLog) return "Enable Log";
  return LangStr(MainMenuCaptionKey(item));
}

TMainWindowLogic::TMainWindowLogic(IMainWindowView& view, TAppPaths paths, TMainWindowHooks hooks)
    : FView(view), FPaths(std::move(paths)), FHooks(std::move(hooks)) {}

TMainWindowLogic::~TMainWindowLogic() = default;

// FLanguageVisible is filled before ApplyLanguage, which reads it through LanguageMenuItems. The
// log is started before UpdateMenu, so the menu shows it checked. LoadLib runs last, so its
// exception leaves Create only after the window is captioned and its menu set.
void TMainWindowLogic::Create() {
  // Items without a language file are hidden once, here; a file deleted later
  // leaves its item in place.
  FLanguageVisible.clear();
  for (const auto& code : LanguageMenuCodes()) {
    std::error_code ec;
    // The error_code overload makes a path that cannot be checked count as missing instead of
    // throwing.
    FLanguageVisible.push_back(fs::is_regular_file(LanguageFileName(FPaths.LangFileName, code), ec));
  }
  FView.SetCaption(WindowCaption());
  FView.ApplyLanguage(LanguageMenuItems());
  CmdEnableLog(true);
  UpdateMenu();
  if (FHooks.LoadLib) FHooks.LoadLib(FPaths.LibPath);
}

// Each code is mapped to its index in LanguageList(). The caption is the name read from the
// language file when that is nonempty, else the list's DisplayName. Before Create,
// FLanguageVisible is empty, so every item reads as hidden.
std::vector<TLanguageMenuItem> TMainWindowLogic::LanguageMenuItems() const {
  std::vector<TLanguageMenuItem> items;
  const auto& codes = LanguageMenuCodes();
  for (size_t k = 0; k < codes.size(); ++k) {
    int i = LanguageIndexOf(codes[k]);
    bool visible = k < FLanguageVisible.size() && FLanguageVisible[k];
    std::string own = OwnLanguageName(FPaths.LangFileName, LanguageList()[i]);
    items.push_back({codes[k], own.empty() ? LanguageList()[i].DisplayName : own, visible, i == CurrLanguageIndex()});
  }
  return items;
}

// New, Open and DeviceLibrary are only enabled with no project open. GetModifyed is only evaluated
// when a frame exists, because of the short-circuit.
TMenuStates TMainWindowLogic::MenuStates() const {
  TMenuStates s;
  bool open = FWorkFrame != nullptr;
  s.New = s.Open = !open;
  s.Close = open;
  s.Exit = true;
  s.Save = open && FWorkFrame->GetModifyed();
  s.SaveAs = open;
  s.DeviceLibrary = !open;
  s.ByIP = s.ByBuilding = open;
  s.ViewType = FViewType;
  s.LogEnabled = FLogEnabled;
  return s;
}

void TMainWindowLogic::UpdateMenu() {
  FView.ApplyMenuStates(MenuStates());
  FView.SetCaption(WindowCaption());
}

std::string TMainWindowLogic::WindowCaption() const {
  std::string caption = LangStr("App_MainCaption");
  if (!FWorkFrame) return caption;
  // Only the file name is appended: "C:/p/North.pf" adds " - North.pf".
  caption += " - " + fs::path(FWorkFrame->FileName()).filename().string();
  if (FWorkFrame->GetModifyed()) caption += " *";
  return caption;
}

// Every project change inside the frame refreshes the menu and caption. The frame gets the current
// view type before anything is loaded into it.
std::unique_ptr<TBaseProjectFrame> TMainWindowLogic::MakeFrame() {
  auto frame = FView.CreateProjectFrame();
  frame->OnProjectChange = [this](TBaseProjectFrame&) { UpdateMenu(); };
  frame->SetViewType(FViewType);
  return frame;
}

void TMainWindowLogic::FreeFrame() { FWorkFrame.reset(); }

void TMainWindowLogic::CmdNew() {
  if (FWorkFrame) return;
  // The file name is asked before the project dialog; cancelling either one leaves no frame and no
  // change.
  auto fileName = FView.AskSaveFileName(DialogFolder(TDialogPurpose::Save), "");
  if (!fileName) return;
  auto project = FView.RunNewProjectDialog();
  if (!project) return;
  auto frame = MakeFrame();
  try {
    frame->NewProject(*fileName, std::move(project));
  } catch (...) {
    // The dialog's project is kept open (modified) rather than lost.
    if (frame->Project()) {
      FWorkFrame = std::move(frame);
      FView.ShowProjectFrame(*FWorkFrame);
    }
    UpdateMenu();
    // The error still reaches the caller, after the menu reflects whichever frame was kept.
    throw;
  }
  FWorkFrame = std::move(frame);
  FView.ShowProjectFrame(*FWorkFrame);
  RememberProject(*fileName);
  UpdateMenu();
}

void TMainWindowLogic::CmdOpen() {
  // Ignored while a project is open, so OpenFile's CmdClose then finds no frame and only refreshes
  // the menu.
  if (FWorkFrame) return;
  auto fileName = FView.AskOpenFileName(DialogFolder(TDialogPurpose::Open));
  if (fileName) OpenFile(*fileName);
}

void TMainWindowLogic::CmdOpenRecent(const std::string& fileName) {
  if (!FWorkFrame) OpenFile(fileName);
}

void TMainWindowLogic::OpenFile(const std::string& fileName) {
  if (!CmdClose()) return;
  auto frame = MakeFrame();
  try {
    frame->LoadProject(fileName);
  } catch (const EFileError& e) {
    UpdateMenu();  // the frame goes; the file is left as it is
    // What the user can do first, the reader's reason after it.
    std::string text = LangStr("DM_ERR_OpenProjectFailed");
    // Only the first "%s" is replaced: with "Cannot open %s" and the reason "bad header", the text
    // is "Cannot open bad header". A text without "%s" is shown without the reason.
    if (size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, e.what());
    ErrorMsg(text);
  } catch (...) {
    UpdateMenu();
    throw;
  }
  FWorkFrame = std::move(frame);
  FView.ShowProjectFrame(*FWorkFrame);
  RememberProject(fileName);
  UpdateMenu();
}

std::string TMainWindowLogic::DialogFolder(TDialogPurpose purpose) const {
  return DialogStartFolder(FPaths.IniSettingFileName, FPaths.ProjectDir(), purpose, SystemFolderProbe());
}

std::vector<std::string> TMainWindowLogic::RecentProjects() const {
  return LoadRecentProjects(FPaths.IniSettingFileName);
}

void TMainWindowLogic::RememberProject(const std::string& fileName) {
  try {
    // The path is stored absolute with forward slashes. A filesystem_error from fs::absolute is
    // also caught below, since it derives from std::exception.
    AddRecentProject(FPaths.IniSettingFileName, fs::absolute(fileName).generic_string());
  } catch (const std::exception&) {
    // A read-only settings file only costs the list; the project is open.
  }
}

bool TMainWindowLogic::CmdClose() {
  if (!FWorkFrame) {
    UpdateMenu();
    return true;
  }
  // Edits not yet committed are validated first; a refusal keeps the project open and returns
  // false.
  if (!FWorkFrame->CommitPendingEdits()) return false;
  if (FWorkFrame->GetModifyed()) {
    switch (GetYNC(LangStr("DM_TIP_QueryProjectSave"))) {
      case TYNCAnswer::Yes:
        FWorkFrame->SaveProject();  // a failed save keeps the project open
        break;
      // No discards the changes: the frame is freed unsaved.
      case TYNCAnswer::No:
        break;
      case TYNCAnswer::Cancel:
        return false;
    }
  }
  FreeFrame();
  UpdateMenu();
  return true;
}

void TMainWindowLogic::CmdSave() {
  if (!FWorkFrame) return;
  if (!FWorkFrame->CommitPendingEdits()) return;
  FWorkFrame->SaveProject();
  UpdateMenu();
}

void TMainWindowLogic::CmdSaveAs() {
  if (!FWorkFrame) return;
  if (!FWorkFrame->CommitPendingEdits()) return;
  fs::path current(FWorkFrame->FileName());
  // A project opened from a folder the user cannot write (the shipped demo)
  // is saved elsewhere.
  std::string dir = current.parent_path().generic_string();
  if (!SystemFolderProbe().IsWritable(dir)) dir = DialogFolder(TDialogPurpose::Save);
  // The current file name is proposed. On cancel nothing is saved or remembered, but the menu is
  // still refreshed.
  auto fileName = FView.AskSaveFileName(dir, current.filename().string());
  if (fileName) {
    // The recent list is updated only after SaveAs returns; a throwing SaveAs skips it and
    // UpdateMenu.
    FWorkFrame->SaveAs(*fileName);
    RememberProject(*fileName);
  }
  UpdateMenu();
}

void TMainWindowLogic::CmdViewType(TProjectViewType type) {
  // Choosing the type already shown skips the commit. With no frame, only FViewType changes, and
  // the next MakeFrame uses it.
  if (FWorkFrame && type != FViewType && !FWorkFrame->CommitPendingEdits()) {
    UpdateMenu();  // the radio item goes back to the view still shown
    return;
  }
  FViewType = type;
  if (FWorkFrame) FWorkFrame->SetViewType(type);
  UpdateMenu();
}

void TMainWindowLogic::CmdSwitchLanguage(const std::string& code) {
  // An unknown code changes nothing.
  int i = LanguageIndexOf(code);
  if (i < 0) return;
  SetCurrLanguageIndex(i);
  LoadCurrentLanguage(FPaths.LangFileName);  // a missing file keeps the texts
  FView.SetCaption(WindowCaption());
  FView.ApplyLanguage(LanguageMenuItems());
  // A settings file that cannot be written is reported after the switch is
  // complete, so the window and the formats never disagree.
  std::exception_ptr writeError;
  try {
    SaveLanguageSetting(FPaths.IniSettingFileName, CurrLanguage());
  } catch (...) {
    writeError = std::current_exception();
  }
  // These run even when saving the setting failed, so the system formats and the open frame follow
  // the new language before the error is rethrown.
  InitSystemSetting();
  if (FWorkFrame) FWorkFrame->ApplyLanguage();
  if (writeError) std::rethrow_exception(writeError);
}

void TMainWindowLogic::CmdEnableLog(bool on) {
  if (on) {
    if (FHooks.StartLog) FHooks.StartLog(FPaths.LogFileName());
  } else if (FHooks.StopLog) {
    FHooks.StopLog();
  }
  // The flag is set even when the hook is absent, so the menu still shows the log as on.
  FLogEnabled = on;
}

bool TMainWindowLogic::CloseQuery() {
  bool closed = false;
  // closed starts false and is set only when CmdClose returns, so a command that does not finish
  // keeps the window open.
  RunUserCommand([&] { closed = CmdClose(); });
  if (!closed) return false;
  // The log is stopped only once the close is accepted.
  if (FLogEnabled) CmdEnableLog(false);
  return true;
}
