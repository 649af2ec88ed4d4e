// The station grids in their hosts: the unit frames and the group frames.
// Slots, ticking and unticking with the tree following, the monitor grid's
// columns and choices, and Check Online against the in-process simulator.
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <filesystem>

#include <unistd.h>

#include "devsim/DevSim.h"
#include "library/ViewManager.h"
#include "model/Utility.h"
#include "net/UdpSocket.h"
#include "ui/device/DeviceContentFrame.h"
#include "ui/device/DeviceExchange.h"
#include "ui/project/GroupContentFrame.h"
#include "ui/project/ProjectViewFrame.h"
#include "ui/project/StationConfigFrame.h"
#include "ui/widgets/ActivityIndicator.h"
#include "ui/widgets/DataSetGrid.h"
#include "UiFixture.h"
#include "model/TestUnits.h"

namespace {

using testunits::AddStation;
using testunits::AddUnit;

// Keeps the children in their order, so one comparison checks both which stations are shown and
// how they are sorted.
std::vector<std::string> Labels(const TTreeNode* n) {
  std::vector<std::string> v;
  for (int i = 0; i < n->Count(); ++i) v.push_back(n->Child(i)->Text);
  return v;
}

// A project of a common-station unit (1), a DS & IM unit (3, with an extend
// mode per test), and two guard units, open in the project view frame.
struct TOpen {
  // Defaults are 32 monitor slots, no unicode and no bind address, which puts every unit on
  // 127.0.0.<node ID>.
  explicit TOpen(uint8_t dsimExt = ipemExt_32, bool unicode = false, const std::string& bind = "")
      : Bind(bind), Runtime(TRuntimeOptions{TNetOptions{bind, "", ""}}) {
    // The library is loaded before the project is opened; the ViewID choices checked later come
    // from it.
    Runtime.Lib.LoadLibrary(Inst.Paths.LibPath);
    // Devices serves as the device exchange override for the fixture's whole life; the destructor
    // sets it back to nullptr.
    SetDeviceExchangeOverride(&Devices);
    auto p = std::make_unique<TProject>();
    p->Name = "Stations";
    p->EnableUnicode = unicode;
    TIPNode* cs = AddUnit(*p, 1, ipntCS, UnitIP(1));
    AddStation<TCSNode>(cs->CSNodes(), "01");
    AddStation<TCSNode>(cs->CSNodes(), "04");
    TIPNode* dsim = AddUnit(*p, 3, ipntDSandIM, UnitIP(3), dsimExt);
    AddStation<TDSNode>(dsim->DSNodes(), "01");
    AddStation<TIMNode>(dsim->IMNodes(), "05");
    AddStation<TIMNode>(dsim->IMNodes(), "10");
    AddStation<TIMNode>(dsim->IMNodes(), "40");
    // The two named guard units are the choices offered later in the monitors' Virtual Address
    // column.
    AddUnit(*p, 7, ipntGL, UnitIP(7))->Name = "Gate";
    AddUnit(*p, 201, ipntGL, UnitIP(201))->Name = "Lodge";
    Frame.NewProject(Inst.Project("stations.pf"), std::move(p));
    // Cleared after NewProject, so a later GetModifyed or Modifyed check sees only what the test
    // itself changed.
    Frame.Project()->Modifyed = false;
  }
  ~TOpen() { SetDeviceExchangeOverride(nullptr); }
  std::string UnitIP(int nodeID) const { return Bind.empty() ? "127.0.0." + std::to_string(nodeID) : Net(nodeID); }
  std::string Net(int host) const { return Bind.substr(0, Bind.rfind('.') + 1) + std::to_string(host); }
  // Searches only the root's direct children, matching on the referenced IP node's NodeID; returns
  // nullptr if no unit has that ID.
  TTreeNode* Unit(int nodeID) {
    TTreeNode* root = Frame.Tree().Root();
    for (int i = 0; i < root->Count(); ++i)
      if (root->Child(i)->Item->Ref<TIPNode>()->NodeID == nodeID) return root->Child(i);
    return nullptr;
  }
  TIPNode* Model(int nodeID) { return Frame.Project()->IPNodes.GetNodeByNodeID(nodeID); }
  // Selecting the unit puts its content frame in place; the result is nullptr when that frame is
  // not an IP node content frame.
  TStationConfigFrame* Stations(int nodeID, uint8_t type) {
    Frame.SelectNode(Unit(nodeID));
    auto* f = qobject_cast<TIPNodeContentFrame*>(Frame.ContentFrame());
    return f ? f->StationFrame(type) : nullptr;
  }

