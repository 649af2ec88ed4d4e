// The building grid of the project page and the building content frame:
// renumbering and deleting buildings with the tree following, the lazy
// reloads after the building's IP node grid changed units, station edits
// reaching the model and the other pages, and Check Online of the door-station
// and indoor-monitor lists against the in-process simulator.
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <filesystem>

#include "devsim/DevSim.h"
#include "i18n/Lang.h"
#include "ui/project/BuildingConfigFrame.h"
#include "ui/project/BuildingContentFrame.h"
#include "ui/project/IPNodeConfigFrame.h"
#include "ui/project/NameListFrame.h"
#include "ui/project/ProjectContentFrame.h"
#include "ui/project/RoomTableFrame.h"
#include "ui/project/StationListFrame.h"
#include "SiteFixture.h"

class BuildingFramesTest : public QObject {
  Q_OBJECT

  static TBuildingConfigFrame* BuildingPage(TSite& s) {
    s.Frame.SelectNode(s.Frame.Tree().Root());
    auto* f = s.Content<TProjectContentFrame>();
    f->SetActivePage("Page_Building");
    return qobject_cast<TBuildingConfigFrame*>(f->Page("Page_Building"));
  }
  static TBuildingContentFrame* OpenBuilding(TSite& s, const std::string& label) {
    s.Frame.SelectNode(s.RootChild(label));
    return s.Content<TBuildingContentFrame>();
  }

private slots:
  void buildingsAreCheckedRenumberedAndDeleted() {
    TSite s(1, TProjectViewType::pvtBuilding);
    TBuildingConfigFrame* page = BuildingPage(s);
    TDataSetGrid* g = page->Grid();
    QCOMPARE(Column(page->Data(), "BuildingNo"), (std::vector<std::string>{"1", "2", "9"}));
    QVERIFY(page->EditButton()->isEnabled());

    // Empty number, a number in use, a name in use: each refused with its box, nothing reaches the model.
    page->AddRow();
    QVERIFY(Type(g, 3, "BuildingName", "East"));
    QVERIFY(!g->PostPending());
    QCOMPARE(s.Boxes.Texts().back(), "Please input field [No.]");
    QVERIFY(Type(g, 3, "BuildingNo", "2"));
    QVERIFY(!g->PostPending());
    QCOMPARE(s.Boxes.Texts().back(), "This building No. alread exists!");
    QVERIFY(Type(g, 3, "BuildingNo", "3"));
    QVERIFY(Type(g, 3, "BuildingName", "South"));
    QVERIFY(!g->PostPending());
    QCOMPARE(s.Boxes.Texts().back(), "This building name alread exists!");
    QCOMPARE(s.Project().Buildings.Count(), 3u);
    // Names differ by case.
    QVERIFY(Type(g, 3, "BuildingName", "south"));
    QVERIFY(g->PostPending());
    QCOMPARE(s.Project().Buildings.Count(), 4u);
    QVERIFY(s.RootChild("3-south"));
    QVERIFY(s.Project().Modifyed);

    // "9" becomes "10": before "2" in the list and among the tree's buildings.
    QVERIFY(Type(g, RowOf(page->Data(), "ID", "B9"), "BuildingNo", "10"));
    QVERIFY(g->PostPending());
    std::vector<std::string> numbers;
    for (const auto& b : s.Project().Buildings) numbers.push_back(b->BuildingNo);
    QCOMPARE(numbers, (std::vector<std::string>{"1", "10", "2", "3"}));
    const std::string unassigned = LangStr("DM_LABEL_UnAssigned");
    QCOMPARE(Labels(s.Frame.Tree().Root()),
             (std::vector<std::string>{"1-North", "10-Nine", "2-South", "3-south", unassigned}));

    // Deleting "1": No leaves everything; Yes keeps its units, now under Unassigned.
    QVERIFY(g->MoveTo(RowOf(page->Data(), "ID", "B1")));
    s.Boxes.QueueAnswer(TYNCAnswer::No);
    page->DeleteRow();
    QCOMPARE(s.Project().Buildings.Count(), 4u);
    s.Boxes.QueueAnswer(TYNCAnswer::Yes);
    page->DeleteRow();
    QCOMPARE(s.Project().Buildings.Count(), 3u);
    QVERIFY(!s.Project().Buildings.GetByID("B1"));
    QCOMPARE(s.Project().IPNodes.Count(), 6u);
    QCOMPARE(s.Project().IPNodes.GetNodeByID("U3")->Building, std::string());
    QCOMPARE(RowOf(page->Data(), "ID", "B1"), -1);
    // The IP node grid keeps neither the building among its choices nor in its rows.
    auto* ip = qobject_cast<TIPNodeConfigFrame*>(s.Content<TProjectContentFrame>()->Page("Page_IPNode"));
    const TGridColumn& choices = ip->Grid()->Model()->Column(ip->Grid()->ColumnOf("Building"));
    for (const TChoiceItem& c : choices.Choices) QVERIFY(c.Value != TFieldValue{std::string("B1")});
    QCOMPARE(Cell(ip->Data(), "ID", "U3", "Building"), std::string());
    QCOMPARE(Labels(s.Frame.Tree().Root()), (std::vector<std::string>{"10-Nine", "2-South", "3-south", unassigned}));
    QCOMPARE(Labels(s.RootChild(unassigned)),
             (std::vector<std::string>{"1(" + s.Addr(11) + ") Unit1", "3(" + s.Addr(10) + ") Unit3",
                                       "4(" + s.Addr(12) + ") Unit4", "9(" + s.Addr(30) + ") Unit9",
                                       "201(" + s.Addr(20) + ") Unit201"}));
  }

