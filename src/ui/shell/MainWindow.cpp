/*
 * Builds the main window's menus, toolbar and status bar, and routes each menu command through
 * RunUserCommand into TMainWindowLogic. The logic in turn calls back through the IMainWindowView
 * overrides here to ask for file names, run dialogs, set menu states and captions, and place the
 * project frame. Each dialog first defers to a hook in Dialogs when one is set. Actions are
 * created once and kept by TMainMenuItem, with empty text; ApplyLanguage fills in their captions
 * later.
 */
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeView>
#include <QVBoxLayout>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <filesystem>

#include "i18n/Messages.h"
#include "i18n/Notice.h"
#include "shell/ProjectTreeStatus.h"
#include "shell/RunProgress.h"
#include "shell/Version.h"
#include "ui/device/DeviceLibraryForm.h"
#include "ui/download/FirmwareDownloadForm.h"
#include "ui/project/ProjectPropertyForm.h"
#include "ui/project/ProjectTreeModel.h"
#include "ui/project/ProjectViewFrame.h"
#include "ui/widgets/QtText.h"
#include "ui/widgets/WindowKeys.h"

namespace {
// Shared by the open and save dialogs; the first entry restricts the list to .pf files.
const char* const kProjectFilter = "Project File (*.pf);;All File (*)";
}

TDM_MainForm::TDM_MainForm(TAppPaths paths, TMainWindowHooks hooks, QWidget* parent)
    : QMainWindow(parent),
      FLogic(*this, std::move(paths), std::move(hooks)),
      FClient(new QStackedWidget(this)),
      FLanguageGroup(new QActionGroup(this)),
      FNodeStatus(new QLabel(this)),
      FRecentSeparator(nullptr) {
  setObjectName("DM_MainForm");
  setCentralWidget(FClient);
  // The stack's first page is a disabled blank label, shown while no project frame has been added.
  auto* empty = new QLabel(FClient);
  empty->setAlignment(Qt::AlignCenter);
  empty->setEnabled(false);
  FClient->addWidget(empty);

  QStyle* st = style();
  // Menus are created untitled and recorded by item, so ApplyLanguage can later give them their
  // captions.
  auto menu = [&](TMainMenuItem item) {
    QMenu* m = menuBar()->addMenu(QString());
    FMenus[item] = m;
    return m;
  };
  QMenu* file = menu(TMainMenuItem::File);
  AddAction(file, TMainMenuItem::New, [this] { FLogic.CmdNew(); })->setShortcut(QKeySequence::New);
  AddAction(file, TMainMenuItem::Open, [this] { FLogic.CmdOpen(); })->setShortcut(QKeySequence::Open);
  AddAction(file, TMainMenuItem::Close, [this] { FLogic.CmdClose(); })->setShortcut(QKeySequence::Close);
  AddAction(file, TMainMenuItem::Save, [this] { FLogic.CmdSave(); })->setShortcut(QKeySequence::Save);
  AddAction(file, TMainMenuItem::SaveAs, [this] { FLogic.CmdSaveAs(); })->setShortcut(QKeySequence::SaveAs);
  file->addSeparator();
  // Recent projects are inserted before this second separator, so they sit between the save items
  // and Exit.
  FRecentSeparator = file->addSeparator();
  AddAction(file, TMainMenuItem::Exit, [this] { FLogic.CmdExit(); })->setShortcut(QKeySequence::Quit);
  // The logic is told first, then the recent list is rebuilt, so the list reflects the state at
  // the moment File opens.
  connect(file, &QMenu::aboutToShow, this, [this] {
    FLogic.FileMenuOpening();
    FillRecentProjects();
  });

  QMenu* view = menu(TMainMenuItem::View);
  // A QActionGroup is exclusive by default, so the two view actions behave as radio items.
  auto* viewGroup = new QActionGroup(this);
  for (auto [item, type] : {std::pair{TMainMenuItem::ByIP, TProjectViewType::pvtIP},
                            std::pair{TMainMenuItem::ByBuilding, TProjectViewType::pvtBuilding}}) {
    QAction* a = AddAction(view, item, [this, type] { FLogic.CmdViewType(type); });
    a->setCheckable(true);
    viewGroup->addAction(a);
  }
  FActions[TMainMenuItem::ByIP]->setChecked(true);

  QMenu* option = menu(TMainMenuItem::Option);
  AddAction(option, TMainMenuItem::DeviceLibrary, [this] { FLogic.CmdDeviceLibrary(); });
  // A disabled item says why on hover, where its status tip would not show.
  connect(option, &QMenu::hovered, this, [this](QAction* a) {
    if (!a->isEnabled() && !a->toolTip().isEmpty()) statusBar()->showMessage(a->toolTip(), 5000);
  });

  menu(TMainMenuItem::Language);
  FLanguageGroup->setExclusive(true);

  QMenu* help = menu(TMainMenuItem::Help);
  AddAction(help, TMainMenuItem::About, [this] { ShowAbout(); });
  // No command is passed here, so triggered stays unconnected and toggled drives the log instead.
  // Toggled fires on programmatic changes as well, which is why ApplyMenuStates blocks its
  // signals. The initial check comes before the connect, so it runs no command.
  QAction* log = AddAction(help, TMainMenuItem::EnableLog, nullptr);
  log->setCheckable(true);
  log->setChecked(true);
  connect(log, &QAction::toggled, this, [this](bool on) { Command([this, on] { FLogic.CmdEnableLog(on); }); });

  // Icons are set after every AddAction call, since FActions only has these entries from that
  // point on.
  FActions[TMainMenuItem::New]->setIcon(st->standardIcon(QStyle::SP_FileIcon));
  FActions[TMainMenuItem::Open]->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
  FActions[TMainMenuItem::Save]->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
  FActions[TMainMenuItem::ByIP]->setIcon(st->standardIcon(QStyle::SP_DriveNetIcon));
  FActions[TMainMenuItem::ByBuilding]->setIcon(st->standardIcon(QStyle::SP_DirIcon));
  FActions[TMainMenuItem::DeviceLibrary]->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
  FActions[TMainMenuItem::Exit]->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));

  QToolBar* bar = addToolBar("Main");
  bar->setObjectName("MainToolBar");
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  bar->addAction(FActions[TMainMenuItem::New]);
  bar->addAction(FActions[TMainMenuItem::Open]);
  bar->addAction(FActions[TMainMenuItem::Save]);
  bar->addSeparator();
  bar->addAction(FActions[TMainMenuItem::ByIP]);
  bar->addAction(FActions[TMainMenuItem::ByBuilding]);
  bar->addSeparator();
  bar->addAction(FActions[TMainMenuItem::DeviceLibrary]);
  FNodeStatus->setObjectName("NodeStatus");
  auto* runs = new QLabel(this);  // the long runs of every window, beside the node
  runs->setObjectName("RunProgress");
  statusBar()->addPermanentWidget(runs);
  statusBar()->addPermanentWidget(FNodeStatus);
  // Both sinks capture this window or its label, and the destructor clears them so nothing calls
  // into a destroyed window.
  SetRunProgressSink([runs](const std::string& line) { runs->setText(Q(line)); });
  SetStatusNoticeSink([this](const std::string& text) { statusBar()->showMessage(Q(text), 10000); });
  new TWindowKeyboard(this);  // Alt letters for the buttons of every window
  resize(1180, 760);
}

