#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <filesystem>

#include "i18n/Messages.h"
#include "ui/device/DeviceLibraryForm.h"
#include "ui/download/FirmwareDownloadForm.h"
#include "ui/project/ProjectPropertyForm.h"
#include "ui/project/ProjectViewFrame.h"
#include "ui/widgets/QtText.h"

namespace {
const char* const kProjectFilter = "Project File (*.pf);;All File (*)";
}

TDM_MainForm::TDM_MainForm(TAppPaths paths, TMainWindowHooks hooks, QWidget* parent)
    : QMainWindow(parent),
      FLogic(*this, std::move(paths), std::move(hooks)),
      FClient(new QStackedWidget(this)),
      FLanguageGroup(new QActionGroup(this)) {
  setObjectName("DM_MainForm");
  setCentralWidget(FClient);
  auto* empty = new QLabel(FClient);
  empty->setAlignment(Qt::AlignCenter);
  empty->setEnabled(false);
  FClient->addWidget(empty);

  QStyle* st = style();
  auto menu = [&](TMainMenuItem item) {
    QMenu* m = menuBar()->addMenu(QString());
    FMenus[item] = m;
    return m;
  };
  QMenu* file = menu(TMainMenuItem::File);
  AddAction(file, TMainMenuItem::New, [this] { FLogic.CmdNew(); })->setShortcut(QKeySequence::New);
  AddAction(file, TMainMenuItem::Open, [this] { FLogic.CmdOpen(); })->setShortcut(QKeySequence::Open);
  AddAction(file, TMainMenuItem::Close, [this] { FLogic.CmdClose(); });
  AddAction(file, TMainMenuItem::Save, [this] { FLogic.CmdSave(); })->setShortcut(QKeySequence::Save);
  AddAction(file, TMainMenuItem::SaveAs, [this] { FLogic.CmdSaveAs(); });
  file->addSeparator();
  AddAction(file, TMainMenuItem::Exit, [this] { FLogic.CmdExit(); });
  connect(file, &QMenu::aboutToShow, this, [this] { FLogic.FileMenuOpening(); });

  QMenu* view = menu(TMainMenuItem::View);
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

  menu(TMainMenuItem::Language);
  FLanguageGroup->setExclusive(true);

  QMenu* help = menu(TMainMenuItem::Help);
  AddAction(help, TMainMenuItem::About, [] {});
  QAction* log = AddAction(help, TMainMenuItem::EnableLog, nullptr);
  log->setCheckable(true);
  log->setChecked(true);
  connect(log, &QAction::toggled, this, [this](bool on) { Command([this, on] { FLogic.CmdEnableLog(on); }); });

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
  statusBar();
  resize(1180, 760);
}

TDM_MainForm::~TDM_MainForm() = default;

void TDM_MainForm::Command(const std::function<void()>& command) { RunUserCommand(command); }

QAction* TDM_MainForm::AddAction(QMenu* menu, TMainMenuItem item, std::function<void()> command) {
  QAction* a = menu->addAction(QString());
  FActions[item] = a;
  if (command)
    connect(a, &QAction::triggered, this, [this, command = std::move(command)] { Command(command); });
  return a;
}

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

void TDM_MainForm::OpenProjectFile(const std::string& fileName) {
  FPresetOpen = fileName;
  Command([this] { FLogic.CmdOpen(); });
  FPresetOpen.reset();
}

std::optional<std::string> TDM_MainForm::AskSaveFileName(const std::string& dir, const std::string& fileName) {
  if (Dialogs.Save) return Dialogs.Save(dir, fileName);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);  // the project folder may not exist yet
  QString start = Q(dir);
  if (!fileName.empty()) start += "/" + Q(fileName);
  QFileDialog dlg(this, QString(), start, kProjectFilter);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setDefaultSuffix("pf");
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  return PathS(dlg.selectedFiles().first());
}

std::optional<std::string> TDM_MainForm::AskOpenFileName(const std::string& dir) {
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
  if (form.exec() != QDialog::Accepted) return nullptr;
  return form.GetProjectData();
}

std::unique_ptr<TBaseProjectFrame> TDM_MainForm::CreateProjectFrame() {
  auto frame = std::make_unique<TProjectViewFrame>(FClient);
  frame->hide();
  return frame;
}

void TDM_MainForm::ShowProjectFrame(TBaseProjectFrame& frame) {
  auto* w = dynamic_cast<TProjectViewFrame*>(&frame);
  if (!w) return;
  FClient->addWidget(w);
  FClient->setCurrentWidget(w);
  w->show();
}

void TDM_MainForm::ApplyMenuStates(const TMenuStates& s) {
  FActions[TMainMenuItem::New]->setEnabled(s.New);
  FActions[TMainMenuItem::Open]->setEnabled(s.Open);
  FActions[TMainMenuItem::Close]->setEnabled(s.Close);
  FActions[TMainMenuItem::Exit]->setEnabled(s.Exit);
  FActions[TMainMenuItem::Save]->setEnabled(s.Save);
  FActions[TMainMenuItem::SaveAs]->setEnabled(s.SaveAs);
  FActions[TMainMenuItem::DeviceLibrary]->setEnabled(s.DeviceLibrary);
  FActions[TMainMenuItem::ByIP]->setEnabled(s.ByIP);
  FActions[TMainMenuItem::ByBuilding]->setEnabled(s.ByBuilding);
  FActions[s.ViewType == TProjectViewType::pvtIP ? TMainMenuItem::ByIP : TMainMenuItem::ByBuilding]->setChecked(true);
  QAction* log = FActions[TMainMenuItem::EnableLog];
  QSignalBlocker quiet(log);
  log->setChecked(s.LogEnabled);
}

void TDM_MainForm::ApplyLanguage(const std::vector<TLanguageMenuItem>& languages) {
  for (auto& [item, menu] : FMenus) menu->setTitle(Q(MainMenuCaption(item)));
  for (auto& [item, action] : FActions) action->setText(Q(MainMenuCaption(item)));
  QMenu* langMenu = FMenus[TMainMenuItem::Language];
  for (const auto& lang : languages) {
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
}

void TDM_MainForm::SetCaption(const std::string& caption) {
  setWindowTitle(Q(caption));
  QApplication::setApplicationDisplayName(QString());
  QApplication::setApplicationName(Q(caption));
}

void TDM_MainForm::ShowDeviceLibrary() {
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
  if (FLogic.CloseQuery())
    ev->accept();
  else
    ev->ignore();
}