  void buildingPagesShowItsStationsAndReloadLazily() {
    TSite s(2, TProjectViewType::pvtBuilding);
    TBuildingContentFrame* f = OpenBuilding(s, "1-North");
    QVERIFY(f);
    QStringList names;
    for (int i = 0; i < f->Tabs()->count(); ++i) names << f->Tabs()->widget(i)->objectName();
    QCOMPARE(names, (QStringList{"Page_IPNode", "Page_DoorStation", "Page_IndoorMonitor", "Page_RoomTable", "Page_NameList"}));
    TMyADODataSet& ds = f->DSList()->Data();
    QCOMPARE(Column(ds, "NodeType"), (std::vector<std::string>{"CS", "DSIM_DS", "DSIM_DS", "DS"}));
    QCOMPARE(Column(ds, "Address"), (std::vector<std::string>{"01", "01", "02", "03"}));
    QCOMPARE(Column(f->IMList()->Data(), "NodeType"), (std::vector<std::string>{"DSIM_IM", "DSIM_IM"}));
    QCOMPARE(Column(f->NameList()->Data(), "LogicAddr"), (std::vector<std::string>{"05", "128", "00"}));
    QCOMPARE(f->RoomTable()->Data().ViewRowCount(), 7);
    QCOMPARE(f->IPNodes()->Data().ViewRowCount(), 4);

    // A unit added in the building's IP node grid belongs to the building and shows under it.
    TIPNodeConfigFrame* ip = f->IPNodes();
    f->SetActivePage("Page_IPNode");
    ip->AddRow();
    const int row = ip->Grid()->CurrentRow();
    QVERIFY(Type(ip->Grid(), row, "NodeID", "7"));
    QVERIFY(Type(ip->Grid(), row, "NodeName", "Added"));
    QVERIFY(ip->Grid()->PostPending());
    TIPNode* added = s.Project().IPNodes.GetNodeByNodeID(7);
    QVERIFY(added);
    QCOMPARE(added->Building, std::string("B1"));
    QVERIFY(f->ReloadPending("Page_DoorStation") && f->ReloadPending("Page_NameList"));

    // Deleting the DS & IM unit there: the other pages keep their rows until shown.
    QVERIFY(ip->Grid()->MoveTo(RowOf(ip->Data(), "ID", "U3")));
    s.Boxes.QueueAnswer(TYNCAnswer::Yes);
    ip->DeleteRow();
    QVERIFY(!s.Project().IPNodes.GetNodeByID("U3"));
    QTest::qWait(0);  // the tree may replace nothing here: the building stays selected
    QCOMPARE(s.Content<TBuildingContentFrame>(), f);
    QCOMPARE(Labels(s.RootChild("1-North")),
             (std::vector<std::string>{"1(" + s.Addr(11) + ") Unit1", "4(" + s.Addr(12) + ") Unit4",
                                       "7(" + s.Addr(1) + ") Added", "201(" + s.Addr(20) + ") Unit201"}));  // Add proposed the first free host
    QCOMPARE(ds.ViewRowCount(), 4);
    f->SetActivePage("Page_DoorStation");
    QCOMPARE(Column(ds, "NodeType"), (std::vector<std::string>{"CS", "DS"}));
    QVERIFY(!f->ReloadPending("Page_DoorStation"));
    QVERIFY(f->ReloadPending("Page_IndoorMonitor"));
    QCOMPARE(f->IMList()->Data().ViewRowCount(), 2);
    f->SetActivePage("Page_IndoorMonitor");
    QCOMPARE(f->IMList()->Data().ViewRowCount(), 0);
    f->SetActivePage("Page_NameList");
    QCOMPARE(Column(f->NameList()->Data(), "NodeType"), (std::vector<std::string>{"GL"}));
  }

