// The main window over its logic: start-up with and without a library, the
// project lifecycle with the save question, menu states, view type and
// language switch.
#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include "i18n/Notice.h"
#include "library/ViewManager.h"
#include "shell/Version.h"
#include "model/ProjectGenerator.h"
#include "ui/device/DeviceExchange.h"
#include "ui/download/DownloadWindows.h"
#include "ui/project/BatchIPAssignForm.h"
#include "ui/project/IPNodeConfigFrame.h"
#include "ui/project/NewNodeIDForm.h"
#include "ui/project/ProjectContentFrame.h"
#include "ui/project/ProjectTreeModel.h"
#include "ui/widgets/DataSetGrid.h"
#include "ui/project/ContentFrame.h"
#include "ui/project/ProjectViewFrame.h"
#include "ui/shell/MainWindow.h"
#include "UiFixture.h"

// Device frames ask nothing on the network in these tests.
class TNoExchange : public IParamExchange {
public:
  // Each start hands back handle 0 and each check reports crsSendError, so any property read or
  // write a device frame begins ends at once without data. initTestCase installs this object for
  // the whole run.
  int StartPropertyRead(const std::string&, int, int, int, int) override { return 0; }
  int StartPropertyWrite(const std::string&, int, int, int, const std::string&) override { return 0; }
  TCmdReturnStatus CheckPropertyRead(int, std::string&) override { return crsSendError; }
  TCmdReturnStatus CheckPropertyWrite(int) override { return crsSendError; }
  void Release(int) override {}
};

class MainWindowTest : public QObject {
  Q_OBJECT
  TNoExchange FNoExchange;

  // Builds the main form around its own runtime. LoadLib loads into Runtime's library, and the
  // Save and Open dialogs read NextSave and NextOpen at the moment they are called, so a test sets
  // the next answer before it triggers the action. Create is left to each test, because one test
  // expects it to throw.
  struct TWindow {
    explicit TWindow(TUiInstall& inst) {
      TMainWindowHooks hooks;
      hooks.LoadLib = [this](const std::string& lib) { Runtime.Lib.LoadLibrary(lib); };
      W = std::make_unique<TDM_MainForm>(inst.Paths, hooks);
      W->Dialogs.Save = [this](const std::string&, const std::string&) { return NextSave; };
      W->Dialogs.Open = [this](const std::string&) { return NextOpen; };
      // Every New gets the same project data: two CS units and one DS & IM unit. That gives the
      // three tree children and the "Unit_003" name the lifecycle tests look for.
      W->Dialogs.NewProject = [] {
        TNewProjectData d;
        d.Name = "Fresh";
        d.CSCount = 2;
        d.DSIMCount = 1;
        return GetProjectData(d);
      };
    }
    bool Enabled(TMainMenuItem item) const { return W->Action(item)->isEnabled(); }
    TProjectViewFrame* Frame() const { return W->ProjectFrame(); }

    // Members are destroyed in reverse order, so W goes first while Guard and Boxes still script
    // the message boxes. Any question the window asks as it is destroyed still gets a scripted
    // answer.
    TRuntime Runtime;
    TScriptedMessageBoxes Boxes;
    TMessageBoxesGuard Guard{Boxes};
    std::unique_ptr<TDM_MainForm> W;
    // Both start empty. Whatever they hold when a dialog lambda runs is returned as is, an empty
    // optional included.
    std::optional<std::string> NextSave, NextOpen;
  };

private slots:
  // The override stays in place until cleanupTestCase clears it with nullptr.
  void initTestCase() { SetDeviceExchangeOverride(&FNoExchange); }
  void cleanupTestCase() { SetDeviceExchangeOverride(nullptr); }

  // Each block has its own install and window, destroyed before the next block starts.
  void startsWithAndWithoutLibraryFiles() {
    {
      TUiInstall inst;
      TWindow w(inst);
      w.W->Create();
      QVERIFY(ViewLib().Count() > 0);
      QCOMPARE(w.W->windowTitle(), QString("KV-Dazoviz"));
      QCOMPARE(w.W->Menu(TMainMenuItem::File)->title(), QString::fromStdString(LangStr("App_Menu_File")));
      QCOMPARE(w.W->Action(TMainMenuItem::ByIP)->text(), QString("By &IP"));
    }
    {
      TUiInstall inst;
      // Without DevList.xml, Create still succeeds and the view library is left with zero entries.
      fs::remove(inst.Root + "Lib/DevList.xml");  // optional: an empty library
      TWindow w(inst);
      w.W->Create();
      QCOMPARE(ViewLib().Count(), 0);
    }
    {
      // With false the install lacks the catalogs, and Create must throw.
      TUiInstall inst(false);  // the catalogs are required
      TWindow w(inst);
      QVERIFY_THROWS_EXCEPTION(std::exception, w.W->Create());
    }
  }

