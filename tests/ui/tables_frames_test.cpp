// The gateway table, room table and name list of the project page: which
// rows each shows, edits written into the model, the cross-updates between
// them and the IP node grid, lazy reloads, and rows whose object vanished.
#include <QTest>

#include "ui/project/GatewayTableFrame.h"
#include "ui/project/IPNodeConfigFrame.h"
#include "ui/project/NameListFrame.h"
#include "ui/project/ProjectContentFrame.h"
#include "ui/project/RoomTableFrame.h"
#include "SiteFixture.h"

class TablesFramesTest : public QObject {
  Q_OBJECT

  struct TPages {
    explicit TPages(TSite& s) {
      s.Frame.SelectNode(s.Frame.Tree().Root());
      Frame = s.Content<TProjectContentFrame>();
      IP = qobject_cast<TIPNodeConfigFrame*>(Frame->Page("Page_IPNode"));
      Gateway = qobject_cast<TGatewayTableFrame*>(Frame->Page("Page_GatewayTable"));
      Rooms = qobject_cast<TRoomTableFrame*>(Frame->Page("Page_RoomTable"));
      Names = qobject_cast<TNameListFrame*>(Frame->Page("Page_NameList"));
      // A grid page fills when first shown: show each once, as a user would.
      const std::string first = Frame->ActivePageName();
      for (const char* page : {"Page_IPNode", "Page_GatewayTable", "Page_RoomTable", "Page_NameList"})
        Frame->SetActivePage(page);
      Frame->SetActivePage(first);
    }
    TProjectContentFrame* Frame;
    TIPNodeConfigFrame* IP;
    TGatewayTableFrame* Gateway;
    TRoomTableFrame* Rooms;
    TNameListFrame* Names;
  };

  // Types into the row of `id` and posts it.
  static bool Edit(TDataSetGrid* g, const std::string& id, const std::string& field, const QString& text) {
    return Type(g, RowOf(*g->DataSet(), "ID", id), field, text) && g->PostPending();
  }

private slots:
  void rowsOfEachTable() {
    TSite s(11, TProjectViewType::pvtIP);
    TPages p(s);
    QCOMPARE(Column(p.Gateway->Data(), "NodeID"), (std::vector<std::string>{"1", "3", "4", "5", "9", "201"}));
    QCOMPARE(Column(p.Rooms->Data(), "ID"), (std::vector<std::string>{"C1", "D1", "D2", "M1", "M2", "D3", "M3", "U201"}));
    QCOMPARE(Column(p.Rooms->Data(), "DeviceRT"), (std::vector<std::string>{"1", "2", "2", "3", "3", "2", "3", "4"}));
    QCOMPARE(Cell(p.Rooms->Data(), "ID", "U201", "LogicAddr"), std::string());
    QCOMPARE(Column(p.Names->Data(), "ID"), (std::vector<std::string>{"M1", "M2", "M3", "U201"}));
    QCOMPARE(Cell(p.Names->Data(), "ID", "U201", "LogicAddr"), std::string("00"));
    QCOMPARE(Column(p.Names->Data(), "NodeType"), (std::vector<std::string>{"DSIM_IM", "DSIM_IM", "IM", "GL"}));
  }

  // An estate's tables hold a row per unit or station: a page not in view is
  // filled when first shown, from the project as it is then.
  void hiddenTablesFillWhenFirstShown() {
    TSite s(14, TProjectViewType::pvtIP);
    s.Frame.SelectNode(s.Frame.Tree().Root());
    auto* frame = s.Content<TProjectContentFrame>();
    frame->SetActivePage("Page_Property");
    s.Frame.SelectNode(s.Frame.Tree().Root()->Child(0));
    s.Frame.SelectNode(s.Frame.Tree().Root());
    frame = s.Content<TProjectContentFrame>();
    QCOMPARE(frame->ActivePageName(), std::string("Page_Property"));
    auto* names = qobject_cast<TNameListFrame*>(frame->Page("Page_NameList"));
    QCOMPARE(names->Data().Active() ? names->Data().GetRecordCount() : 0, 0);
    s.Project().IPNodes.GetNodeByID("U201")->Name = "Lodge";  // changed before the page is first shown
    frame->SetActivePage("Page_NameList");
    QCOMPARE(Column(names->Data(), "ID"), (std::vector<std::string>{"M1", "M2", "M3", "U201"}));
    QCOMPARE(Cell(names->Data(), "ID", "U201", "Name"), std::string("Lodge"));
    QVERIFY(!frame->ReloadPending("Page_NameList"));
  }