  void stationEditsReachModelAndOtherPages() {
    TSite s(3, TProjectViewType::pvtBuilding);
    TBuildingContentFrame* f = OpenBuilding(s, "1-North");
    f->SetActivePage("Page_DoorStation");
    TDataSetGrid* dsGrid = f->DSList()->Grid();
    TMyADODataSet& rooms = f->RoomTable()->Data();

    // A door station renamed in the list: the room table follows at once.
    QVERIFY(Type(dsGrid, RowOf(f->DSList()->Data(), "ID", "D2"), "Name", "Gate"));
    QVERIFY(dsGrid->PostPending());
    QCOMPARE(s.Station("U3", "D2")->Name, std::string("Gate"));
    QCOMPARE(Cell(rooms, "ID", "D2", "Name"), std::string("Gate"));
    QVERIFY(s.Project().Modifyed);

    // A monitor's input in the room table: the monitor list and the name list follow.
    QVERIFY(Type(f->RoomTable()->Grid(), RowOf(rooms, "ID", "M2"), "Input", "0128"));
    QVERIFY(f->RoomTable()->Grid()->PostPending());
    QCOMPARE(s.Station("U3", "M2")->Input, std::string("0128"));
    QCOMPARE(Cell(f->IMList()->Data(), "ID", "M2", "Input"), std::string("0128"));
    QCOMPARE(Cell(f->NameList()->Data(), "ID", "M2", "Input"), std::string("0128"));

    // The guard unit renamed in the name list: its row in the building's IP node grid follows.
    QVERIFY(Type(f->NameList()->Grid(), RowOf(f->NameList()->Data(), "ID", "U201"), "Name", "Lodge"));
    QVERIFY(f->NameList()->Grid()->PostPending());
    QCOMPARE(s.Project().IPNodes.GetNodeByID("U201")->Name, std::string("Lodge"));
    QCOMPARE(Cell(f->IPNodes()->Data(), "ID", "U201", "NodeName"), std::string("Lodge"));
    QCOMPARE(Cell(rooms, "ID", "U201", "Name"), std::string("Lodge"));

    // An edit left pending in the list is kept when another tree node is selected.
    QVERIFY(Type(dsGrid, RowOf(f->DSList()->Data(), "ID", "D3"), "Name", "Back door"));
    s.Frame.SelectNode(s.RootChild("2-South"));
    QCOMPARE(s.Station("U4", "D3")->Name, std::string("Back door"));
    QVERIFY(s.Content<TBuildingContentFrame>() != nullptr);
    // ... and the page last shown is the one the next building opens on.
    QCOMPARE(s.Content<TBuildingContentFrame>()->ActivePageName(), std::string("Page_DoorStation"));
  }

