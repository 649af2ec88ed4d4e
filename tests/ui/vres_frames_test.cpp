// The "Video Resources" page of the unit frames: default resources the first
// time, the property rule, and mapping across units through the selection
// window, with the clean-up when a mapped resource is unticked.
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "model/Utility.h"
#include "ui/device/DeviceContentFrame.h"
#include "ui/device/DeviceExchange.h"
#include "ui/project/ProjectViewFrame.h"
#include "ui/project/SelectVResForm.h"
#include "ui/project/StationConfigFrame.h"
#include "ui/project/VResConfigFrame.h"
#include "ui/widgets/DataSetGrid.h"
#include "UiFixture.h"
#include "model/TestUnits.h"

namespace {

using testunits::AddUnit;

// Unit 1: common stations "01" and "03", no resources yet. Unit 2: monitors
// only, no resources yet. Unit 3: a DS & IM unit with a public camera.
struct TOpen {
  TOpen() {
    SetDeviceExchangeOverride(&Devices);
    auto p = std::make_unique<TProject>();
    TIPNode* cs = AddUnit(*p, 1, ipntCS);
    testunits::AddStation<TCSNode>(cs->CSNodes(), "01");
    testunits::AddStation<TCSNode>(cs->CSNodes(), "03");
    AddUnit(*p, 2, IpntIM);
    TIPNode* dsim = AddUnit(*p, 3, ipntDSandIM);
    auto r = std::make_unique<TVideoResource>();
    r->ID = GetGUIDStr();
    r->ResID = 6;
    r->Name = "Yard camera";
    r->ResType = rtCAM;
    r->ResProp = rpPublic;
    r->Enabled = true;
    dsim->VideoResources.SortAdd(std::move(r));
    Frame.NewProject(Inst.Project("vres.pf"), std::move(p));
    Frame.Project()->Modifyed = false;
    Frame.resize(1200, 700);
    Frame.show();
  }
  ~TOpen() { SetDeviceExchangeOverride(nullptr); }
  TTreeNode* Unit(int nodeID) {
    TTreeNode* root = Frame.Tree().Root();
    for (int i = 0; i < root->Count(); ++i)
      if (root->Child(i)->Item->Ref<TIPNode>()->NodeID == nodeID) return root->Child(i);
    return nullptr;
  }
  TIPNode* Model(int nodeID) { return Frame.Project()->IPNodes.GetNodeByNodeID(nodeID); }
  TIPNodeContentFrame* Select(int nodeID) {
    Frame.SelectNode(Unit(nodeID));
    return qobject_cast<TIPNodeContentFrame*>(Frame.ContentFrame());
  }
  TVResConfigFrame* VRes(int nodeID) {
    TIPNodeContentFrame* f = Select(nodeID);
    f->SetActivePage("Page_VRes");
    return f->VResFrame();
  }

  TUiInstall Inst;
  TRuntime Runtime;
  TScriptedMessageBoxes Boxes;
  TMessageBoxesGuard Guard{Boxes};
  TSilentDevices Devices;
  TProjectViewFrame Frame;
};

QModelIndex Index(TVResConfigFrame* f, int resID, const std::string& column) {
  return f->Grid()->Model()->index(resID - 1, f->Grid()->ColumnOf(column));
}

QString Cell(TVResConfigFrame* f, int resID, const std::string& column) {
  return f->Grid()->Model()->data(Index(f, resID, column), Qt::DisplayRole).toString();
}

void Tick(TVResConfigFrame* f, int resID, bool on) {
  QVERIFY(f->Grid()->Model()->setData(Index(f, resID, "Enabled"), on ? Qt::Checked : Qt::Unchecked,
                                      Qt::CheckStateRole));
}

void ChooseProp(TVResConfigFrame* f, int resID, int prop) {
  QVERIFY(f->Grid()->Model()->setData(Index(f, resID, "ResProp"), prop, TDataSetModel::ChoiceIndexRole));
  f->QueryLeave();
}

// Clicks a mapping button in one of the two mapping cells of a slot.
void Click(TVResConfigFrame* f, int resID, const char* column, int button) {
  TDataSetGrid* g = f->Grid();
  QModelIndex i = Index(f, resID, column);
  g->scrollTo(i);
  QRect r = TVResConfigFrame::MapButtonRect(g->visualRect(i), button);
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
}

// Runs `inWindow` on the selection window once it is open modally.
void WhenSelectionOpens(const std::function<void(TSelectVResForm&)>& inWindow, bool* seen) {
  QTimer::singleShot(0, [inWindow, seen] {
    auto* form = qobject_cast<TSelectVResForm*>(QApplication::activeModalWidget());
    *seen = form != nullptr;
    if (!form) return;
    inWindow(*form);
  });
}

}  // namespace

class VResFramesTest : public QObject {
  Q_OBJECT

private slots:
  void firstShowingCreatesTheDefaultResources() {
    TOpen o;
    TVResConfigFrame* f = o.VRes(1);
    QVERIFY(f);
    QStringList captions;
    for (int c = 0; c < f->Grid()->Model()->columnCount(); ++c)
      if (!f->Grid()->isColumnHidden(c))
        captions << f->Grid()->Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(captions, (QStringList{"Enabled", "Res ID", "Name", "Map Node Name", "Map Video Resource", "Property"}));
    TVideoResources& res = o.Model(1)->VideoResources;
    QCOMPARE(res.size(), size_t(24));
    QVERIFY(res.FindByResID(1)->Enabled && res.FindByResID(3)->Enabled);
    QCOMPARE(res.FindByResID(3)->ResProp, rpPublic);
    QVERIFY(!res.FindByResID(2)->Enabled);
    QCOMPARE(Cell(f, 3, "ResProp"), QString("Public"));
    QCOMPARE(Cell(f, 2, "ResProp"), QString());
    QCOMPARE(Cell(f, 24, "Name"), QString("VRES_QSW4"));
    QVERIFY(o.Frame.GetModifyed());

    o.Frame.Project()->Modifyed = false;
    o.VRes(2);
    QCOMPARE(o.Model(2)->VideoResources.size(), size_t(24));
    QVERIFY(!o.Frame.GetModifyed());
    // A unit that has resources gets no more.
    o.VRes(3);
    QCOMPARE(o.Model(3)->VideoResources.size(), size_t(1));
  }