TDM_MainForm::~TDM_MainForm() {
  SetStatusNoticeSink(nullptr);
  SetRunProgressSink(nullptr);
}

QString TDM_MainForm::NodeStatus() const { return FNodeStatus->text(); }

void TDM_MainForm::UpdateNodeStatus() {
  TProjectViewFrame* frame = ProjectFrame();
  // The view's current node: the tree takes it over right after this signal.
  TTreeNode* node = frame ? frame->TreeModel()->NodeOf(frame->TreeView()->currentIndex()) : nullptr;
  FNodeStatus->setText(Q(TreeNodeStatus(node)));
}

void TDM_MainForm::FillRecentProjects() {
  QMenu* file = FMenus[TMainMenuItem::File];
  // deleteLater rather than delete, because this runs inside the menu's aboutToShow signal.
  for (QAction* a : FRecentActions) {
    file->removeAction(a);
    a->deleteLater();
  }
  FRecentActions.clear();
  const bool open = FLogic.WorkFrame() != nullptr;
  int n = 0;
  for (const std::string& f : FLogic.RecentProjects()) {
    QString name = Q(std::filesystem::path(f).filename().string());
    // Entries are numbered as accelerators, and any '&' in the file name is doubled so it shows
    // literally. For example, "a&b.pf" as the first entry becomes "&1 a&&b.pf".
    auto* a = new QAction(QString("&%1 %2").arg(++n).arg(name.replace('&', "&&")), file);
    a->setToolTip(Q(f));
    a->setStatusTip(Q(f));
    a->setEnabled(!open);  // as Open: close the project first
    // The full path is captured by value, so each entry opens its own file even after the list is
    // rebuilt.
    connect(a, &QAction::triggered, this, [this, f] { Command([this, f] { FLogic.CmdOpenRecent(f); }); });
    file->insertAction(FRecentSeparator, a);
    FRecentActions.push_back(a);
  }
  // The separator is hidden when there are no entries, so two separators never sit side by side.
  FRecentSeparator->setVisible(!FRecentActions.isEmpty());
}

