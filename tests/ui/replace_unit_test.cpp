// A unit's Utility page: "Replace unit…" against the simulator (candidates,
// a line per step, Stop, Retry from the failed step, no closing while it
// runs), the per-unit table and firmware actions, and "Compare…". Units on
// 127.89.<n>.x; the program binds 127.89.<n+100>.1, discovery answers on .2.
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "devsim/DevSim.h"
#include "devsim/DiscoveryResponder.h"
#include "devsim/FactoryUnit.h"
#include "devsim/LibraryDefaults.h"
#include "model/ProjectGenerator.h"
#include "shell/UnitReplacement.h"
#include "ui/device/DeviceContentFrame.h"
#include "ui/device/ReplaceUnitForm.h"
#include "ui/device/UnitUtilityPage.h"
#include "ui/project/ProjectViewFrame.h"
#include "UiFixture.h"

namespace {
const std::string kDSIMView = "4C537C56FD0452DDADE1E8F33A1C48F4";

// Unit 1 (common stations, .1) answers; unit 2 (DS & IM, .2, stored values) has
// failed; factory units are added by the test.
struct TReplaceSite {
  explicit TReplaceSite(int n)
      : Seg("127.89." + std::to_string(n)), Disc("127.89." + std::to_string(n + 100) + ".2"),
        Runtime(TRuntimeOptions{TNetOptions{"127.89." + std::to_string(n + 100) + ".1", "", Disc}}) {
    TNewProjectData d;
    d.Seg[0] = 127, d.Seg[1] = 89, d.Seg[2] = n;
    d.CSCount = 1;
    d.DSIMCount = 1;
    auto p = GetProjectData(d);
    TIPNode* dsim = p->IPNodes.GetNodeByNodeID(2);
    dsim->ViewID = kDSIMView;
    p->ValueStoreManager.CreateNew(dsim->ID)->ParamValues.SetValueByID(100, "9");
    File = Inst.Project("site.pf");
    p->SaveToFile(File);
    Runtime.Lib.LoadLibrary(Inst.Paths.LibPath);

    TDevSimOptions o;
    o.DiscoveryAddress = Disc;
    Sim = std::make_unique<TDevSim>(o);
    Sim->SetPropertyDefaults(LibraryDefaults(Inst.Paths.LibPath));
    TDevSimUnitConfig cs;
    cs.IP = Seg + ".1";
    cs.NodeID = 1;
    cs.IPNodeType = ipntCS;
    Sim->AddUnit(cs);
    Frame.LoadProject(File);
    Frame.resize(1000, 700);
    Frame.show();
  }
  ~TReplaceSite() { Sim->Stop(); }
  void AddFactoryUnit(const std::string& serial, const TDevSimFaults& faults = {}) {
    TDevSimUnitConfig c;
    std::string why;
    QVERIFY(ParseFactoryUnit(serial + "@" + Seg + ".150", 0, c, why));
    c.Faults = faults;
    QVERIFY(Sim->AddUnit(c, &why));
  }
  void Start() { QVERIFY(Sim->Start()); }
  // Selects the unit and waits for its type check to end; its Utility page.
  TUnitUtilityPage* Utility(int nodeID) {
    TTreeNode* root = Frame.Tree().Root();
    for (int i = 0; i < root->Count(); ++i)
      if (root->Child(i)->Item->Ref<TIPNode>()->NodeID == nodeID) Frame.SelectNode(root->Child(i));
    auto* f = qobject_cast<TBaseDeviceContentFrame*>(Frame.ContentFrame());
    if (!f) return nullptr;
    if (!QTest::qWaitFor([f] { return !f->Checking(); }, 20000)) return nullptr;
    f->SetActivePage("Page_Utility");
    return f->UtilityPage();
  }

  std::string Seg, Disc;
  TUiInstall Inst;
  TRuntime Runtime;
  TScriptedMessageBoxes Boxes;
  TMessageBoxesGuard Guard{Boxes};
  std::string File;
  std::unique_ptr<TDevSim> Sim;
  TProjectViewFrame Frame;
};

QStringList States(QTableWidget* steps) {
  QStringList s;
  for (int r = 0; r < steps->rowCount(); ++r) s << steps->item(r, 1)->text();
  return s;
}
}  // namespace

