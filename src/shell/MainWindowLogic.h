#pragma once
// The main window without widgets: menu states, the project lifecycle (New,
// Open, Close, Save, Save As), the close query, view type, language switching
// and the log toggle. The desktop program implements IMainWindowView to draw
// it and forwards each menu command here (inside RunUserCommand).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/AppPath.h"
#include "shell/DialogFolder.h"
#include "shell/ProjectFrame.h"

// Items of the main menu and toolbar.
enum class TMainMenuItem {
  File, New, Open, Close, Save, SaveAs, Exit,
  View, ByIP, ByBuilding,
  Option, DeviceLibrary,
  Language,
  Help, About, EnableLog,
};

// The language string of an item's caption; empty for "Enable Log", which is
// not translated (its caption is the text itself).
const char* MainMenuCaptionKey(TMainMenuItem item);
std::string MainMenuCaption(TMainMenuItem item);

struct TMenuStates {
  bool New = true, Open = true, Close = false, Exit = true, Save = false, SaveAs = false;
  bool DeviceLibrary = true, ByIP = false, ByBuilding = false;
  TProjectViewType ViewType = TProjectViewType::pvtIP;  // the checked radio item
  bool LogEnabled = true;
  bool operator==(const TMenuStates&) const = default;
};

struct TLanguageMenuItem {
  std::string Code;
  std::string Caption;  // the language's display name
  bool Visible;         // its language file existed when the window was created
  bool Checked;         // the current language
};

// What the logic needs from the window.
class IMainWindowView {
public:
  virtual ~IMainWindowView() = default;
  // File dialogs (filter "Project File|*.pf|All File|*.*", extension ".pf");
  // none when cancelled. The open dialog accepts only existing files.
  virtual std::optional<std::string> AskSaveFileName(const std::string& dir, const std::string& fileName) = 0;
  virtual std::optional<std::string> AskOpenFileName(const std::string& dir) = 0;
  // The new-project dialog; none unless it ends with OK.
  virtual std::unique_ptr<TProject> RunNewProjectDialog() = 0;
  // A project view frame filling the client area (not shown yet).
  virtual std::unique_ptr<TBaseProjectFrame> CreateProjectFrame() = 0;
  virtual void ShowProjectFrame(TBaseProjectFrame& frame) = 0;
  virtual void ApplyMenuStates(const TMenuStates& states) = 0;
  // Captions from the language strings, the language items' captions,
  // visibility and check marks.
  virtual void ApplyLanguage(const std::vector<TLanguageMenuItem>& languages) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void ShowDeviceLibrary() = 0;
  // Closes the window; the window then asks CloseQuery.
  virtual void CloseWindow() = 0;
};

// What other layers provide.
struct TMainWindowHooks {
  std::function<void(const std::string& libPath)> LoadLib;  // throws when a catalog is bad
  std::function<void(const std::string& logFile)> StartLog;
  std::function<void()> StopLog;
};

class TMainWindowLogic {
public:
  TMainWindowLogic(IMainWindowView& view, TAppPaths paths, TMainWindowHooks hooks = {});
  ~TMainWindowLogic();

  // Window creation: captions, language items, log start, menu states,
  // device library. A library error propagates: the program ends.
  void Create();

  void CmdNew();
  void CmdOpen();
  // Opens an entry of the recent projects list.
  void CmdOpenRecent(const std::string& fileName);
  // The last projects opened or saved, most recent first.
  std::vector<std::string> RecentProjects() const;
  // False when the user cancelled (nothing closed).
  bool CmdClose();
  void CmdSave();
  void CmdSaveAs();
  void CmdExit() { FView.CloseWindow(); }
  void CmdViewType(TProjectViewType type);
  void CmdDeviceLibrary() { FView.ShowDeviceLibrary(); }
  void CmdSwitchLanguage(const std::string& code);
  void CmdEnableLog(bool on);
  void FileMenuOpening() { UpdateMenu(); }

  // The window is closing: true lets it close (the log is then stopped).
  bool CloseQuery();

  void UpdateMenu();
  TMenuStates MenuStates() const;
  // "KV-Dazoviz - North.pf *": the open project's file, "*" while modified.
  std::string WindowCaption() const;
  std::vector<TLanguageMenuItem> LanguageMenuItems() const;
  TBaseProjectFrame* WorkFrame() const { return FWorkFrame.get(); }
  TProjectViewType ViewType() const { return FViewType; }
  bool LogEnabled() const { return FLogEnabled; }

private:
  std::unique_ptr<TBaseProjectFrame> MakeFrame();
  void FreeFrame();
  void OpenFile(const std::string& fileName);
  // Where the file dialogs start (DialogStartFolder).
  std::string DialogFolder(TDialogPurpose purpose) const;
  void RememberProject(const std::string& fileName);

  IMainWindowView& FView;
  TAppPaths FPaths;
  TMainWindowHooks FHooks;
  std::unique_ptr<TBaseProjectFrame> FWorkFrame;
  TProjectViewType FViewType = TProjectViewType::pvtIP;
  bool FLogEnabled = false;
  std::vector<bool> FLanguageVisible;  // fixed at creation, in menu order
};