  TUiInstall Inst;
  std::string Bind;
  TRuntime Runtime;
  TScriptedMessageBoxes Boxes;
  TMessageBoxesGuard Guard{Boxes};
  TSilentDevices Devices;
  TProjectViewFrame Frame;
};

// Compares the Address field's formatted text, so "01" matches the two-digit address shown in the
// grid; returns -1 when no row has it, and callers don't check for that.
int RowOf(TStationConfigFrame* f, const std::string& addr) {
  TMyADODataSet& d = f->Config().DataSet();
  TField& a = d.FieldByName("Address");
  for (int r = 0; r < d.GetRecordCount(); ++r)
    if (a.FormatText(d.ViewValue(r, a.Index())) == addr) return r;
  return -1;
}

// Clicks the Enabled check box of a slot as the user would.
void Tick(TStationConfigFrame* f, const std::string& addr, bool on) {
  // Goes through the grid model's CheckStateRole on the Enabled column, the same route a click
  // takes; setData must report success.
  TDataSetModel* m = f->Grid()->Model();
  QVERIFY(m->setData(m->index(RowOf(f, addr), f->Grid()->ColumnOf("Enabled")), on ? Qt::Checked : Qt::Unchecked,
                     Qt::CheckStateRole));
}

QString Cell(TStationConfigFrame* f, const std::string& addr, const std::string& field) {
  TDataSetModel* m = f->Grid()->Model();
  return m->data(m->index(RowOf(f, addr), f->Grid()->ColumnOf(field)), Qt::DisplayRole).toString();
}

}  // namespace

class StationFramesTest : public QObject {
  Q_OBJECT

private slots:
  void unitFrameTicksAndUnticksStationsAndTheTreeFollows() {
    TOpen o;
    TStationConfigFrame* f = o.Stations(1, dntCS);
    QVERIFY(qobject_cast<TCSConfigFrame*>(f));
    // Unit 1 has stations only at "01" and "04", but the grid lists four slots.
    QCOMPARE(f->Grid()->Model()->rowCount(), 4);
    QStringList captions;
    for (int c = 0; c < f->Grid()->Model()->columnCount(); ++c)
      captions << f->Grid()->Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(captions, (QStringList{"Enabled", "Address", "Name", "Device Type", "Input", "State", "Brief"}));
    QCOMPARE(f->CheckButton()->text(), QString("Check Online"));
    QCOMPARE(Cell(f, "01", "Name"), QString("S01"));
    // An unticked slot shows its address in the Name column; a ticked one shows the station's
    // stored name.
    QCOMPARE(Cell(f, "03", "Name"), QString("03"));

    // Ticking creates the station with Name and Input both set to the address, inserts it into the
    // tree group in address order and marks the project modified.
    Tick(f, "03", true);
    TBaseDeviceNode* s = o.Model(1)->CSNodes()->GetNodeByAddr("03");
    QVERIFY(s);
    QCOMPARE(s->Name, std::string("03"));
    QCOMPARE(s->Input, std::string("03"));
    // Child 0 of the common-station unit is its station group.
    TTreeNode* group = o.Unit(1)->Child(0);
    QCOMPARE(Labels(group), (std::vector<std::string>{"01 S01", "03", "04 S04"}));
    QVERIFY(o.Frame.GetModifyed());

    // Unticking removes the station from both the model and the tree group.
    Tick(f, "03", false);
    QCOMPARE(o.Model(1)->CSNodes()->GetNodeByAddr("03"), nullptr);
    QCOMPARE(Labels(group), (std::vector<std::string>{"01 S01", "04 S04"}));

    // A name typed into a ticked row goes into the station when the row is left.
    TDataSetModel* m = f->Grid()->Model();
    QVERIFY(m->setData(m->index(RowOf(f, "01"), f->Grid()->ColumnOf("Name")), QString("Concierge"), Qt::EditRole));
    // The typed name reaches the station only when the frame is left; no message box may appear
    // along the way.
    f->QueryLeave();
    QCOMPARE(o.Model(1)->CSNodes()->GetNodeByAddr("01")->Name, std::string("Concierge"));
    QVERIFY(o.Boxes.Records().empty());
  }