class ReplaceUnitTest : public QObject {
  Q_OBJECT
private slots:
  void replaceRunsItsStepsStopsAndRetriesFromTheFailedStep() {
    TReplaceSite site(1);
    TDevSimFaults refuse;
    refuse.RefuseRequest = 3;  // the table step fails until the unit is mended
    site.AddFactoryUnit("FAC0101", refuse);
    site.Start();
    TUnitUtilityPage* page = site.Utility(2);
    QVERIFY(page);
    QTest::mouseClick(page->Button("DM_RPL_BtnReplace"), Qt::LeftButton);
    TReplaceUnitForm* form = page->ReplaceForm();
    QVERIFY(form && form->isVisible());
    // The answering project unit 1 is no candidate; the factory unit is.
    QTRY_COMPARE_WITH_TIMEOUT(form->CandidateTable()->rowCount(), 1, 5000);
    QCOMPARE(form->CandidateTable()->item(0, 0)->text(), QString("FAC0101"));
    QCOMPARE(form->CandidateTable()->item(0, 5)->text(), QString("factory settings"));
    QVERIFY2(!form->Button("DM_RPL_Start")->isEnabled(), "nothing picked yet");
    form->CandidateTable()->selectRow(0);

    // Stop at once: the running step ends as stopped, the window may close again.
    QTest::mouseClick(form->Button("DM_RPL_Start"), Qt::LeftButton);
    QVERIFY(form->Running());
    QVERIFY(!form->Button("DM_RPL_Close")->isEnabled());
    form->close();
    QVERIFY(form->isVisible());
    QCOMPARE(site.Boxes.Records().back().Text, std::string("A replacement is running: stop it first."));
    QTest::mouseClick(form->Button("DM_RPL_Stop"), Qt::LeftButton);
    QVERIFY(!form->Running());
    QCOMPARE(States(form->StepTable()).first(), QString("Stopped"));

    // Retry: from the stopped step on, until the refused tables.
    QTest::mouseClick(form->Button("DM_RPL_Retry"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form->Running(), 30000);
    QCOMPARE(States(form->StepTable()).mid(0, 4), (QStringList{"Done", "Done", "Done", "Failed"}));
    QVERIFY(form->Button("DM_RPL_Retry")->isEnabled());
    QCOMPARE(site.Sim->Discovery()->Units().back().Nodeid, 2);

    // The window closed, the half-replaced unit (node ID 2 now) is offered again in a new one.
    QTest::mouseClick(form->Button("DM_RPL_Close"), Qt::LeftButton);
    QTRY_VERIFY(!page->ReplaceForm());
    QTest::mouseClick(page->Button("DM_RPL_BtnReplace"), Qt::LeftButton);
    form = page->ReplaceForm();
    QVERIFY(form);
    QTRY_COMPARE_WITH_TIMEOUT(form->CandidateTable()->rowCount(), 1, 5000);
    QCOMPARE(form->CandidateTable()->item(0, 0)->text(), QString("FAC0101"));
    QCOMPARE(form->CandidateTable()->item(0, 3)->text(), QString("2"));
    QCOMPARE(form->CandidateTable()->item(0, 5)->text(), QString("already holds this unit's node ID"));
    form->CandidateTable()->selectRow(0);

    // Mended, the run picks it up: node ID and address are found set.
    const std::string ip = site.Seg + ".2";
    site.Sim->SetFaults(ip, TDevSimFaults{});
    site.Frame.Project()->Modifyed = false;
    QTest::mouseClick(form->Button("DM_RPL_Start"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form->Running(), 30000);
    QCOMPARE(States(form->StepTable()), (QStringList{"Done", "Done", "Done", "Done", "Done", "Skipped", "Done"}));
    QVERIFY(form->Run()->Succeeded());
    QCOMPARE(site.Sim->PropertyValue(ip, 65535, 100), std::string("\x09", 1));
    QVERIFY(site.Sim->Resource(ip, 1001).has_value());
    // The project now knows the new unit, which is then no candidate to replace itself.
    QCOMPARE(site.Frame.Project()->IPNodes.GetNodeByNodeID(2)->Serialno, std::string("FAC0101"));
    QVERIFY(site.Frame.Project()->Modifyed);

    QTest::mouseClick(form->Button("DM_RPL_Close"), Qt::LeftButton);
    QTRY_VERIFY(!page->ReplaceForm());
    QTest::mouseClick(page->Button("DM_RPL_BtnReplace"), Qt::LeftButton);
    form = page->ReplaceForm();
    QVERIFY(form);
    QTRY_VERIFY_WITH_TIMEOUT(form->FoundCount() >= 2, 5000);  // units 1 and 2 have answered
    QCOMPARE(form->CandidateTable()->rowCount(), 0);
    QTest::mouseClick(form->Button("DM_RPL_Close"), Qt::LeftButton);
  }

  void unitActionsShowTheirResultAndCompareOpensTheParameterCompare() {
    TReplaceSite site(2);
    site.Start();
    TUnitUtilityPage* page = site.Utility(1);
    QVERIFY(page);
    struct TStep {
      const char* button;
      QString result;
    } steps[] = {
        {"DM_RPL_BtnCheckAll", "gateway: Not held"},
        {"DM_RPL_BtnDownloadAll", "Synchronized"},
        {"DM_RPL_BtnCheckAll", "Synchronized"},
        {"DM_RPL_BtnFirmware", "Firmware version: V1.0.0"},
    };
    for (const TStep& s : steps) {
      QTest::mouseClick(page->Button(s.button), Qt::LeftButton);
      QVERIFY2(!page->Button("DM_RPL_BtnReplace")->isEnabled(), s.button);
      QTRY_VERIFY_WITH_TIMEOUT(page->Button("DM_RPL_BtnReplace")->isEnabled(), 30000);
      QVERIFY2(page->ResultLabel()->text().startsWith(s.result), qPrintable(page->ResultLabel()->text()));
    }
    QCOMPARE(page->ProgressBar()->value(), 100);

    // Compare… switches to the parameter page and presses its compare, found by name.
    auto* frame = qobject_cast<TBaseDeviceContentFrame*>(site.Frame.ContentFrame());
    auto* compare = new QPushButton(frame->ParameterPage());
    compare->setObjectName("Btn_ParamCompare");
    QSignalSpy clicked(compare, &QPushButton::clicked);
    QTest::mouseClick(page->Button("DM_RPL_BtnCompare"), Qt::LeftButton);
    QCOMPARE(frame->ActivePageName(), std::string("Page_Parameter"));
    QCOMPARE(clicked.count(), 1);
  }
};

QTEST_MAIN(ReplaceUnitTest)
#include "replace_unit_test.moc"