  // Frame writes leave the user's rows alone: building edits during a running
  // Check Online change only the IP node grid's Building choices and labels
  // (ticks, states and the run stay), and a row added to a building's grid
  // during its check stays pending without a box.
  void buildingEditsAndChecksLeaveTheUsersRowsAlone() {
    TSite s(5, TProjectViewType::pvtIP);
    TDevSimOptions o;
    o.Faults[s.Addr(12)].Absent = true;  // unit 4 does not answer
    TDevSim sim(o);
    std::string why;
    QVERIFY2(sim.LoadProject(s.File, &why) && sim.Start(&why), why.c_str());
    auto errors = [&] {
      int n = 0;
      for (const auto& r : s.Boxes.Records()) n += r.Kind == TMsgBoxKind::Error ? 1 : 0;
      return n;
    };

    TBuildingConfigFrame* buildings = BuildingPage(s);
    auto* content = s.Content<TProjectContentFrame>();
    auto* ip = qobject_cast<TIPNodeConfigFrame*>(content->Page("Page_IPNode"));
    content->SetActivePage("Page_IPNode");
    ip->Button("DM_Btn_SelAll")->click();
    QSignalSpy done(ip, &TIPNodeConfigFrame::RunFinished);
    ip->Button("DM_Btn_CheckOnline")->click();
    QVERIFY(ip->Running());
    content->SetActivePage("Page_Building");
    TDataSetGrid* g = buildings->Grid();
    buildings->AddRow();
    QVERIFY(Type(g, 3, "BuildingNo", "4"));
    QVERIFY(Type(g, 3, "BuildingName", "West"));
    QVERIFY(g->PostPending());
    QVERIFY(Type(g, RowOf(buildings->Data(), "ID", "B2"), "BuildingName", "Southside"));
    QVERIFY(g->PostPending());
    QVERIFY(g->MoveTo(RowOf(buildings->Data(), "ID", "B1")));
    s.Boxes.QueueAnswer(TYNCAnswer::Yes);
    buildings->DeleteRow();
    QVERIFY(ip->Running());
    QVERIFY(done.wait(30000));
    QCOMPARE(errors(), 0);
    QCOMPARE(Column(ip->Data(), "Selected"), std::vector<std::string>(6, Cell(ip->Data(), "ID", "U1", "Selected")));
    QVERIFY(ip->Data().ViewValue(0, ip->Data().FieldByName("Selected").Index()) == TFieldValue{true});
    QCOMPARE(Cell(ip->Data(), "ID", "U1", "State"), std::string("1"));
    QCOMPARE(Cell(ip->Data(), "ID", "U4", "State"), std::string("2"));
    // The labels follow: U5 shows the new name, U1 lost its deleted building.
    TDataSetModel* m = ip->Grid()->Model();
    auto label = [&](const std::string& id) {
      return m->data(m->index(RowOf(ip->Data(), "ID", id), m->ColumnOf("Building")), Qt::DisplayRole).toString();
    };
    QCOMPARE(label("U5"), QString("Southside"));
    QCOMPARE(label("U1"), QString());
    QStringList choices;
    for (const TChoiceItem& c : m->Column(m->ColumnOf("Building")).Choices) choices << QString::fromStdString(c.Caption());
    QCOMPARE(choices, (QStringList{"", "Southside", "West", "Nine"}));

    // A building's own grid: Add while its check runs, type, and nothing is posted or refused.
    s.Frame.SetViewType(TProjectViewType::pvtBuilding);
    TBuildingContentFrame* f = OpenBuilding(s, "2-Southside");
    QVERIFY(f);
    TIPNodeConfigFrame* grid = f->IPNodes();
    QSignalSpy checked(grid, &TIPNodeConfigFrame::RunFinished);
    grid->Button("DM_Btn_CheckOnline")->click();
    QVERIFY(grid->Running());
    grid->Button("DM_Btn_Add")->click();
    QCOMPARE(grid->Data().State(), TDataSetState::dsInsert);
    const int row = grid->Data().ViewCurrentRow();
    QVERIFY(Type(grid->Grid(), row, "NodeName", "Half typed"));
    QVERIFY(checked.wait(30000));
    QCOMPARE(errors(), 0);
    QCOMPARE(grid->Data().State(), TDataSetState::dsInsert);
    QCOMPARE(grid->Data().FieldByName("NodeName").AsString(), std::string("Half typed"));
    QCOMPARE(Cell(grid->Data(), "ID", "U5", "State"), std::string("1"));
    sim.Stop();
  }

  void checkOnlineMarksEachStationOnlineOrOffline() {
    TSite s(4, TProjectViewType::pvtBuilding);
    const std::string store = (std::filesystem::temp_directory_path() / ("kvbld-" + std::to_string(::getpid()))).string();
    TDevSimOptions o;
    o.StoreDir = store;
    o.Faults[s.Addr(12)].Absent = true;  // the door-station unit 4 is switched off
    TDevSim sim(o);
    std::string why;
    QVERIFY2(sim.LoadProject(s.File, &why) && sim.Start(&why), why.c_str());

    TBuildingContentFrame* f = OpenBuilding(s, "1-North");
    for (TStationListFrame* list : {static_cast<TStationListFrame*>(f->DSList()), static_cast<TStationListFrame*>(f->IMList())}) {
      list->CheckTimeOut = 1500;
      list->CheckOnline();
      QVERIFY(list->Checking());
      QVERIFY(!list->CheckButton()->isEnabled());
      // A name typed while the check runs stays pending: the states go beside it.
      QVERIFY(Type(list->Grid(), 0, "Name", "Typed"));
      QTRY_VERIFY_WITH_TIMEOUT(!list->Checking(), 20000);
      QVERIFY(list->CheckButton()->isEnabled());
      QCOMPARE(list->Data().State(), TDataSetState::dsEdit);
      QCOMPARE(Column(list->Data(), "Name")[0], std::string("Typed"));
      list->Data().Cancel();
    }
    // CS 01 answers at 320, DS 01/02 of the DS & IM unit at 320/321; unit 4 does not answer.
    QCOMPARE(Column(f->DSList()->Data(), "State"), (std::vector<std::string>{"1", "1", "1", "2"}));
    // Monitors 05 and 128 answer at their own addresses.
    QCOMPARE(Column(f->IMList()->Data(), "State"), (std::vector<std::string>{"1", "1"}));
    QVERIFY(s.Boxes.Records().empty());
    sim.Stop();
    std::filesystem::remove_all(store);
  }
};

QTEST_MAIN(BuildingFramesTest)
#include "building_frames_test.moc"