  void menuStatesFollowTheProject() {
    TUiInstall inst;
    TWindow w(inst);
    w.W->Create();
    using M = TMainMenuItem;
    // The three columns give the expected enabled state with no project, right after New, and
    // after a change. For example, Save is false, false, true: only a modification offers it.
    struct Row {
      M Item;
      bool NoProject, Open, OpenModified;
    } table[] = {
        {M::New, true, false, false},          {M::Open, true, false, false},
        {M::Close, false, true, true},         {M::Exit, true, true, true},
        {M::Save, false, false, true},         {M::SaveAs, false, true, true},
        {M::DeviceLibrary, true, false, false}, {M::ByIP, false, true, true},
        {M::ByBuilding, false, true, true},
    };
    for (const auto& r : table) QCOMPARE(w.Enabled(r.Item), r.NoProject);
    w.NextSave = inst.Project("fresh.pf");
    w.W->Action(M::New)->trigger();
    QVERIFY(w.Frame());
    for (const auto& r : table) QCOMPARE(w.Enabled(r.Item), r.Open);
    w.Frame()->ProjectChange();
    // ProjectChange marks the project modified, which turns Save on.
    for (const auto& r : table) QCOMPARE(w.Enabled(r.Item), r.OpenModified);
    w.W->Action(M::Save)->trigger();
    // Saving clears the modification, so Save turns off again.
    QVERIFY(!w.Enabled(M::Save));
    QVERIFY(w.W->Action(M::EnableLog)->isChecked());
  }

  void newOpenSaveAsAndCloseWithTheSaveQuestion() {
    TUiInstall inst;
    TWindow w(inst);
    w.W->Create();
    const std::string file = inst.Project("fresh.pf");
    w.NextSave = file;
    // New writes the project to NextSave at once, before any edit.
    w.W->Action(TMainMenuItem::New)->trigger();
    // Saved at once; its tree shows the generated units, the root selected.
    QVERIFY(fs::exists(file));
    QVERIFY(ReadAll(file).find("Unit_003") != std::string::npos);
    // Three children: CSCount 2 plus DSIMCount 1 from the NewProject lambda.
    QCOMPARE(w.Frame()->Tree().Root()->Count(), 3);
    QVERIFY(qobject_cast<TPagedContentFrame*>(w.Frame()->ContentFrame()));
    // Closing an untouched new project asks nothing.
    w.W->Action(TMainMenuItem::Close)->trigger();
    QVERIFY(!w.Frame());
    // An empty record list shows that no box was shown at all.
    QVERIFY(w.Boxes.Records().empty());

    w.NextOpen = file;
    w.W->Action(TMainMenuItem::Open)->trigger();
    QVERIFY(w.Frame());
    TProject* p = w.Frame()->Project();
    p->Name = "Renamed";
    w.Frame()->ProjectChange();
    // Cancel keeps it open and unchanged; No closes without writing.
    w.Boxes.QueueAnswer(TYNCAnswer::Cancel);
    w.W->Action(TMainMenuItem::Close)->trigger();
    QVERIFY(w.Frame());
    QCOMPARE(w.Boxes.Records().back().Text, std::string("This project has been modified. Do you want to save it?"));
    w.Boxes.QueueAnswer(TYNCAnswer::No);
    w.W->Action(TMainMenuItem::Close)->trigger();
    QVERIFY(!w.Frame());
    // No closes the project without writing, so the rename never reaches the file.
    QVERIFY(ReadAll(file).find("Renamed") == std::string::npos);

    // Yes saves before closing; Save As writes the other file and keeps it.
    w.W->Action(TMainMenuItem::Open)->trigger();
    w.Frame()->Project()->Name = "Saved";
    w.Frame()->ProjectChange();
    const std::string other = inst.Project("other.pf");
    w.NextSave = other;
    // Save As switches the frame to the new file name as well as writing it.
    w.W->Action(TMainMenuItem::SaveAs)->trigger();
    QCOMPARE(w.Frame()->FileName(), other);
    QVERIFY(ReadAll(other).find("Saved") != std::string::npos);
    w.Frame()->Project()->Name = "SavedTwice";
    w.Frame()->ProjectChange();
    w.Boxes.QueueAnswer(TYNCAnswer::Yes);
    // close returns true once Yes has saved. The write goes to other, the frame's current file
    // after Save As.
    QVERIFY(w.W->close());
    QVERIFY(ReadAll(other).find("SavedTwice") != std::string::npos);
    // "Saved" is a substring of "SavedTwice", so this one search shows that neither rename reached
    // the first file.
    QVERIFY(ReadAll(file).find("Saved") == std::string::npos);
  }