  void propertyRuleOnTheGrid() {
    TOpen o;
    TVResConfigFrame* f = o.VRes(2);
    Tick(f, 7, true);
    QCOMPARE(Cell(f, 7, "ResProp"), QString("Private"));
    ChooseProp(f, 7, rpMap);  // no mapping: Map cannot be chosen by hand
    QCOMPARE(Cell(f, 7, "ResProp"), QString("Private"));
    ChooseProp(f, 7, rpPublic);
    QCOMPARE(o.Model(2)->VideoResources.FindByResID(7)->ResProp, rpPublic);
    ChooseProp(f, 8, rpPublic);  // disabled: stays empty
    QCOMPARE(Cell(f, 8, "ResProp"), QString());
  }

  void mappingAcrossUnitsWithTheSelectionWindow() {
    TOpen o;
    o.VRes(1);  // unit 1 gets its defaults: 1 and 3 public
    TVResConfigFrame* f = o.VRes(2);
    Tick(f, 5, true);

    // Closing the window without OK changes nothing.
    bool seen = false;
    WhenSelectionOpens([](TSelectVResForm& w) { w.reject(); }, &seen);
    Click(f, 5, "MapNodeName", TVResConfigFrame::kSelectButton);
    QVERIFY(seen);
    QCOMPARE(o.Model(2)->VideoResources.FindByResID(5)->ResProp, rpPrivate);

    QStringList listed;
    WhenSelectionOpens(
        [&](TSelectVResForm& w) {
          TDataSetModel* m = w.Grid()->Model();
          for (int r = 0; r < m->rowCount(); ++r)
            listed << m->data(m->index(r, 0), Qt::DisplayRole).toString() + "/" +
                          m->data(m->index(r, 3), Qt::DisplayRole).toString() + "/" +
                          m->data(m->index(r, 5), Qt::DisplayRole).toString();
          QVERIFY(w.Grid()->MoveTo(1));
          QTest::mouseClick(w.OKButton(), Qt::LeftButton);
        },
        &seen);
    Click(f, 5, "MapVResName", TVResConfigFrame::kSelectButton);
    // Node ID / Res ID / Res Type of every public resource, units in list order.
    QCOMPARE(listed, (QStringList{"1/1/2", "1/3/2", "3/6/3"}));
    TVideoResource* mapped = o.Model(2)->VideoResources.FindByResID(5);
    TVideoResource* source = o.Model(1)->VideoResources.FindByResID(3);
    QCOMPARE(mapped->MapNodeID, o.Model(1)->ID);
    QCOMPARE(mapped->MapResID, source->ID);
    QCOMPARE(mapped->ResProp, rpMap);
    QCOMPARE(Cell(f, 5, "MapNodeName"), QString("Unit 1"));
    QCOMPARE(Cell(f, 5, "MapVResName"), QString("VRES_DS3"));
    QCOMPARE(Cell(f, 5, "ResProp"), QString("Map"));
    ChooseProp(f, 5, rpPublic);  // a mapped slot stays Map
    QCOMPARE(mapped->ResProp, rpMap);

    // The clear button: an enabled slot ends Private.
    Click(f, 5, "MapVResName", TVResConfigFrame::kClearButton);
    QCOMPARE(mapped->ResProp, rpPrivate);
    QVERIFY(mapped->MapNodeID.empty());
    QCOMPARE(Cell(f, 5, "MapNodeName"), QString());

    // Mapped again, then the source is unticked on its own unit's page.
    QVERIFY(f->Grid()->MoveTo(0));  // a click on another row's button works on that row
    seen = false;
    WhenSelectionOpens([](TSelectVResForm& w) { w.accept(); }, &seen);  // first row: unit 1, resource 1
    Click(f, 5, "MapNodeName", TVResConfigFrame::kSelectButton);
    QVERIFY(seen);
    QCOMPARE(mapped->MapResID, o.Model(1)->VideoResources.FindByResID(1)->ID);
    TVResConfigFrame* f1 = o.VRes(1);
    Tick(f1, 1, false);
    QVERIFY(!mapped->Enabled);
    QVERIFY(mapped->MapNodeID.empty());
    QCOMPARE(mapped->ResProp, rpNone);
    QVERIFY(o.Boxes.Records().empty());
  }

  void deletingAStationDisablesItsResourceOnThePage() {
    TOpen o;
    TIPNodeContentFrame* frame = o.Select(1);
    TVResConfigFrame* f = frame->VResFrame();
    QCOMPARE(Cell(f, 3, "ResProp"), QString("Public"));
    TStationConfigFrame* cs = frame->StationFrame(dntCS);
    TDataSetModel* m = cs->Grid()->Model();
    QVERIFY(m->setData(m->index(2, cs->Grid()->ColumnOf("Enabled")), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!o.Model(1)->VideoResources.FindByResID(3)->Enabled);
    QCOMPARE(f->Grid()->Model()->data(Index(f, 3, "Enabled"), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(Cell(f, 3, "ResProp"), QString());
  }
};

QTEST_MAIN(VResFramesTest)
#include "vres_frames_test.moc"
