// The windows over many units: "Apply to Other Units…" and "Compare…" of the
// device pages, and the staged firmware rollout of the upgrade windows,
// driven through their buttons against simulated units on 127.86.<n>.x.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "devsim/DevSim.h"
#include "devsim/LibraryDefaults.h"
#include "engines/EngineRuntime.h"
#include "engines/TestPackage.h"
#include "library/DevicePage.h"
#include "model/Project.h"
#include "model/ParamValueStore.h"
#include "shell/ProjectTreeDevice.h"
#include "ui/device/BulkApplyForm.h"
#include "ui/device/DeviceExchange.h"
#include "ui/device/DeviceParamFrame.h"
#include "ui/device/DevicePropertyFrame.h"
#include "ui/device/ParamCompareForm.h"
#include "ui/device/PropertyGrid.h"
#include "ui/download/FirmwareDownloadForm.h"
#include "ui/download/UpgradeSelForm.h"
#include "UiFixture.h"

namespace {

// The two views of the DS & IM unit: the newer holds camera items (150..) the older lacks.
const std::string kNewView = "4C537C56FD0452DDADE1E8F33A1C48F4";
const std::string kOldView = "30F1F94ABC735A5B9C32FB736A73AAB5";

// Units 1 to 5 on 127.86.<n>.<node ID + 1>: 1 (the page's), 2 of the older view,
// 3 acknowledging writes but keeping its values, 4 not there, 5 without a view.
struct TFleet {
  explicit TFleet(int n) : Prefix("127.86." + std::to_string(n) + "."), Runtime(TRuntimeOptions{TNetOptions{Prefix + "250", "", ""}}) {
    Runtime.Lib.LoadLibrary(Inst.Paths.LibPath);
    TDevSimOptions o;
    Sim = std::make_unique<TDevSim>(o);
    Sim->SetPropertyDefaults(LibraryDefaults(Inst.Paths.LibPath));
    const char* views[] = {"", kNewView.c_str(), kOldView.c_str(), kNewView.c_str(), kNewView.c_str(), ""};
    for (int id = 1; id <= 5; ++id) {
      if (id != 4) {
        TDevSimUnitConfig u;
        u.IP = IP(id);
        u.NodeID = id;
        u.IPNodeType = ipntDSandIM;
        if (id == 3) u.Faults = TDevSimFaults{}, u.Faults->KeepValues = true;
        if (!Sim->AddUnit(u)) throw std::runtime_error("simulator unit");
      }
      auto node = std::make_unique<TIPNode>();
      node->ID = "U" + std::to_string(id);
      node->NodeID = id;
      node->Name = "Unit" + std::to_string(id);
      node->IP = IP(id);
      node->ViewID = views[id];
      node->SetIPNodeType(ipntDSandIM);
      Project.IPNodes.SortAdd(std::move(node));
    }
    std::string why;
    if (!Sim->Start(&why)) throw std::runtime_error("simulator: " + why);
  }
  ~TFleet() { Sim->Stop(); }
  std::string IP(int nodeID) const { return Prefix + std::to_string(nodeID + 1); }
  TStoreValues* Stored(int nodeID) {
    TDeviceValueStore* s = Project.ValueStoreManager.GetByID("U" + std::to_string(nodeID));
    return s ? &s->ParamValues : nullptr;
  }

  // A page of unit 1 on its own, as the unit's content frame shows it.
  template <class TPage>
  std::unique_ptr<TPage> Page() {
    auto page = std::make_unique<TPage>();
    TIPNode* unit = Project.IPNodes.GetNodeByNodeID(1);
    page->SetDevice(GetDeviceIdentity(titIPNode_DSIM, unit, nullptr), unit, &Project);
    page->LoadView(kNewView);
    page->resize(1000, 700);
    page->show();
    return page;
  }