void TDM_MainForm::ShowAbout() {
  const std::string text = AboutText();
  // A test hook takes the text and replaces the dialog entirely.
  if (Dialogs.About) return Dialogs.About(text);
  QDialog dlg(this);
  dlg.setWindowTitle(Q(MainMenuCaption(TMainMenuItem::About)).remove('&'));
  auto* lay = new QVBoxLayout(&dlg);
  auto* view = new QPlainTextEdit(Q(text), &dlg);
  view->setReadOnly(true);
  view->setMinimumSize(560, 280);
  lay->addWidget(view);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dlg);
  connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  lay->addWidget(buttons);
  dlg.exec();
}

void TDM_MainForm::Command(const std::function<void()>& command) { RunUserCommand(command); }

QAction* TDM_MainForm::AddAction(QMenu* menu, TMainMenuItem item, std::function<void()> command) {
  QAction* a = menu->addAction(QString());
  FActions[item] = a;
  if (command)
    connect(a, &QAction::triggered, this, [this, command = std::move(command)] { Command(command); });
  return a;
}

// find rather than operator[], so an unknown item returns null without adding an entry.
QAction* TDM_MainForm::Action(TMainMenuItem item) const {
  auto it = FActions.find(item);
  return it == FActions.end() ? nullptr : it->second;
}

QMenu* TDM_MainForm::Menu(TMainMenuItem item) const {
  auto it = FMenus.find(item);
  return it == FMenus.end() ? nullptr : it->second;
}

QAction* TDM_MainForm::LanguageAction(const std::string& code) const {
  auto it = FLanguageActions.find(code);
  return it == FLanguageActions.end() ? nullptr : it->second;
}

TProjectViewFrame* TDM_MainForm::ProjectFrame() const {
  return dynamic_cast<TProjectViewFrame*>(FLogic.WorkFrame());
}

// The preset path makes AskOpenFileName return it in place of the dialog. It is cleared afterwards
// so later Open commands ask again.
void TDM_MainForm::OpenProjectFile(const std::string& fileName) {
  FPresetOpen = fileName;
  Command([this] { FLogic.CmdOpen(); });
  FPresetOpen.reset();
}

std::optional<std::string> TDM_MainForm::AskSaveFileName(const std::string& dir, const std::string& fileName) {
  if (Dialogs.Save) return Dialogs.Save(dir, fileName);
  std::error_code ec;
  // Creation errors are ignored through ec; the dialog still opens at whatever path exists.
  std::filesystem::create_directories(dir, ec);  // the project folder may not exist yet
  QString start = Q(dir);
  if (!fileName.empty()) start += "/" + Q(fileName);
  QFileDialog dlg(this, QString(), start, kProjectFilter);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without an extension gets .pf appended.
  dlg.setDefaultSuffix("pf");
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  return PathS(dlg.selectedFiles().first());
}

std::optional<std::string> TDM_MainForm::AskOpenFileName(const std::string& dir) {
  // The preset takes priority over both the test hook and the dialog.
  if (FPresetOpen) return FPresetOpen;
  if (Dialogs.Open) return Dialogs.Open(dir);
  QFileDialog dlg(this, QString(), Q(dir), kProjectFilter);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::ExistingFile);
  dlg.setDefaultSuffix("pf");
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  return PathS(dlg.selectedFiles().first());
}

std::unique_ptr<TProject> TDM_MainForm::RunNewProjectDialog() {
  if (Dialogs.NewProject) return Dialogs.NewProject();
  TProjectPropertyForm form(this);
  // Cancel yields nullptr, which is how the logic learns that no project was created.
  if (form.exec() != QDialog::Accepted) return nullptr;
  return form.GetProjectData();
}

std::unique_ptr<TBaseProjectFrame> TDM_MainForm::CreateProjectFrame() {
  // The frame starts hidden and outside the stack; ShowProjectFrame adds it and shows it.
  auto frame = std::make_unique<TProjectViewFrame>(FClient);
  frame->hide();
  return frame;
}