  // What is typed into a grid and confirmed with Enter, without leaving the
  // row, is the project's: Save is offered at once, and every command that
  // saves, closes or leaves the view commits the row first; a row its checks
  // refuse stops the command and stays as typed.
  void pendingGridRowIsCommittedFirstOrStopsTheCommand() {
    TUiInstall inst;
    TWindow w(inst);
    w.W->Create();
    w.W->show();
    const std::string file = inst.Project("demo.pf");
    // The sample is copied into the install so the test's writes never touch the source tree.
    // original is kept to check refusals and to restore the file between cases.
    fs::copy_file(std::string(KV_SOURCE_DIR) + "/samples/demo.pf", file);
    const std::string original = ReadAll(file);
    using M = TMainMenuItem;
    TIPNodeConfigFrame* page = nullptr;
    auto open = [&] {
      w.NextOpen = file;
      w.W->Action(M::Open)->trigger();
      QVERIFY(w.Frame());
      auto* content = qobject_cast<TProjectContentFrame*>(w.Frame()->ContentFrame());
      QVERIFY(content);
      content->SetActivePage("Page_IPNode");
      page = qobject_cast<TIPNodeConfigFrame*>(content->Page("Page_IPNode"));
      QVERIFY(page && page->Data().GetRecordCount() > 1);
    };
    // Types into row 0's cell and presses Enter: the row is edited, not posted.
    auto type = [&](const char* field, const QString& text) {
      TDataSetGrid* g = page->Grid();
      const QModelIndex at = g->Model()->index(0, g->ColumnOf(field));
      g->setCurrentIndex(at);
      g->edit(at);
      auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(at));
      QVERIFY(editor);
      editor->selectAll();
      QTest::keyClicks(editor, text);
      QTest::keyClick(editor, Qt::Key_Return);
      QTRY_COMPARE(page->Data().State(), TDataSetState::dsEdit);  // the editor hands its text over queued
    };
    const QString name = "Typed Lobby";