  std::string Prefix;
  TUiInstall Inst;
  TScriptedMessageBoxes Boxes;
  TMessageBoxesGuard Guard{Boxes};
  TRuntime Runtime;
  std::unique_ptr<TDevSim> Sim;
  TProject Project;
};

void Click(QAbstractButton* b) {
  QVERIFY(b && b->isVisible() && b->isEnabled());
  QTest::mouseClick(b, Qt::LeftButton);
}

int RowOf(QTableWidget* g, int col, const QString& text) {
  for (int r = 0; r < g->rowCount(); ++r)
    if (g->item(r, col) && g->item(r, col)->text() == text) return r;
  return -1;
}

QString Text(QTableWidget* g, int row, int col) { return row < 0 ? "<no row>" : g->item(row, col)->text(); }

// The same for the windows' model-based lists.
int RowOf(QTableView* v, int col, const QString& text) {
  for (int r = 0; r < v->model()->rowCount(); ++r)
    if (v->model()->index(r, col).data().toString() == text) return r;
  return -1;
}
QString Text(QTableView* v, int row, int col) {
  return row < 0 ? "<no row>" : v->model()->index(row, col).data().toString();
}
Qt::CheckState Tick(QTableView* v, int row) {
  return static_cast<Qt::CheckState>(v->model()->index(row, 0).data(Qt::CheckStateRole).toInt());
}
bool Tickable(QTableView* v, int row) { return v->model()->flags(v->model()->index(row, 0)) & Qt::ItemIsUserCheckable; }

// A parameter file of `view` with one value set; empty when the view is missing.
std::string ParamFile(const std::string& file, const std::string& view, int32_t id, const std::string& value) {
  TDevicePage p(ptParameter);
  p.SetViewID(view);
  if (!p.LoadContent()) return {};
  p.Values().GetItemByID(id)->SetValueStr(value);
  p.SaveParamFile(file);
  return file;
}

void SetTick(QTableWidget* g, int row, bool on) { g->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked); }
void SetTick(QTableView* v, int row, bool on) {
  QVERIFY(v->model()->setData(v->model()->index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
}

}  // namespace

class FleetWindowsTest : public QObject {
  Q_OBJECT

private slots:
  // The page's edited items go to every unit whose view takes them; each row
  // ends with its own result, and Retry failed runs only the failed rows.
  void applyToOtherUnitsWritesVerifiesAndStores() {
    TFleet fleet(1);
    auto page = fleet.Page<TDeviceParamFrame>();
    QVERIFY(page->HasView());
    qobject_cast<QSpinBox*>(page->Grid()->EditorOf(100))->setValue(9);
    qobject_cast<QSpinBox*>(page->Grid()->EditorOf(121))->setValue(300);
    QCOMPARE(page->BulkApplyButton()->objectName(), QString("Btn_BulkApply"));
    Click(page->BulkApplyButton());
    auto* form = page->findChild<TBulkApplyForm*>();
    QVERIFY(form && form->isVisible());
    int changes = 0;
    const auto report = form->OnProjectChange;
    form->OnProjectChange = [&] {
      ++changes;
      report();
    };

    // The edited items come ticked, the rest not.
    QTableWidget* items = form->ItemGrid();
    QStringList ticked;
    for (int r = 0; r < items->rowCount(); ++r)
      if (items->item(r, 0)->checkState() == Qt::Checked) ticked << Text(items, r, TBulkApplyForm::colItemID);
    QCOMPARE(ticked, (QStringList{"100", "121"}));
    // A camera item only the newer view has: ticked, the older view's unit still takes the others.
    SetTick(items, RowOf(items, TBulkApplyForm::colItemID, "150"), true);

    QTableView* targets = form->TargetGrid();
    QCOMPARE(targets->model()->rowCount(), 4);  // the page's own unit is not offered
    const int noView = RowOf(targets, TBulkApplyForm::colTargetNodeID, "5");
    QCOMPARE(Text(targets, noView, TBulkApplyForm::colTargetNote), QString("No Assigned Device Type"));
    QVERIFY(!Tickable(targets, noView));
    QCOMPARE(Text(targets, RowOf(targets, TBulkApplyForm::colTargetNodeID, "2"), TBulkApplyForm::colTargetNote),
             QString("2 item(s)"));
    for (const char* id : {"2", "3", "4"})
      QCOMPARE(Tick(targets, RowOf(targets, TBulkApplyForm::colTargetNodeID, id)), Qt::Checked);
    // Unselect All, then a block of rows picked with the mouse and Space ticks them again.
    Click(form->Button("DM_Btn_UnSelAll"));
    QVERIFY(form->Choice().ChosenTargets().empty());
    auto rowCentre = [&](const char* id) {
      return targets->visualRect(targets->model()->index(RowOf(targets, TBulkApplyForm::colTargetNodeID, id),
                                                         TBulkApplyForm::colTargetIP)).center();
    };
    QTest::mouseClick(targets->viewport(), Qt::LeftButton, {}, rowCentre("2"));
    QTest::mouseClick(targets->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre("4"));
    QTest::keyClick(targets, Qt::Key_Space);
    for (const char* id : {"2", "3", "4"})
      QCOMPARE(Tick(targets, RowOf(targets, TBulkApplyForm::colTargetNodeID, id)), Qt::Checked);
    QVERIFY(!Tickable(targets, noView));

    Click(form->Button("DM_Btn_Start"));
    QTRY_VERIFY_WITH_TIMEOUT(!form->Running(), 30000);
    QTableView* run = form->RunGrid();
    QCOMPARE(run->model()->rowCount(), 3);
    auto result = [&](const char* id) {
      return Text(run, RowOf(run, TBulkApplyForm::colRunNodeID, id), TBulkApplyForm::colRunResult);
    };
    QCOMPARE(result("2"), QString("OK; Skipped (not in this view): 150"));
    QVERIFY2(result("3").startsWith("Read back differs! Parameter:"), qPrintable(result("3")));
    QVERIFY2(result("4").contains("read device type"), qPrintable(result("4")));  // not there
    QCOMPARE(fleet.Sim->PropertyValue(fleet.IP(2), 65535, 100), std::string("\x09", 1));
    QCOMPARE(fleet.Sim->PropertyValue(fleet.IP(2), 65535, 121), std::string("\x01\x2C", 2));
    // What was verified is in the project, and the project was told.
    QVERIFY(fleet.Stored(2));
    QCOMPARE(fleet.Stored(2)->GetValueByID(121), std::string("300"));
    QVERIFY(!fleet.Stored(4));
    QVERIFY(changes > 0);
    QVERIFY(!form->Button("DM_Btn_Stop")->isEnabled());

    // Retry failed: unit 3 mended, only the failed rows go again.
    fleet.Sim->SetFaults(fleet.IP(3), TDevSimFaults{});
    const int toUnit2 = fleet.Sim->CommandsReceived(fleet.IP(2));
    Click(form->Button("DM_Btn_RetryFailed"));
    QTRY_VERIFY_WITH_TIMEOUT(!form->Running(), 30000);
    QCOMPARE(result("3"), QString("OK"));
    QCOMPARE(result("2"), QString("OK; Skipped (not in this view): 150"));
    QCOMPARE(fleet.Sim->CommandsReceived(fleet.IP(2)), toUnit2);
    QCOMPARE(fleet.Sim->PropertyValue(fleet.IP(3), 65535, 150), fleet.Sim->PropertyValue(fleet.IP(1), 65535, 150));
    QVERIFY(fleet.Boxes.Records().empty());
    form->close();
  }

  // A parameter file is the other source: its items, all ticked.
  void applyFromAParameterFile() {
    TFleet fleet(2);
    auto page = fleet.Page<TDeviceParamFrame>();
    const std::string file = ParamFile(fleet.Inst.Root + "fleet.pvf", kOldView, 100, "2");
    QVERIFY(!file.empty());
    Click(page->BulkApplyButton());
    auto* form = page->findChild<TBulkApplyForm*>();
    form->AskParamFile = [&] { return QString::fromStdString(fleet.Inst.Root + "missing.pvf"); };
    Click(form->Button("DM_FLT_Btn_File"));
    QCOMPARE(fleet.Boxes.Records().size(), 1u);  // a file that cannot be read: a box, the choice kept
    QCOMPARE(form->SourceLabel()->text(), QString("Values of this page"));
    form->AskParamFile = [&] { return QString::fromStdString(file); };
    Click(form->Button("DM_FLT_Btn_File"));
    QCOMPARE(form->SourceLabel()->text(), QString::fromStdString("Parameter file: " + file));
    QTableWidget* items = form->ItemGrid();
    QVERIFY(items->rowCount() > 1);
    for (int r = 0; r < items->rowCount(); ++r) SetTick(items, r, Text(items, r, TBulkApplyForm::colItemID) == "100");
    QTableView* targets = form->TargetGrid();
    for (int r = 0; r < targets->model()->rowCount(); ++r)
      if (Tickable(targets, r))
        SetTick(targets, r, Text(targets, r, TBulkApplyForm::colTargetNodeID) == "2");
    Click(form->Button("DM_Btn_Start"));
    QTRY_VERIFY_WITH_TIMEOUT(!form->Running(), 30000);
    QCOMPARE(form->RunGrid()->model()->rowCount(), 1);
    QCOMPARE(Text(form->RunGrid(), 0, TBulkApplyForm::colRunResult), QString("OK"));
    QCOMPARE(fleet.Sim->PropertyValue(fleet.IP(2), 65535, 100), std::string("\x02", 1));
    form->close();
  }

  // Device, project and file side by side; ticked rows are written to the
  // device or taken into the project, and stop being marked.
  void compareShowsAllThreeSourcesAndActsOnTickedRows() {
    TFleet fleet(3);
    {
      TDeviceValueStore* s = fleet.Project.ValueStoreManager.CreateNew("U1");
      s->ParamValues.SetValueByID(100, "9");
      s->ParamValues.SetValueByID(121, "300");
    }
    const std::string file = ParamFile(fleet.Inst.Root + "cmp.pvf", kNewView, 163, "Fleet");
    QVERIFY(!file.empty());
    auto page = fleet.Page<TDeviceParamFrame>();
    auto* button = page->findChild<QPushButton*>("Btn_ParamCompare");
    Click(button);
    auto* form = page->findChild<TParamCompareForm*>();
    QVERIFY(form);
    QTRY_VERIFY_WITH_TIMEOUT(!form->Busy(), 20000);
    QTableWidget* g = form->Grid();
    auto row = [&](const char* id) { return RowOf(g, TParamCompareForm::colID, id); };
    auto marked = [&](const char* id) {
      return g->item(row(id), TParamCompareForm::colDevice)->background().color() == TParamCompareForm::kDiffers;
    };
    QCOMPARE(form->StatusLabel()->text(), QString("2 item(s) differ"));
    QCOMPARE(Text(g, row("100"), TParamCompareForm::colDevice), QString("6"));
    QCOMPARE(Text(g, row("100"), TParamCompareForm::colProject), QString("9"));
    QVERIFY(marked("100") && marked("121") && !marked("101"));
    // A choice shows its caption; a value the project does not store is its default, in italics.
    QCOMPARE(Text(g, row("102"), TParamCompareForm::colDevice), QString("Classic"));
    QVERIFY(g->item(row("101"), TParamCompareForm::colProject)->font().italic());
    QVERIFY(!g->item(row("100"), TParamCompareForm::colProject)->font().italic());

    form->AskParamFile = [&] { return QString::fromStdString(file); };
    Click(form->Button("DM_FLT_Btn_File"));
    QCOMPARE(Text(g, row("163"), TParamCompareForm::colFile), QString("Fleet"));
    QVERIFY(marked("163"));
    QCOMPARE(form->StatusLabel()->text(), QString("3 item(s) differ"));

    // Nothing ticked: nothing is written.
    const int sent = fleet.Sim->CommandsReceived(fleet.IP(1));
    Click(form->Button("DM_FLT_Btn_Write"));
    QCOMPARE(fleet.Boxes.Texts().back(), std::string("Tick the rows first (read-only items cannot be written or taken)."));
    QCOMPARE(fleet.Sim->CommandsReceived(fleet.IP(1)), sent);

    SetTick(g, row("100"), true);
    Click(form->Button("DM_FLT_Btn_Write"));
    QTRY_VERIFY_WITH_TIMEOUT(!form->Busy(), 20000);
    QCOMPARE(fleet.Sim->PropertyValue(fleet.IP(1), 65535, 100), std::string("\x09", 1));
    QCOMPARE(fleet.Sim->PropertyValue(fleet.IP(1), 65535, 121), std::string("\x00\x78", 2));  // not ticked: untouched
    QCOMPARE(Text(g, row("100"), TParamCompareForm::colDevice), QString("9"));
    QVERIFY(marked("100"));  // the file still holds the default

    SetTick(g, row("100"), false);
    SetTick(g, row("121"), true);
    Click(form->Button("DM_FLT_Btn_Take"));
    QCOMPARE(fleet.Stored(1)->GetValueByID(121), std::string("120"));
    QVERIFY(!marked("121"));
    QCOMPARE(form->StatusLabel()->text(), QString("2 item(s) differ"));
    form->close();
    // The page shows what the project now holds.
    QTRY_COMPARE(qobject_cast<QSpinBox*>(page->Grid()->EditorOf(121))->value(), 120);

    // The property page has its own Compare, over the properties.
    auto props = fleet.Page<TDevicePropertyFrame>();
    Click(props->findChild<QPushButton*>("Btn_ParamCompare"));
    QVERIFY(!props->BulkApplyButton()->isVisible());
    auto* pform = props->findChild<TParamCompareForm*>();
    QTRY_VERIFY_WITH_TIMEOUT(!pform->Busy(), 20000);
    QVERIFY(pform->Grid()->rowCount() > 0);
    QVERIFY2(pform->StatusLabel()->text().endsWith("item(s) differ"), qPrintable(pform->StatusLabel()->text()));
    pform->close();
  }

  // Pilots first; a failed pilot holds the rest and asks; Yes goes on, No
  // cancels; units at the package's version are left out, saying so.
  void stagedRolloutHoldsOnAFailedPilotAndSkipsCurrentUnits() {
    TUiInstall inst(false);
    TScriptedMessageBoxes boxes;
    TMessageBoxesGuard guard(boxes);
    TProject project;
    QVERIFY(project.LoadFromFile(std::string(KV_TEST_DATA) + "/tables/tables.pf"));
    int host = 10;
    for (auto& node : project.IPNodes) node->IP = "127.86.4." + std::to_string(host++);
    const std::string file = inst.Project("site.pf");
    project.SaveToFile(file);
    TDevSimOptions o;
    o.DefaultFaults.InstallDelayMs = 100;
    TDevSim sim(o);
    std::string why;
    QVERIFY2(sim.LoadProject(file, &why) && sim.Start(&why), why.c_str());
    TNetRuntime net(TNetOptions{"127.86.4.250", "", ""});
    TEngineOptions eo;
    eo.RebootWaitTimeoutMs = eo.InstallWaitTimeoutMs = 30000;
    TEngineRuntime engines(eo);
    const std::string ip5 = project.IPNodes.GetNodeByNodeID(5)->IP, ip6 = project.IPNodes.GetNodeByNodeID(6)->IP;
    TDevSimFaults refuse;
    refuse.InstallDelayMs = 100;
    refuse.RefuseEnd = 2;
    sim.SetFaults(ip5, refuse);
    const std::string pkg = inst.Root + "im.zip";
    testpkg::WritePackage(pkg, testpkg::UpgradeIni(TDevSim::DefaultUnitDevType(5), "V7"), std::string(7000, '!'),
                          "fw/", "fw/upgrade.ini");

    QWidget owner;
    TFirmwareDownloadForm* f = TFirmwareDownloadForm::Open(&owner, &project);
    bool skip = false;
    int pilotsOffered = -1;
    f->ExecSelection = [&](TUpgradeSelForm& sel) {
      sel.ChooseFile(QString::fromStdString(pkg));
      pilotsOffered = sel.PilotBox()->value();
      sel.PilotBox()->setValue(1);
      sel.SkipCurrentBox()->setChecked(skip);
      for (int id : {5, 6}) sel.Grid()->item(RowOf(sel.Grid(), TUpgradeSelForm::colNodeID, QString::number(id)), 0)->setCheckState(Qt::Checked);
      return true;
    };
    f->show();
    auto brief = [&](int id) {
      return Text(f->Grid(), RowOf(f->Grid(), TFirmwareDownloadForm::colNodeID, QString::number(id)),
                  TFirmwareDownloadForm::colBrief);
    };
    const QString held = "A pilot unit failed: the other units are held.";
    const std::string query = "A pilot unit failed: the other units are held. Continue with them? No cancels them.";

    // No: the held unit is never contacted.
    Click(f->Button("DM_Btn_Add"));
    QCOMPARE(pilotsOffered, 0);  // off unless asked for
    QCOMPARE(brief(6), QString("Waiting for the pilot units"));
    QTRY_VERIFY_WITH_TIMEOUT(!f->Timer().isActive(), 20000);
    QCOMPARE(boxes.Texts(), std::vector<std::string>{query});
    QCOMPARE(brief(6), held);
    QCOMPARE(sim.CommandsReceived(ip6), 0);

    // Yes: the rest go on after the failed pilot.
    Click(f->Button("DM_Btn_ClearAll"));
    boxes.Clear();
    boxes.QueueAnswer(TYNCAnswer::Yes);
    Click(f->Button("DM_Btn_Add"));
    QTRY_VERIFY_WITH_TIMEOUT(!f->Timer().isActive(), 20000);
    QCOMPARE(boxes.Texts(), std::vector<std::string>{query});
    QVERIFY2(brief(6).startsWith("Finished"), qPrintable(brief(6)));
    QCOMPARE(sim.Version(ip6), std::string("V7"));

    // Skip current: the unit at V7 is left out, the other (mended) pilot upgrades.
    TDevSimFaults healed;
    healed.InstallDelayMs = 100;
    sim.SetFaults(ip5, healed);
    Click(f->Button("DM_Btn_ClearAll"));
    boxes.Clear();
    skip = true;
    Click(f->Button("DM_Btn_Add"));
    QTRY_VERIFY_WITH_TIMEOUT(!f->Timer().isActive(), 20000);
    QCOMPARE(brief(6), QString("Skipped: already at this version"));
    QCOMPARE(Text(f->Grid(), RowOf(f->Grid(), TFirmwareDownloadForm::colNodeID, "6"), TFirmwareDownloadForm::colSync),
             QString("Synchronized"));
    QVERIFY2(brief(5).startsWith("Finished"), qPrintable(brief(5) + " | " + QString::fromStdString(boxes.Texts().empty() ? "" : boxes.Texts().back())));
    QVERIFY(boxes.Records().empty());
    delete f;
  }
};

QTEST_MAIN(FleetWindowsTest)
#include "fleet_windows_test.moc"