void TDM_MainForm::ShowProjectFrame(TBaseProjectFrame& frame) {
  auto* w = dynamic_cast<TProjectViewFrame*>(&frame);
  // Frames of any other type are ignored.
  if (!w) return;
  FClient->addWidget(w);
  FClient->setCurrentWidget(w);
  w->show();
  // The tree's frame reports its selection first, so the status reads the new node.
  connect(w->TreeView()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateNodeStatus(); });
  UpdateNodeStatus();
}

void TDM_MainForm::ApplyMenuStates(const TMenuStates& s) {
  FActions[TMainMenuItem::New]->setEnabled(s.New);
  FActions[TMainMenuItem::Open]->setEnabled(s.Open);
  FActions[TMainMenuItem::Close]->setEnabled(s.Close);
  FActions[TMainMenuItem::Exit]->setEnabled(s.Exit);
  FActions[TMainMenuItem::Save]->setEnabled(s.Save);
  FActions[TMainMenuItem::SaveAs]->setEnabled(s.SaveAs);
  QAction* lib = FActions[TMainMenuItem::DeviceLibrary];
  lib->setEnabled(s.DeviceLibrary);
  // A disabled library action gets the reason as its tooltip, which the Option menu's hover
  // handler shows in the status bar. An enabled one gets its plain caption, with the '&' removed.
  const QString why = s.DeviceLibrary ? QString() : L("DM_TIP_DevLibCloseProject");
  lib->setToolTip(why.isEmpty() ? lib->text().remove('&') : why);
  lib->setStatusTip(why);
  FActions[TMainMenuItem::ByIP]->setEnabled(s.ByIP);
  FActions[TMainMenuItem::ByBuilding]->setEnabled(s.ByBuilding);
  // Checking one view action unchecks the other through the exclusive group.
  FActions[s.ViewType == TProjectViewType::pvtIP ? TMainMenuItem::ByIP : TMainMenuItem::ByBuilding]->setChecked(true);
  QAction* log = FActions[TMainMenuItem::EnableLog];
  // This keeps syncing the check mark from running CmdEnableLog through the toggled connection.
  QSignalBlocker quiet(log);
  log->setChecked(s.LogEnabled);
  UpdateNodeStatus();
}

void TDM_MainForm::ApplyLanguage(const std::vector<TLanguageMenuItem>& languages) {
  for (auto& [item, menu] : FMenus) menu->setTitle(Q(MainMenuCaption(item)));
  for (auto& [item, action] : FActions) action->setText(Q(MainMenuCaption(item)));
  QMenu* langMenu = FMenus[TMainMenuItem::Language];
  for (const auto& lang : languages) {
    // operator[] inserts a null entry for a new code. The action is then created only once per
    // code, and later calls just update its text, visibility and check.
    QAction*& a = FLanguageActions[lang.Code];
    if (!a) {
      a = langMenu->addAction(QString());
      a->setCheckable(true);
      FLanguageGroup->addAction(a);
      connect(a, &QAction::triggered, this,
              [this, code = lang.Code] {
                Command([this, code] { FLogic.CmdSwitchLanguage(code); });
                // Every open window's grids follow too, their choice lists and headers included.
                for (QWidget* w : QApplication::topLevelWidgets()) {
                  QEvent change(QEvent::LanguageChange);
                  QCoreApplication::sendEvent(w, &change);
                }
              });
    }
    a->setText(Q(lang.Caption));
    a->setVisible(lang.Visible);
    a->setChecked(lang.Checked);
  }
  UpdateNodeStatus();  // the node's kind and state words follow the language
}

void TDM_MainForm::SetCaption(const std::string& caption) {
  setWindowTitle(Q(caption));
  // The display name is cleared so Qt does not add it to window titles, and the caption becomes
  // the application name.
  QApplication::setApplicationDisplayName(QString());
  QApplication::setApplicationName(Q(caption));
}

void TDM_MainForm::ShowDeviceLibrary() {
  // A test hook replaces the modal library form.
  if (Dialogs.DeviceLibrary) return Dialogs.DeviceLibrary();
  TDeviceLiberayForm form(this);
  form.exec();
}

void TDM_MainForm::closeEvent(QCloseEvent* ev) {
  // Upgrades running in the hidden firmware window end with the program: ask first.
  if (!TFirmwareDownloadForm::QueryExit(this)) {
    ev->ignore();
    return;
  }
  // Both checks must pass; ignoring the event keeps the window open.
  if (FLogic.CloseQuery())
    ev->accept();
  else
    ev->ignore();
}