    // Run performs one command. Done is checked false after a refused row and true after an
    // accepted one.
    struct TCase {
      const char* Command;
      std::function<void()> Run;
      std::function<bool()> Done;  // the command took place
    };
    const std::string other = inst.Project("other.pf");
    // Close and Exit each queue Yes for the save question. The three commands before them need no
    // answer.
    std::vector<TCase> cases = {
        {"Save", [&] { w.W->Action(M::Save)->trigger(); },
         [&] { return ReadAll(file).find("Typed Lobby") != std::string::npos; }},
        {"Save As", [&] { w.NextSave = other; w.W->Action(M::SaveAs)->trigger(); },
         [&] { return fs::exists(other) && ReadAll(other).find("Typed Lobby") != std::string::npos; }},
        {"By Building", [&] { w.W->Action(M::ByBuilding)->trigger(); },
         [&] { return w.Frame()->Tree().ViewType() == TProjectViewType::pvtBuilding; }},
        {"Close", [&] { w.Boxes.QueueAnswer(TYNCAnswer::Yes); w.W->Action(M::Close)->trigger(); },
         [&] { return !w.Frame() && ReadAll(file).find("Typed Lobby") != std::string::npos; }},
        {"Exit", [&] { w.Boxes.QueueAnswer(TYNCAnswer::Yes); w.W->close(); },
         [&] { return !w.W->isVisible() && ReadAll(file).find("Typed Lobby") != std::string::npos; }},
    };
    // Each case runs twice on a fresh open: first with an invalid IP that must block the command,
    // then with a valid name that must be committed before it. Afterwards the file is restored, so
    // every case starts from the same bytes.
    for (const TCase& c : cases) {
      // Refused: the box, the row as typed, the command not done, nothing written.
      open();
      type("IP", "999.1.1.1");
      // Save is offered as soon as the cell is edited, before the row is posted.
      QVERIFY2(w.Enabled(M::Save), c.Command);  // modified from the first edited cell
      w.Boxes.Clear();
      c.Run();
      QVERIFY2(!c.Done(), c.Command);
      QCOMPARE(w.Boxes.Texts().size(), size_t(1));
      // The box's text ends with the invalid-IP message; the text before it names the row and the
      // field.
      QVERIFY(w.Boxes.Texts()[0].ends_with(": " + LangStr("DM_TIP_InvalidIP")));
      QVERIFY(w.Frame() && w.W->isVisible());
      QCOMPARE(page->Data().State(), TDataSetState::dsEdit);
      QCOMPARE(page->Data().FieldByName("IP").AsString(), std::string("999.1.1.1"));
      QCOMPARE(page->Grid()->CurrentRow(), 0);
      // The file must be byte for byte unchanged after the refusal.
      QCOMPARE(ReadAll(file), original);
      QVERIFY2(w.Frame()->Tree().ViewType() == TProjectViewType::pvtIP, c.Command);
      QVERIFY2(w.W->Action(M::ByIP)->isChecked(), c.Command);
      // Taken: the row goes to the project first, then the command runs.
      page->Data().Cancel();
      type("NodeName", name);
      w.Boxes.Clear();
      c.Run();
      QVERIFY2(c.Done(), c.Command);
      if (w.Frame()) {
        QCOMPARE(w.Frame()->Project()->IPNodes[0]->Name, std::string("Typed Lobby"));
        w.W->Action(M::ByIP)->trigger();
        // By Building can leave the project modified. No then answers the save question on Close
        // without writing.
        if (w.Frame()->GetModifyed()) w.Boxes.QueueAnswer(TYNCAnswer::No);
        w.W->Action(M::Close)->trigger();
      }
      // Exit hides the window, so it is shown again for the next case's visibility checks.
      w.W->show();
      // other is removed, and the next line rewrites file with original, so every case starts from
      // the same bytes.
      fs::remove(other);
      { std::ofstream(file, std::ios::binary) << original; }
    }