  void monitorGridFollowsExtendModeAndOffersItsChoices() {
    for (uint8_t ext : {uint8_t(ipemExt_None), uint8_t(ipemExt_32), uint8_t(ipemExt_128)}) {
      // Unicode is switched on only in the 128-slot pass, the one case where Uni_Name is shown.
      TOpen o(ext, /*unicode=*/ext == ipemExt_128);
      TStationConfigFrame* f = o.Stations(3, dntIM);
      QVERIFY(qobject_cast<TIMConfigFrame*>(f));
      // No extend mode and Ext_32 both give 32 rows; only Ext_128 gives 128.
      const int rows = ext == ipemExt_128 ? 128 : 32;
      QCOMPARE(f->Grid()->Model()->rowCount(), rows);
      QCOMPARE(f->Grid()->isColumnHidden(f->Grid()->ColumnOf("Uni_Name")), ext != ipemExt_128);
      // "40" has a row only with 128 slots; without one it stays in model and tree.
      QCOMPARE(RowOf(f, "40") >= 0, ext == ipemExt_128);
      // The grid's row count never changes the project: all three monitors stay in the model and
      // the tree in every mode.
      QCOMPARE(o.Model(3)->IMNodes()->size(), size_t(3));
      QCOMPARE(Labels(o.Unit(3)->Child(1)), (std::vector<std::string>{"05 S05", "10 S10", "40 S40"}));
    }

    TOpen o(ipemExt_128);
    TStationConfigFrame* f = o.Stations(3, dntIM);
    QCOMPARE(Cell(f, "99", "Address"), QString("99"));
    QCOMPARE(Cell(f, "100", "Address"), QString("100"));
    QStringList captions;
    for (int c = 0; c < f->Grid()->Model()->columnCount(); ++c)
      captions << f->Grid()->Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(captions, (QStringList{"Enabled", "Address", "Name", "DS(unicode)", "Device Type", "Input", "State",
                                    "Virtual Address", "Brief"}));
    Tick(f, "100", true);
    // "100" is placed after "10" and before "40", so the group orders labels as strings, not as
    // numbers.
    QCOMPARE(Labels(o.Unit(3)->Child(1)), (std::vector<std::string>{"05 S05", "10 S10", "100", "40 S40"}));

    // Virtual address: the guard units, stored as the plain node ID.
    TDataSetModel* m = f->Grid()->Model();
    const int va = f->Grid()->ColumnOf("VirtualAddr");
    const TGridColumn& vc = m->Column(va);
    // Three choices: entry 0 and the two guard units; captions pad the node ID to three digits
    // ("007-Gate").
    QCOMPARE(int(vc.Choices.size()), 3);
    QCOMPARE(QString::fromStdString(vc.Choices[1].Caption()), QString("007-Gate"));
    QCOMPARE(QString::fromStdString(vc.Choices[2].Caption()), QString("201-Lodge"));
    // Choice 2 is "201-Lodge"; after QueryLeave the monitor stores just "201", with no padding and
    // no name.
    QVERIFY(m->setData(m->index(RowOf(f, "05"), va), 2, TDataSetModel::ChoiceIndexRole));
    f->QueryLeave();
    auto* mon = static_cast<TIMNode*>(o.Model(3)->IMNodes()->GetNodeByAddr("05"));
    QCOMPARE(mon->VirtualAddr, std::string("201"));

    // A monitor's device type is posted as soon as it is chosen.
    const int vt = f->Grid()->ColumnOf("ViewID");
    const auto& views = m->Column(vt).Choices;
    // The choices are the library's IM views plus one empty entry at index 0.
    QVERIFY(views.size() >= 2);  // the empty entry and the library's IM views
    QCOMPARE(views.size(), ViewLib().GetViewListByClass("IM").size() + 1);
    QVERIFY(m->setData(m->index(RowOf(f, "10"), vt), 1, TDataSetModel::ChoiceIndexRole));
    // Waits until the data set is back in browse state, meaning the edit was posted without a row
    // change.
    QTRY_COMPARE(f->Config().DataSet().State(), TDataSetState::dsBrowse);
    // The stored ViewID is the string value of choice 1.
    QCOMPARE(o.Model(3)->IMNodes()->GetNodeByAddr("10")->ViewID, std::get<std::string>(views[1].Value));
  }