  void editsReachModelAndTheOtherTables() {
    TSite s(12, TProjectViewType::pvtIP);
    TPages p(s);
    TIPNode* guard = s.Project().IPNodes.GetNodeByID("U201");

    // The guard unit renamed in the name list: IP node grid, gateway table and room table at once.
    QVERIFY(Edit(p.Names->Grid(), "U201", "Name", "Lodge"));
    QCOMPARE(guard->Name, std::string("Lodge"));
    QVERIFY(s.Project().Modifyed);
    QCOMPARE(Cell(p.IP->Data(), "ID", "U201", "NodeName"), std::string("Lodge"));
    QCOMPARE(Cell(p.Gateway->Data(), "ID", "U201", "Name"), std::string("Lodge"));
    QCOMPARE(Cell(p.Rooms->Data(), "ID", "U201", "Name"), std::string("Lodge"));

    // Its input in the gateway table, stored as typed: name list and room table follow.
    QVERIFY(Edit(p.Gateway->Grid(), "U201", "Input", "12a"));
    QCOMPARE(guard->Input, std::string("12a"));
    QCOMPARE(Cell(p.Names->Data(), "ID", "U201", "Input"), std::string("12a"));
    QCOMPARE(Cell(p.Rooms->Data(), "ID", "U201", "Input"), std::string("12a"));
    QCOMPARE(Cell(p.IP->Data(), "ID", "U201", "Input"), std::string("12a"));

    // Another unit renamed in the gateway table: only the IP node grid follows.
    QVERIFY(Edit(p.Gateway->Grid(), "U3", "Name", "Tower"));
    QCOMPARE(s.Project().IPNodes.GetNodeByID("U3")->Name, std::string("Tower"));
    QCOMPARE(Cell(p.IP->Data(), "ID", "U3", "NodeName"), std::string("Tower"));

    // A monitor in the room table: the name list follows; a common station has no name-list row.
    QVERIFY(Edit(p.Rooms->Grid(), "M1", "Name", "Flat 5"));
    QCOMPARE(s.Station("U3", "M1")->Name, std::string("Flat 5"));
    QCOMPARE(Cell(p.Names->Data(), "ID", "M1", "Name"), std::string("Flat 5"));
    QVERIFY(Edit(p.Rooms->Grid(), "C1", "Input", "77"));
    QCOMPARE(s.Station("U1", "C1")->Input, std::string("77"));
    QCOMPARE(RowOf(p.Names->Data(), "ID", "C1"), -1);

    // ... and back: the name list's monitor edit shows in the room table.
    QVERIFY(Edit(p.Names->Grid(), "M3", "Input", "0507"));
    QCOMPARE(s.Station("U5", "M3")->Input, std::string("0507"));
    QCOMPARE(Cell(p.Rooms->Data(), "ID", "M3", "Input"), std::string("0507"));
  }

  void tablesReloadWhenShownAndSkipVanishedObjects() {
    TSite s(13, TProjectViewType::pvtIP);
    TPages p(s);

    // A unit renamed in the IP node grid: the tables reload the next time their page is shown.
    p.Frame->SetActivePage("Page_IPNode");
    QVERIFY(Edit(p.IP->Grid(), "U201", "NodeName", "Gate house"));
    QVERIFY(p.Frame->ReloadPending("Page_GatewayTable"));
    QCOMPARE(Cell(p.Gateway->Data(), "ID", "U201", "Name"), std::string("Unit201"));
    p.Frame->SetActivePage("Page_GatewayTable");
    QVERIFY(!p.Frame->ReloadPending("Page_GatewayTable"));
    QCOMPARE(Cell(p.Gateway->Data(), "ID", "U201", "Name"), std::string("Gate house"));
    QVERIFY(p.Frame->ReloadPending("Page_NameList"));

    // Leaving a page posts its pending edit.
    QVERIFY(Type(p.Gateway->Grid(), RowOf(p.Gateway->Data(), "ID", "U4"), "Name", "Side"));
    p.Frame->SetActivePage("Page_RoomTable");
    QCOMPARE(s.Project().IPNodes.GetNodeByID("U4")->Name, std::string("Side"));

    // A station that vanished behind the table's back: its edit changes nothing, nothing is reported.
    s.Project().IPNodes.GetNodeByID("U5")->IMNodes()->DeleteByAddr("07");
    QVERIFY(Type(p.Rooms->Grid(), RowOf(p.Rooms->Data(), "ID", "M3"), "Name", "Ghost"));
    s.Project().Modifyed = false;  // the typed cell marked it: only the post is watched here
    QVERIFY(p.Rooms->Grid()->PostPending());
    QVERIFY(!s.Project().Modifyed);
    p.Names->RefreshRow("M3");  // skipped: no object
    QCOMPARE(Cell(p.Names->Data(), "ID", "M3", "Name"), std::string("StM3"));
    QVERIFY(s.Boxes.Records().empty());
  }
};

QTEST_MAIN(TablesFramesTest)
#include "tables_frames_test.moc"