    // The Utility page's windows: a new row stays pending when the page is
    // left, and a window opens only once it is in the project.
    int opened = 0;
    // Each download window counts itself instead of running, so no dialog blocks the test. The
    // hook is cleared again at the end.
    SetDownloadWindowExec([&](QDialog&) { ++opened; });
    open();
    const size_t units = w.Frame()->Project()->IPNodes.Count();
    page->AddRow();
    const int newRow = page->Data().ViewCurrentRow();
    TDataSetModel* m = page->Grid()->Model();
    // Node ID 1 is already used by a unit, so the new row cannot be posted yet.
    QVERIFY(m->setData(m->index(newRow, m->ColumnOf("NodeID")), "1", Qt::EditRole));  // in use
    auto* content = qobject_cast<TProjectContentFrame*>(w.Frame()->ContentFrame());
    content->SetActivePage("Page_Utility");
    // Switching to the Utility page leaves the insert pending; it is neither posted nor dropped.
    QCOMPARE(page->Data().State(), TDataSetState::dsInsert);
    auto* utility = qobject_cast<TUtilityPage*>(content->Page("Page_Utility"));
    w.Boxes.Clear();
    utility->Button("DM_Btn_DownloadGT")->click();
    // The refused row stops the button: the window never opens and the one box names the duplicate
    // node ID.
    QCOMPARE(opened, 0);
    QCOMPARE(w.Boxes.Texts().size(), size_t(1));
    QVERIFY(w.Boxes.Texts()[0].ends_with(": " + LangStr("DM_TIP_NodeIDExists")));
    QCOMPARE(page->Data().State(), TDataSetState::dsInsert);
    QVERIFY(m->setData(m->index(newRow, m->ColumnOf("NodeID")), "0", Qt::EditRole));
    // With a free node ID and the node type chosen, the row passes its checks. The next click
    // posts it and then opens the window: one more unit and one open.
    QVERIFY(m->setData(m->index(newRow, m->ColumnOf("NodeType")), 2, TDataSetModel::ChoiceIndexRole));
    utility->Button("DM_Btn_DownloadGT")->click();
    QCOMPARE(opened, 1);
    QCOMPARE(w.Frame()->Project()->IPNodes.Count(), units + 1);
    SetDownloadWindowExec(nullptr);
  }

  // A language switch reaches every open grid (the content frame's and a
  // window of its own), their headers and choice lists, and back again; the
  // Language menu names each language in that language.
  void languageSwitchReachesEveryGridAndEachLanguageKeepsItsOwnName() {
    TUiInstall inst;
    TWindow w(inst);
    w.W->Create();
    w.NextOpen = std::string(KV_SOURCE_DIR) + "/samples/demo.pf";
    w.W->Action(TMainMenuItem::Open)->trigger();
    auto* content = qobject_cast<TProjectContentFrame*>(w.Frame()->ContentFrame());
    content->SetActivePage("Page_IPNode");
    TDataSetGrid* grid = qobject_cast<TIPNodeConfigFrame*>(content->Page("Page_IPNode"))->Grid();
    // The batch form is a separate window with its own grid, so the switch is checked on a grid
    // outside the content frame too.
    TBatchIPAssignForm batch(*w.Frame()->Project());
    batch.show();
    auto header = [](TDataSetGrid* g, const char* field) {
      return g->Model()->headerData(g->ColumnOf(field), Qt::Horizontal, Qt::DisplayRole).toString();
    };
    auto nodeType = [&](int row) {
      return grid->Model()->data(grid->Model()->index(row, grid->ColumnOf("NodeType")), Qt::DisplayRole).toString();
    };
    // The English display text of row 0's node type is kept so the check after the loop can
    // compare against it.
    const QString csEnglish = nodeType(0);
    QCOMPARE(header(grid, "Selected"), QString("Selected"));

    struct TCase {
      const char* Code;
      QString Selected, NodeID;
    } cases[] = {{"DEU", "Ausgewählt", "Knoten-ID"}, {"RUS", "Выбрано", "ID узла"}, {"ENU", "Selected", "Node ID"}};
    for (const auto& c : cases) {
      w.W->LanguageAction(c.Code)->trigger();
      for (TDataSetGrid* g : {grid, batch.Grid()}) {
        QCOMPARE(header(g, "Selected"), c.Selected);
        QCOMPARE(header(g, "NodeID"), c.NodeID);
        // After each switch, every visible column must be at least as wide as its translated
        // header's size hint.
        for (int col = 0; col < g->Model()->ColumnCount(); ++col)
          if (!g->isColumnHidden(col)) QVERIFY(g->columnWidth(col) >= g->horizontalHeader()->sectionSizeHint(col));
      }
      // The choice cell follows the language: it shows DM_LABEL_CS in the current catalog.
      QCOMPARE(nodeType(0), QString::fromStdString(LangStr("DM_LABEL_CS")));
      // Whatever the language, each item reads as its own language names itself.
      QCOMPARE(w.W->LanguageAction("DEU")->text(), QString("Deutsch"));
      QCOMPARE(w.W->LanguageAction("CHS")->text(), QString("简体中文"));
      QCOMPARE(w.W->LanguageAction("ENU")->text(), QString("English"));
      QCOMPARE(w.W->LanguageAction("RUS")->text(), QString("Русский"));
    }
    // Back in English, the cell matches the text captured before the first switch.
    QCOMPARE(nodeType(0), csEnglish);  // no German or Russian left behind
    w.W->LanguageAction("DEU")->trigger();
    TNewNodeIDForm ask;
    // A dialog created after the switch opens in German straight away.
    QCOMPARE(ask.windowTitle(), QString("Neue Knoten-ID eingeben"));
  }

  void openingABrokenFileLeavesItAlone() {
    TUiInstall inst;
    TWindow w(inst);
    w.W->Create();
    const std::string bad = inst.Project("bad.pf");
    { std::ofstream(bad) << "not a project"; }
    w.NextOpen = bad;
    w.W->Action(TMainMenuItem::Open)->trigger();
    // No frame opens, exactly one error box is shown, the file is left as written, and Open stays
    // available.
    QVERIFY(!w.Frame());
    QCOMPARE(w.Boxes.Records().size(), size_t(1));
    QCOMPARE(w.Boxes.Records()[0].Kind, TMsgBoxKind::Error);
    // A sentence the user understands first, the reader's reason after it.
    const std::string& text = w.Boxes.Records()[0].Text;
    QVERIFY(text.starts_with("The file could not be opened as a project."));
    QVERIFY(text.find("bad.pf\" is not a well-formed XML file") != std::string::npos);
    QCOMPARE(ReadAll(bad), std::string("not a project"));
    QVERIFY(w.Enabled(TMainMenuItem::Open));
  }

  void viewTypeCarriesOverAndKeepsTheSelectionRule() {
    TUiInstall inst;
    TWindow w(inst);
    w.W->Create();
    w.NextOpen = std::string(KV_SOURCE_DIR) + "/samples/demo.pf";
    w.W->Action(TMainMenuItem::Open)->trigger();
    QVERIFY(w.Frame());
    TProjectTree& tree = w.Frame()->Tree();
    // In the IP view the root's first child is a CS unit. In the building view it is a building,
    // and the selection returns to the root in both the tree and its view.
    QCOMPARE(tree.Root()->Child(0)->Kind(), titIPNode_CS);
    w.W->Action(TMainMenuItem::ByBuilding)->trigger();
    QCOMPARE(tree.ViewType(), TProjectViewType::pvtBuilding);
    QCOMPARE(tree.Root()->Child(0)->Kind(), titBuilding);
    QCOMPARE(tree.Selected(), tree.Root());
    QCOMPARE(w.Frame()->TreeView()->currentIndex().internalPointer(), static_cast<void*>(tree.Root()));

    // A station added from a DS & IM unit's frame in the building view lands under its monitors.
    TTreeNode* unit = nullptr;
    // Looks through every building for its first DS & IM unit. The break ends the inner loop and
    // the !unit test ends the outer one.
    for (int b = 0; b < tree.Root()->Count() && !unit; ++b)
      for (int i = 0; i < tree.Root()->Child(b)->Count(); ++i)
        if (tree.Root()->Child(b)->Child(i)->Kind() == titIPNode_DSIM) {
          unit = tree.Root()->Child(b)->Child(i);
          break;
        }
    QVERIFY(unit);
    w.Frame()->SelectNode(unit);
    TIPNode* ip = unit->Item->Ref<TIPNode>();
    auto im = std::make_unique<TIMNode>();
    im->Addr = "99";
    // The monitor goes into the unit's model first. OnAddIMNode then tells the tree, whose second
    // child of the unit must gain one node, and the project becomes savable.
    TBaseDeviceNode* added = ip->IMNodes()->SortAdd(std::move(im));
    int before = unit->Child(1)->Count();
    tree.OnAddIMNode(*added);
    QCOMPARE(unit->Child(1)->Count(), before + 1);
    QVERIFY(w.Enabled(TMainMenuItem::Save));

    // Closing and opening another project shows it by building at once.
    w.Boxes.QueueAnswer(TYNCAnswer::No);
    w.W->Action(TMainMenuItem::Close)->trigger();
    // NextOpen still names the sample, which reopens in the building view that the previous
    // project left.
    w.W->Action(TMainMenuItem::Open)->trigger();
    QCOMPARE(w.Frame()->Tree().ViewType(), TProjectViewType::pvtBuilding);
    QVERIFY(w.W->Action(TMainMenuItem::ByBuilding)->isChecked());
  }

  // Where am I: the title names the file and its state, tree labels carry the
  // names, the status bar tells the selected node, and a view switch keeps it.
  void titleLabelsStatusAndViewSwitchShowWhereTheUserIs() {
    TUiInstall inst;
    TWindow w(inst);
    w.W->Create();
    w.W->show();
    fs::create_directories(inst.Root + "sites");
    const std::string file = inst.Root + "sites/fresh.pf";
    w.NextSave = file;
    w.W->Action(TMainMenuItem::New)->trigger();
    // The title carries only the file name, without the sites folder. A trailing " *" marks
    // unsaved changes.
    QCOMPARE(w.W->windowTitle(), QString("KV-Dazoviz - fresh.pf"));
    w.Frame()->ProjectChange();
    QCOMPARE(w.W->windowTitle(), QString("KV-Dazoviz - fresh.pf *"));
    w.W->Action(TMainMenuItem::Save)->trigger();
    QCOMPARE(w.W->windowTitle(), QString("KV-Dazoviz - fresh.pf"));

    TProjectTree& tree = w.Frame()->Tree();
    TTreeNode* unit = tree.Root()->Child(2);
    // A unit's label is its node ID, its IP in parentheses, then its name.
    QCOMPARE(unit->Text, std::string("3(192.168.243.3) Unit_003"));
    w.Frame()->SelectNode(unit);
    // The status line joins the unit's type label, its tree label, its IP and its state, which
    // starts as Unknown.
    QCOMPARE(w.W->NodeStatus(), QString("Door Station & Indoor Monitor 3(192.168.243.3) Unit_003 | IP: 192.168.243.3 | Unknown"));
    unit->Item->Ref<TIPNode>()->State = dtOnline;  // a check found it
    // Notifying the change refreshes the status line to the new state.
    w.Frame()->ProjectChange();
    QVERIFY(w.W->NodeStatus().endsWith("| Online"));

    TIPNode* model = unit->Item->Ref<TIPNode>();
    w.W->Action(TMainMenuItem::ByBuilding)->trigger();
    // After the view switch, the selection is the tree node for the same model unit. It is current
    // in the view, and its parent is expanded.
    QCOMPARE(tree.Selected()->Item->Ref<TIPNode>(), model);
    unit = tree.Selected();
    QCOMPARE(w.Frame()->TreeView()->currentIndex().internalPointer(), static_cast<void*>(unit));
    QVERIFY(w.Frame()->TreeView()->isExpanded(w.Frame()->TreeModel()->IndexOf(unit->Parent())));
    QVERIFY(w.W->NodeStatus().contains("Unit_003"));
    w.W->LanguageAction("DEU")->trigger();
    // The status line is rebuilt in the new language; the type label now reads in German.
    QVERIFY2(w.W->NodeStatus().startsWith(QString::fromUtf8("Türstation & Innenmonitor 3(")), qPrintable(w.W->NodeStatus()));
    w.W->LanguageAction("ENU")->trigger();

    // Option > Device Library says why it is off.
    QAction* lib = w.W->Action(TMainMenuItem::DeviceLibrary);
    QVERIFY(!lib->isEnabled());
    // While a project is open, Device Library is off, and the tooltip and status tip give the
    // reason.
    QCOMPARE(lib->toolTip(), QString("Close the project to change the device library"));
    QCOMPARE(lib->statusTip(), lib->toolTip());
    // The state change above modified the project, so Close asks, and No answers it.
    w.Boxes.QueueAnswer(TYNCAnswer::No);
    w.W->Action(TMainMenuItem::Close)->trigger();
    QVERIFY(lib->isEnabled());
    // With no project left, the status line is empty and the library can be changed again.
    QVERIFY(w.W->NodeStatus().isEmpty());
  }

  // File lists the last projects; the dialogs start where the user last was.
  void recentProjectsAndTheLastFolder() {
    TUiInstall inst;
    TWindow w(inst);
    w.W->Create();
    std::vector<std::string> openDirs;
    // The Open dialog records the folder it is asked to start in, then returns NextOpen.
    w.W->Dialogs.Open = [&](const std::string& dir) {
      openDirs.push_back(dir);
      return w.NextOpen;
    };
    QMenu* file = w.W->Menu(TMainMenuItem::File);
    // The recent list is built when the File menu is about to show. On a fresh install it is
    // empty.
    emit file->aboutToShow();
    QVERIFY(w.W->RecentActions().isEmpty());
    fs::create_directories(inst.Root + "sites");
    const std::string a = inst.Root + "sites/a.pf", b = inst.Project("b.pf");
    // a is created first and b last, so b is the most recent project.
    for (const std::string& f : {a, b}) {
      w.NextSave = f;
      w.W->Action(TMainMenuItem::New)->trigger();
      w.W->Action(TMainMenuItem::Close)->trigger();
    }
    // With nothing to open, this Open only records its start folder, which must be b's folder.
    w.NextOpen = std::nullopt;
    w.W->Action(TMainMenuItem::Open)->trigger();
    QCOMPARE(openDirs.back(), fs::absolute(b).parent_path().generic_string());

    emit file->aboutToShow();
    QCOMPARE(w.W->RecentActions().size(), 2);
    // Newest first, each entry numbered with an Alt digit. The tooltip holds the absolute path
    // with forward slashes.
    QCOMPARE(w.W->RecentActions()[0]->text(), QString("&1 b.pf"));
    QCOMPARE(w.W->RecentActions()[1]->toolTip(), QString::fromStdString(fs::absolute(a).generic_string()));
    // Opening a from the list puts a back at the top.
    w.W->RecentActions()[1]->trigger();
    QVERIFY(w.Frame());
    QCOMPARE(w.Frame()->FileName(), fs::absolute(a).generic_string());
    emit file->aboutToShow();
    QCOMPARE(w.W->RecentActions()[0]->text(), QString("&1 a.pf"));
    // While a project is open, the recent entries are disabled like Open itself.
    QVERIFY(!w.W->RecentActions()[0]->isEnabled());  // a project is open, as for Open
    // The list is written to the ini file, two entries here.
    QVERIFY(ReadAll(inst.Paths.IniSettingFileName).find("RecentProject2=") != std::string::npos);
  }

  // About names the version, the build date and the libraries' licences; a
  // success notice goes to the status bar, a failure keeps its box.
  void aboutAndSuccessNoticesInTheStatusBar() {
    TUiInstall inst;
    TWindow w(inst);
    w.W->Create();
    std::string about;
    w.W->Dialogs.About = [&](const std::string& text) { about = text; };
    w.W->Action(TMainMenuItem::About)->trigger();
    // The About text starts with the program name, then the version, then the build date, one per
    // line.
    QVERIFY(about.starts_with("KV-Dazoviz\nVersion: " + std::string(ProgramVersion()) + "\nBuild date: " + BuildDate()));
    for (const char* lib : {"Qt", "GNU Lesser General Public License", "pugixml", "libzip", "OpenSSL"})
      QVERIFY2(about.find(lib) != std::string::npos, lib);

    // The test expects this success text in the status bar without a box, and the failure text in
    // a box.
    Notice(LangStr("DM_TIP_Up_Succ"));
    QCOMPARE(w.W->statusBar()->currentMessage(), QString("Upload Succeed!"));
    QVERIFY(w.Boxes.Records().empty());
    Notice("Upload Fail");
    QCOMPARE(w.Boxes.Texts(), std::vector<std::string>{"Upload Fail"});
  }

  void languageSwitchRelabelsMenusAndTheOpenFrame() {
    TUiInstall inst;
    { std::ofstream(inst.Paths.IniSettingFileName) << "Other=1\n"; }
    // With its catalog file removed, the ITA action is hidden while DEU stays visible.
    fs::remove(inst.Root + "bin/kvdazoviz.ITA");
    TWindow w(inst);
    w.W->Create();
    QVERIFY(!w.W->LanguageAction("ITA")->isVisible());
    QVERIFY(w.W->LanguageAction("DEU")->isVisible());
    QVERIFY(w.W->LanguageAction("ENU")->isChecked());
    w.NextOpen = std::string(KV_SOURCE_DIR) + "/samples/demo.pf";
    w.W->Action(TMainMenuItem::Open)->trigger();
    w.W->Action(TMainMenuItem::ByBuilding)->trigger();
    auto* frame = qobject_cast<TPagedContentFrame*>(w.Frame()->ContentFrame());
    QVERIFY(frame);

    w.W->LanguageAction("DEU")->trigger();
    QVERIFY(w.W->LanguageAction("DEU")->isChecked());
    QCOMPARE(w.W->Action(TMainMenuItem::New)->text(), QString("&Neu"));
    // The test expects this caption to stay in English after the switch to German.
    QCOMPARE(w.W->Action(TMainMenuItem::EnableLog)->text(), QString("Enable Log"));
    QCOMPARE(frame->Tabs()->tabText(0), QString("Projekteigenschaften"));
    TTreeNode* firstUnit = w.Frame()->Tree().Root()->Child(0)->Child(0);
    QCOMPARE(QString::fromStdString(firstUnit->Child(0)->Text), QString::fromStdString(LangStr("DM_LABEL_CSGroup")));
    // The German group label must differ from the English one, otherwise the check above would
    // pass in either language.
    QVERIFY(LangStr("DM_LABEL_CSGroup") != "Common Stations");
    const std::string ini = ReadAll(inst.Paths.IniSettingFileName);
    QVERIFY(ini.find("Other=1") != std::string::npos);
    // The chosen language is saved in the ini file beside the preset key.
    QVERIFY(ini.find("Language=DEU") != std::string::npos);
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