  void groupFrameEditsTheGroupsList() {
    TOpen o;
    const QString longName = "Front door South Stairwell, east side";
    o.Model(3)->DSNodes()->GetNodeByAddr("01")->Name = longName.toStdString();
    // Child 0 of the DS & IM unit is its DS group; selecting a group opens the group content frame
    // rather than the unit's.
    TTreeNode* dsGroup = o.Unit(3)->Child(0);
    o.Frame.SelectNode(dsGroup);
    auto* g = qobject_cast<TGroupContentFrame*>(o.Frame.ContentFrame());
    QVERIFY(g);
    TStationConfigFrame* f = g->StationFrame();
    QVERIFY(qobject_cast<TDSConfigFrame*>(f));
    QCOMPARE(g->ActivePageName(), std::string("Page_DSConfig"));
    QCOMPARE(f->Grid()->Model()->rowCount(), 4);
    QCOMPARE(Cell(f, "01", "Name"), longName);  // shown whole, not cut
    // The Name column is wider than the whole long name, so the text is not cut off in the grid.
    QVERIFY(f->Grid()->columnWidth(f->Grid()->ColumnOf("Name")) > f->Grid()->fontMetrics().horizontalAdvance(longName));
    // The short name is restored so the tree labels compared next read "01 S01".
    o.Model(3)->DSNodes()->GetNodeByAddr("01")->Name = "S01";
    Tick(f, "02", true);
    QVERIFY(o.Model(3)->DSNodes()->GetNodeByAddr("02"));
    QCOMPARE(Labels(dsGroup), (std::vector<std::string>{"01 S01", "02"}));
    Tick(f, "01", false);
    QCOMPARE(Labels(dsGroup), (std::vector<std::string>{"02"}));
    // After ticking "02" and unticking "01", the model keeps just the one station.
    QCOMPARE(o.Model(3)->DSNodes()->size(), size_t(1));
  }

  void checkOnlineShowsEachStationsStateAndMarksTheProject() {
    // The simulator's store directory is made unique per process with the pid and removed at the
    // end; removal errors are collected in ec and ignored.
    const std::string store =
        (std::filesystem::temp_directory_path() / ("kvstationui-" + std::to_string(::getpid()))).string();
    TDevSimOptions so;
    so.StoreDir = store;
    TDevSim sim(so);
    TDevSimUnitConfig c;
    c.IP = "127.58.40.10";
    c.NodeID = 1;
    c.IPNodeType = ipntCS;
    c.Stations = {{320, "CS", ""}};  // "01" answers, "04" does not
    QVERIFY(sim.AddUnit(c));
    std::string why;
    QVERIFY2(sim.Start(&why), why.c_str());

    // The program binds .250 on the simulator's /24; unit 1 is then moved to the simulator's
    // address, since the fixture gave it .1.
    TOpen o(ipemExt_32, false, "127.58.40.250");
    o.Model(1)->IP = "127.58.40.10";
    TStationConfigFrame* f = o.Stations(1, dntCS);
    // Cleared after selecting the unit, so the GetModifyed check below sees only the mark set by
    // Check Online.
    o.Frame.Project()->Modifyed = false;
    o.Frame.show();
    qobject_cast<TPagedContentFrame*>(o.Frame.ContentFrame())->SetActivePage("Page_CSConfig");
    QTest::mouseClick(f->CheckButton(), Qt::LeftButton);
    // Checking and the indicator are both on straight after the click, so the check runs in the
    // background; QTRY waits for it to finish.
    QVERIFY(f->Checking());
    QVERIFY(f->Indicator()->Running());
    QTRY_VERIFY_WITH_TIMEOUT(!f->Checking(), 15000);
    QVERIFY(!f->Indicator()->Running());
    QCOMPARE(Cell(f, "01", "State"), QString("Online"));
    QCOMPARE(Cell(f, "04", "State"), QString("Offline"));
    // Slot "02" has no station, so it gets no state.
    QCOMPARE(Cell(f, "02", "State"), QString());
    QVERIFY(o.Frame.GetModifyed());
    QVERIFY(o.Boxes.Records().empty());
    sim.Stop();
    std::error_code ec;
    std::filesystem::remove_all(store, ec);
  }

  void checkOnlineWithAPortInUseShowsTheError() {
    // Another program holds the check port on the system's address.
    TUdpSocket blocker;
    // The blocker holds UDP port 25000 on the address the program binds, so the frame can't open
    // its own port.
    QVERIFY(blocker.Open("127.58.41.250", 25000));
    TOpen o(ipemExt_32, false, "127.58.41.250");
    TStationConfigFrame* f = o.Stations(1, dntCS);
    QTest::mouseClick(f->CheckButton(), Qt::LeftButton);
    // When the port fails to open, no check starts and exactly one message box shows the error.
    QVERIFY(!f->Checking());
    QCOMPARE(o.Boxes.Texts(), (std::vector<std::string>{"Can't open UDP transfer port!"}));
  }
};

QTEST_MAIN(StationFramesTest)
#include "station_frames_test.moc"
