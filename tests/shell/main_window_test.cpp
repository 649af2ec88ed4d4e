/*
 * Drives the main window logic without widgets, through fakes that record what it does. TFakeView
 * answers the file dialogs from queues and records menu states, captions and the frame it creates.
 * TFakeFrame writes view reloads and language changes into the view's log, so a test can check the
 * order of events across both. Scripted message boxes give queued answers and record each box
 * shown, and the hooks record log start, log stop and library loads. Each test works in its own
 * temporary directory with a bin folder, from which the application paths are computed, and Create
 * runs in SetUp before any command.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "i18n/Lang.h"
#include "i18n/Language.h"
#include "i18n/ScriptedMessageBoxes.h"
#include "shell/FormatSettings.h"
#include "shell/MainWindowLogic.h"

namespace fs = std::filesystem;

namespace {
// Reads the file as raw bytes so a test can tell whether it was rewritten.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Writes into the view's log so that frame and view events form one sequence. LoadProject and
// NewProject reload the view after the base call, which is why "view building" comes before "show
// frame".
struct TFakeFrame : TBaseProjectFrame {
  std::vector<std::string>* log;
  explicit TFakeFrame(std::vector<std::string>* l) : log(l) {}
  void CloseView() override { log->push_back("close view"); }
  void ReloadView() override { log->push_back(ViewType() == TProjectViewType::pvtIP ? "view ip" : "view building"); }
  // Logs the translated DM_Btn_Scan, which shows the language that was active when the frame was
  // told to switch.
  void ApplyLanguage() override { log->push_back("frame language " + LangStr("DM_Btn_Scan")); }
  void LoadProject(const std::string& f) override {
    TBaseProjectFrame::LoadProject(f);
    ReloadView();
  }
  void NewProject(const std::string& f, std::unique_ptr<TProject> p) override {
    TBaseProjectFrame::NewProject(f, std::move(p));
    ReloadView();
  }
};

struct TFakeView : IMainWindowView {
  std::deque<std::optional<std::string>> saveNames, openNames;
  std::vector<std::string> dialogDirs;
  bool newDialogOk = true;
  std::vector<std::string> log;
  TMenuStates states;
  std::vector<TLanguageMenuItem> languages;
  std::string caption;
  int closeRequests = 0;

  // Records the folder and proposed name joined by "|". Each call takes the next queued answer,
  // and an empty queue gives nullopt, which acts as a cancelled dialog.
  std::optional<std::string> AskSaveFileName(const std::string& dir, const std::string& name) override {
    dialogDirs.push_back(dir + "|" + name);
    auto r = saveNames.empty() ? std::nullopt : saveNames.front();
    if (!saveNames.empty()) saveNames.pop_front();
    return r;
  }
  std::optional<std::string> AskOpenFileName(const std::string& dir) override {
    dialogDirs.push_back(dir);
    auto r = openNames.empty() ? std::nullopt : openNames.front();
    if (!openNames.empty()) openNames.pop_front();
    return r;
  }
  // newDialogOk false stands for a cancelled dialog and returns null.
  std::unique_ptr<TProject> RunNewProjectDialog() override {
    if (!newDialogOk) return nullptr;
    auto p = std::make_unique<TProject>();
    p->Name = "Demo";
    return p;
  }
  std::unique_ptr<TBaseProjectFrame> CreateProjectFrame() override { return std::make_unique<TFakeFrame>(&log); }
  void ShowProjectFrame(TBaseProjectFrame&) override { log.push_back("show frame"); }
  void ApplyMenuStates(const TMenuStates& s) override { states = s; }
  void ApplyLanguage(const std::vector<TLanguageMenuItem>& l) override {
    languages = l;
    // Logs the translated File/Open caption, which shows the language that was active when the
    // menus were relabelled.
    log.push_back("captions " + LangStr("App_Menu_File_Open"));
  }
  void SetCaption(const std::string& c) override { caption = c; }
  void ShowDeviceLibrary() override { log.push_back("device library"); }
  void CloseWindow() override { ++closeRequests; }
};

class MainWindow : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("KVDAZOVIZ_ANSI_CODEPAGE", "1252", 1);
    // The directory name holds the process ID and the test name, so tests running side by side do
    // not share files.
    dir = fs::temp_directory_path() /
          ("kv_main_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    // The paths come from a program inside dir/bin. The tests expect the log at ProgramDir +
    // translog.txt, the library at BasePath + Lib/ and new projects under BasePath + Project.
    paths = ComputeAppPaths((dir / "bin" / "kvdazoviz").string());
    InitLanguages("C");
    // The hooks are set before the logic is built, so the calls made by Create are recorded.
    hooks.LoadLib = [this](const std::string& p) { hookLog.push_back("lib " + p); };
    hooks.StartLog = [this](const std::string& p) { hookLog.push_back("log on " + p); };
    hooks.StopLog = [this] { hookLog.push_back("log off"); };
    logic = std::make_unique<TMainWindowLogic>(view, paths, hooks);
    logic->Create();
  }
  void TearDown() override {
    // The logic is destroyed before its directory is removed. The languages and system settings
    // are then reset so that a switch made by one test does not reach the next.
    logic.reset();
    fs::remove_all(dir);
    InitLanguages("C");
    InitSystemSetting();
  }
  std::string Pf(const std::string& name) { return (dir / name).string(); }
  // A project with a file of its own, opened (and so not modified).
  void OpenProject(const std::string& name) {
    TProject p;
    p.Name = name;
    p.SaveToFile(Pf(name + ".pf"));
    view.openNames.push_back(Pf(name + ".pf"));
    logic->CmdOpen();
    ASSERT_NE(logic->WorkFrame(), nullptr);
  }

  fs::path dir;
  TAppPaths paths;
  TFakeView view;
  TMainWindowHooks hooks;
  std::vector<std::string> hookLog;
  TScriptedMessageBoxes boxes;
  // Declared before logic, so the scripted boxes stay installed until the logic has been
  // destroyed: members are destroyed in reverse order.
  TMessageBoxesGuard guard{boxes};
  std::unique_ptr<TMainWindowLogic> logic;
};
}  // namespace

TEST_F(MainWindow, CreationStartsTheLogAndLoadsTheLibrary) {
  // Create starts the log first and loads the library second.
  EXPECT_EQ(hookLog, (std::vector<std::string>{"log on " + paths.ProgramDir + "translog.txt",
                                               "lib " + paths.BasePath + "Lib/"}));
  EXPECT_EQ(view.caption, "KV-Dazoviz");
  EXPECT_EQ(view.states, TMenuStates{});
  logic->CmdEnableLog(false);
  EXPECT_FALSE(logic->LogEnabled());
  EXPECT_EQ(hookLog.back(), "log off");
  EXPECT_EQ(MainMenuCaption(TMainMenuItem::SaveAs), "S&ave As ...");
  EXPECT_EQ(MainMenuCaption(TMainMenuItem::EnableLog), "Enable Log");
}

TEST_F(MainWindow, MenuStatesFollowTheProject) {
  TMenuStates none;
  EXPECT_EQ(view.states, none);
  logic->CmdDeviceLibrary();
  EXPECT_EQ(view.log.back(), "device library");

  OpenProject("a");
  TMenuStates open = none;
  // With a project open, New, Open and Device Library are off. Close, Save As and both view types
  // are on, and Save is on only while the project is modified.
  open.New = open.Open = false;
  open.Close = open.SaveAs = open.ByIP = open.ByBuilding = true;
  open.DeviceLibrary = false;
  EXPECT_EQ(view.states, open);

  logic->WorkFrame()->ProjectChange();  // an edit
  open.Save = true;
  EXPECT_EQ(view.states, open);
  logic->CmdSave();
  open.Save = false;
  EXPECT_EQ(view.states, open);
  EXPECT_FALSE(logic->WorkFrame()->GetModifyed());

  logic->CmdClose();
  EXPECT_EQ(view.states, none);
  EXPECT_TRUE(boxes.Records().empty());
}

TEST_F(MainWindow, NewProjectIsSavedAtOnceAndClosesWithoutAQuestion) {
  // The new-project dialog succeeds but the save is cancelled, so nothing is opened.
  view.saveNames.push_back(std::nullopt);  // cancelled save dialog
  logic->CmdNew();
  EXPECT_EQ(logic->WorkFrame(), nullptr);
  view.saveNames.push_back(Pf("new.pf"));
  view.newDialogOk = false;  // cancelled new-project dialog
  logic->CmdNew();
  EXPECT_EQ(logic->WorkFrame(), nullptr);
  EXPECT_FALSE(fs::exists(Pf("new.pf")));

  view.newDialogOk = true;
  view.saveNames.push_back(Pf("new.pf"));
  logic->CmdNew();
  ASSERT_NE(logic->WorkFrame(), nullptr);
  // The first entry comes from the first CmdNew: the save dialog opens in the Project folder with
  // no name even when it is later cancelled.
  EXPECT_EQ(view.dialogDirs.front(), paths.BasePath + "Project|");
  TProject back;
  ASSERT_TRUE(back.LoadFromFile(Pf("new.pf")));
  EXPECT_EQ(back.Name, "Demo");
  // The project was written at creation, so closing it asks nothing.
  EXPECT_TRUE(logic->CmdClose());
  EXPECT_TRUE(boxes.Records().empty());
}

TEST_F(MainWindow, NewProjectThatCannotBeSavedStaysOpenAndModified) {
  fs::create_directories(Pf("taken.pf"));  // a folder: the save must fail
  view.saveNames.push_back(Pf("taken.pf"));
  // A save onto a folder fails. RunUserCommand returns false and shows a single error box, while
  // the new project stays open and marked modified.
  EXPECT_FALSE(RunUserCommand([&] { logic->CmdNew(); }));
  ASSERT_EQ(boxes.Records().size(), 1u);  // the standard error box
  ASSERT_NE(logic->WorkFrame(), nullptr);
  EXPECT_TRUE(view.states.Save);
}

TEST_F(MainWindow, CloseQueryAnswers) {
  struct {
    TYNCAnswer answer;
    bool closed;
    bool written;
  } cases[] = {
      {TYNCAnswer::Yes, true, true},
      {TYNCAnswer::No, true, false},
      {TYNCAnswer::Cancel, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    // Each case opens the project again, since the previous case ended with it closed.
    OpenProject("q");
    std::string before = ReadBytes(Pf("q.pf"));
    // Renaming makes a save change the file's bytes, which the written check at the end of the
    // case depends on.
    logic->WorkFrame()->Project()->Name = "edited";
    logic->WorkFrame()->ProjectChange();
    boxes.Clear();
    // Clearing the hook log leaves only the stop hook of this close to be counted.
    hookLog.clear();
    boxes.QueueAnswer(c.answer);
    EXPECT_EQ(logic->CloseQuery(), c.closed);
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Text, "This project has been modified. Do you want to save it?");
    EXPECT_EQ(boxes.Records()[0].Kind, TMsgBoxKind::YesNoCancel);
    EXPECT_EQ(ReadBytes(Pf("q.pf")) != before, c.written);
    EXPECT_EQ(logic->WorkFrame() == nullptr, c.closed);
    EXPECT_EQ(hookLog.size(), c.closed ? 1u : 0u);  // the log stops when the window closes
    if (!c.closed) {
      EXPECT_EQ(logic->WorkFrame()->Project()->Name, "edited");
      EXPECT_TRUE(view.states.Save);
      boxes.QueueAnswer(TYNCAnswer::No);
      ASSERT_TRUE(logic->CmdClose());
    }
    // Turns the log back on after a closing stopped it, so the next case starts in the same state.
    logic->CmdEnableLog(true);
  }
}

TEST_F(MainWindow, FailedSaveOnCloseKeepsTheProjectOpen) {
  OpenProject("ro");
  logic->WorkFrame()->ProjectChange();
  fs::remove(Pf("ro.pf"));
  // Yes makes CloseQuery try the save; a save onto a folder fails, so the window stays open with
  // the project.
  fs::create_directories(Pf("ro.pf"));  // the file's place is now a folder
  boxes.QueueAnswer(TYNCAnswer::Yes);
  EXPECT_FALSE(logic->CloseQuery());
  ASSERT_NE(logic->WorkFrame(), nullptr);
  EXPECT_EQ(boxes.Records().back().Kind, TMsgBoxKind::Error);
}

TEST_F(MainWindow, UnreadableProjectIsReportedAndNeverOverwritten) {
  // A root element of another file type, text that is not XML, and an empty file: each must fail
  // the same way.
  const char* bad[] = {"<Root FileType=\"Other\"/>", "not xml at all", ""};
  for (const char* content : bad) {
    std::ofstream(Pf("bad.pf"), std::ios::binary) << content;
    view.openNames.push_back(Pf("bad.pf"));
    boxes.Clear();
    EXPECT_FALSE(RunUserCommand([&] { logic->CmdOpen(); }));
    EXPECT_EQ(logic->WorkFrame(), nullptr);
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Kind, TMsgBoxKind::Error);
    EXPECT_FALSE(boxes.Records()[0].Text.empty());
    EXPECT_TRUE(view.states.Open);
    // Neither the save nor the close query may write back over the unreadable file.
    logic->CmdSave();   // nothing open: nothing written
    EXPECT_TRUE(logic->CloseQuery());
    EXPECT_EQ(ReadBytes(Pf("bad.pf")), content);
    logic->CmdEnableLog(true);
  }
}

TEST_F(MainWindow, ViewTypeCarriesOverToTheNextProject) {
  OpenProject("one");
  view.log.clear();
  // Switching the view closes the current one and reloads it as the building view.
  logic->CmdViewType(TProjectViewType::pvtBuilding);
  EXPECT_EQ(view.log, (std::vector<std::string>{"close view", "view building"}));
  EXPECT_EQ(view.states.ViewType, TProjectViewType::pvtBuilding);
  logic->CmdClose();
  view.log.clear();
  OpenProject("two");
  // The view type chosen for the closed project applies to the next one opened.
  EXPECT_EQ(logic->WorkFrame()->ViewType(), TProjectViewType::pvtBuilding);
  EXPECT_EQ(view.log, (std::vector<std::string>{"view building", "show frame"}));
}

TEST_F(MainWindow, SaveAsOffersTheCurrentFileAndSwitchesToTheNewOne) {
  OpenProject("orig");
  logic->WorkFrame()->ProjectChange();
  view.saveNames.push_back(Pf("copy.pf"));
  logic->CmdSaveAs();
  // The dialog is offered the current folder and file name, with the folder in generic form.
  EXPECT_EQ(view.dialogDirs.back(), dir.generic_string() + "|orig.pf");
  EXPECT_EQ(logic->WorkFrame()->FileName(), Pf("copy.pf"));
  EXPECT_TRUE(fs::exists(Pf("copy.pf")));
  EXPECT_FALSE(logic->WorkFrame()->GetModifyed());
}

TEST_F(MainWindow, LanguageItemsAndSwitching) {
  // Language files are named LangFileName plus the code, written in UTF-8 with a BOM and CRLF line
  // ends. The French file also sets a date format.
  std::ofstream(paths.LangFileName + "FRA", std::ios::binary)
      << "\xEF\xBB\xBF" "App_Menu_File_Open=&Ouvrir\r\nDM_Btn_Scan=Balayer\r\nAPP_DateFormat=dd/mm/yyyy\r\n";
  std::ofstream(paths.LangFileName + "DEU", std::ios::binary)
      << "\xEF\xBB\xBF" "App_Menu_File_Open=\xC3\x96" "ffnen\r\nDM_Btn_Scan=Suchen\r\n";
  std::ofstream(paths.IniSettingFileName, std::ios::binary) << "Theme=dark\r\nLanguage=ENU\r\n";
  // Calling Create again makes it read the language files written above.
  logic->Create();  // the language items are decided when the window is made
  OpenProject("p");

  auto visible = [&] {
    std::vector<std::string> v;
    for (const auto& i : logic->LanguageMenuItems())
      if (i.Visible) v.push_back(i.Code);
    return v;
  };
  // There is no ENU file, so its item is hidden although the ini file names ENU.
  EXPECT_EQ(visible(), (std::vector<std::string>{"FRA", "DEU"}));  // menu order; no ENU file here

  view.log.clear();
  logic->CmdSwitchLanguage("DEU");
  logic->CmdSwitchLanguage("FRA");
  // Each switch relabels the menus first and then the frame, both in the new language.
  EXPECT_EQ(view.log, (std::vector<std::string>{"captions \xC3\x96" "ffnen", "frame language Suchen",
                                                "captions &Ouvrir", "frame language Balayer"}));
  // The recent projects follow under keys of their own.
  EXPECT_TRUE(ReadBytes(paths.IniSettingFileName).starts_with("Theme=dark\r\nLanguage=FRA\r\nRecentProject1="));
  // APP_DateFormat from the French file sets the short date format.
  EXPECT_EQ(FormatSettings().ShortDateFormat, "dd/mm/yyyy");

  // A language whose file is gone: texts stay, its item is checked, the choice is stored.
  fs::remove(paths.LangFileName + "DEU");
  logic->CmdSwitchLanguage("DEU");
  // Switching to a language whose file is missing keeps the current texts.
  EXPECT_EQ(LangStr("App_Menu_File_Open"), "&Ouvrir");
  // The recent projects follow under keys of their own.
  EXPECT_TRUE(ReadBytes(paths.IniSettingFileName).starts_with("Theme=dark\r\nLanguage=DEU\r\nRecentProject1="));
  int checked = 0;
  // A checked DEU adds 1 and any other checked item adds 100, so a total of 1 means DEU alone is
  // checked.
  for (const auto& i : view.languages) checked += i.Checked ? (i.Code == "DEU" ? 1 : 100) : 0;
  EXPECT_EQ(checked, 1);
  EXPECT_EQ(visible(), (std::vector<std::string>{"FRA", "DEU"}));  // its item stays
}
