#pragma once
// The main window "Device Management": menus, toolbar, status bar and the
// project view frame, drawn over TMainWindowLogic.
#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "shell/MainWindowLogic.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QStackedWidget;
class TProjectViewFrame;

class TDM_MainForm : public QMainWindow, public IMainWindowView {
  Q_OBJECT
public:
  explicit TDM_MainForm(TAppPaths paths, TMainWindowHooks hooks = {}, QWidget* parent = nullptr);
  ~TDM_MainForm() override;

  // Captions, language items, log, menu states and the device library; a
  // library error propagates.
  void Create() { FLogic.Create(); }
  // Opens a project file as File > Open would, without the dialog.
  void OpenProjectFile(const std::string& fileName);

  TMainWindowLogic& Logic() { return FLogic; }
  TProjectViewFrame* ProjectFrame() const;
  QAction* Action(TMainMenuItem item) const;
  QAction* LanguageAction(const std::string& code) const;
  QMenu* Menu(TMainMenuItem item) const;

  // Dialogs, replaceable by tests; the real dialogs when unset.
  struct TDialogs {
    std::function<std::optional<std::string>(const std::string& dir, const std::string& name)> Save;
    std::function<std::optional<std::string>(const std::string& dir)> Open;
    std::function<std::unique_ptr<TProject>()> NewProject;
    std::function<void()> DeviceLibrary;
    std::function<void(const std::string& text)> About;
  } Dialogs;

  // The selected node's kind, IP and last known state, as the status bar shows it.
  QString NodeStatus() const;
  // The entries File shows for the recent projects (rebuilt as File opens).
  QList<QAction*> RecentActions() const { return FRecentActions; }

  // IMainWindowView
  std::optional<std::string> AskSaveFileName(const std::string& dir, const std::string& fileName) override;
  std::optional<std::string> AskOpenFileName(const std::string& dir) override;
  std::unique_ptr<TProject> RunNewProjectDialog() override;
  std::unique_ptr<TBaseProjectFrame> CreateProjectFrame() override;
  void ShowProjectFrame(TBaseProjectFrame& frame) override;
  void ApplyMenuStates(const TMenuStates& states) override;
  void ApplyLanguage(const std::vector<TLanguageMenuItem>& languages) override;
  void SetCaption(const std::string& caption) override;
  void ShowDeviceLibrary() override;
  void CloseWindow() override { close(); }

protected:
  void closeEvent(QCloseEvent* ev) override;

private:
  QAction* AddAction(QMenu* menu, TMainMenuItem item, std::function<void()> command);
  void UpdateNodeStatus();
  void FillRecentProjects();
  void ShowAbout();
  void Command(const std::function<void()>& command);

  TMainWindowLogic FLogic;
  QStackedWidget* FClient;
  std::map<TMainMenuItem, QAction*> FActions;
  std::map<TMainMenuItem, QMenu*> FMenus;
  std::map<std::string, QAction*> FLanguageActions;
  QActionGroup* FLanguageGroup;
  std::optional<std::string> FPresetOpen;
  QLabel* FNodeStatus;
  QAction* FRecentSeparator;
  QList<QAction*> FRecentActions;
};
