// The table download, all-resources and firmware upgrade windows, driven
// through their buttons against a simulated installation on 127.74.<n>.x.
#include <algorithm>

#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include "engines/TestPackage.h"

#include "devsim/DevSim.h"
#include "engines/EngineRuntime.h"
#include "engines/TableVerdict.h"
#include "model/Project.h"
#include "net/NetRuntime.h"
#include "shell/RunProgress.h"
#include "ui/download/BaseResDownloadForm.h"
#include "ui/download/FirmwareDownloadForm.h"
#include "ui/download/UpgradeSelForm.h"
#include "UiFixture.h"

namespace {

// The tables fixture with its units on 127.74.<n>.10.., a simulator serving
// them and the program's runtime bound to 127.74.<n>.250.
struct TSite {
  explicit TSite(int n, const std::function<void(TDevSimOptions&)>& faults = {}, bool unicode = false) : N(n) {
    Project = std::make_unique<TProject>();
    if (!Project->LoadFromFile(std::string(KV_TEST_DATA) + "/tables/tables.pf")) throw std::runtime_error("fixture");
    int host = 10;
    for (auto& node : Project->IPNodes) node->IP = Addr(host++);
    Project->EnableUnicode = unicode;
    const std::string file = Inst.Project("site.pf");
    Project->SaveToFile(file);
    TDevSimOptions o;
    o.StoreDir = Inst.Root + "store";
    o.DefaultFaults.InstallDelayMs = 100;
    if (faults) faults(o);
    Sim = std::make_unique<TDevSim>(o);
    std::string why;
    if (!Sim->LoadProject(file, &why) || !Sim->Start(&why)) throw std::runtime_error("simulator: " + why);
    Net = std::make_unique<TNetRuntime>(TNetOptions{Addr(250), "", ""});
    TEngineOptions eo;
    eo.RebootWaitTimeoutMs = eo.InstallWaitTimeoutMs = 30000;
    Engines = std::make_unique<TEngineRuntime>(eo);
  }
  ~TSite() {
    Engines.reset();
    Net.reset();
    Sim.reset();
  }
  std::string Addr(int host) const { return "127.74." + std::to_string(N) + "." + std::to_string(host); }
  std::string IPOf(int nodeID) const { return Project->IPNodes.GetNodeByNodeID(nodeID)->IP; }
  std::string Package(const std::string& name, const std::string& devType, const std::string& version,
                      const char* header = "[FIREWARE VER]") {
    const std::string path = Inst.Root + name;
    static const std::string image(7000, '\x21');
    testpkg::WritePackage(path, testpkg::UpgradeIni(devType, version, header), image, "fw/", "fw/upgrade.ini");
    return path;
  }

  int N;
  TUiInstall Inst{false};
  TScriptedMessageBoxes Boxes;
  TMessageBoxesGuard Guard{Boxes};
  std::unique_ptr<TProject> Project;
  std::unique_ptr<TDevSim> Sim;
  std::unique_ptr<TNetRuntime> Net;
  std::unique_ptr<TEngineRuntime> Engines;
};

int RowOf(QTableWidget* grid, int nodeIDCol, int nodeID) {
  for (int r = 0; r < grid->rowCount(); ++r)
    if (grid->item(r, nodeIDCol) && grid->item(r, nodeIDCol)->text().toInt() == nodeID) return r;
  return -1;
}

void Tick(TBaseResDownloadForm& f, std::initializer_list<int> nodeIDs) {
  for (int id : nodeIDs)
    f.Grid()->item(RowOf(f.Grid(), TBaseResDownloadForm::colNodeID, id), TBaseResDownloadForm::colSelect)
        ->setCheckState(Qt::Checked);
}

QString Text(TBaseResDownloadForm& f, int nodeID, int col) {
  return f.Grid()->item(RowOf(f.Grid(), TBaseResDownloadForm::colNodeID, nodeID), col)->text();
}
QString Sync(TBaseResDownloadForm& f, int nodeID) { return Text(f, nodeID, TBaseResDownloadForm::colSync); }
QString Brief(TBaseResDownloadForm& f, int nodeID) { return Text(f, nodeID, f.ColBrief()); }
std::vector<int> Bars(TBaseResDownloadForm& f, int nodeID) {
  std::vector<int> v;
  const int row = RowOf(f.Grid(), TBaseResDownloadForm::colNodeID, nodeID);
  for (size_t s = 0; s < f.Session()->Chain().size(); ++s) v.push_back(f.Progress(row, static_cast<int>(s)));
  return v;
}

// What each table cell of a check run says; a cell with a bar reads "bar".
QStringList Cells(TBaseResDownloadForm& f, int nodeID) {
  QStringList v;
  const int row = RowOf(f.Grid(), TBaseResDownloadForm::colNodeID, nodeID);
  for (size_t s = 0; s < f.Session()->Chain().size(); ++s) {
    const int col = TBaseResDownloadForm::colProgress + static_cast<int>(s);
    if (f.Progress(row, static_cast<int>(s)) >= 0) v << "bar";
    else v << (f.Grid()->item(row, col) ? f.Grid()->item(row, col)->text() : QString("-"));
  }
  return v;
}

void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

}  // namespace

class DownloadWindowsTest : public QObject {
  Q_OBJECT

private slots:
  void tableWindowDownloadsToReachableUnitsThenChecks() {
    TSite site(1, [](TDevSimOptions& o) {
      o.Faults["127.74.1.12"] = o.DefaultFaults;  // NodeID 4 does not answer
      o.Faults["127.74.1.12"].Absent = true;
    });
    TGTDownloadForm f;
    f.SetProject(site.Project.get());
    f.show();
    QCOMPARE(f.windowTitle(), QString("Download Gateway Table"));
    QCOMPARE(f.Grid()->rowCount(), static_cast<int>(site.Project->IPNodes.Count()));
    QCOMPARE(f.Grid()->horizontalHeaderItem(TBaseResDownloadForm::colSync)->text(), QString("Sychronize"));
    QVERIFY(!f.Button("DM_Btn_Stop")->isEnabled());

    Click(f.Button("DM_Btn_Start"));  // nothing selected: nothing happens
    QVERIFY(!f.Timer().isActive());
    QCOMPARE(Sync(f, 1), QString("Unchecked"));

    Tick(f, {1, 3, 4});
    std::vector<std::string> status;  // what the main window's status bar would show
    SetRunProgressSink([&](const std::string& line) { status.push_back(line); });
    Click(f.Button("DM_Btn_Start"));
    QVERIFY(f.Timer().isActive());
    QCOMPARE(RunProgressLine(), std::string("Downloading: 0 of 3 units"));
    QVERIFY(!f.Button("DM_Btn_Start")->isEnabled() && !f.Button("DM_Btn_Check")->isEnabled());
    QVERIFY(f.Button("DM_Btn_Stop")->isEnabled());
    QCOMPARE(Sync(f, 4), QString("Downloading"));
    QTRY_VERIFY_WITH_TIMEOUT(!f.Timer().isActive(), 15000);
    for (int id : {1, 3}) {
      QCOMPARE(Sync(f, id), QString("Synchronized"));
      QCOMPARE(Brief(f, id), QString("finished"));
      QCOMPARE(Bars(f, id), std::vector<int>{100});
      QVERIFY(site.Sim->Resource(site.IPOf(id), 1002).has_value());
    }
    QCOMPARE(Sync(f, 4), QString("Unsynchronized"));
    QCOMPARE(Brief(f, 4), QString("Request Send Fail!"));
    // The two reachable units end long before the silent one's retries.
    QVERIFY(std::find(status.begin(), status.end(), "Downloading: 2 of 3 units") != status.end());
    QCOMPARE(status.back(), std::string());  // cleared when the run is over
    QCOMPARE(Sync(f, 5), QString("Unchecked"));  // not selected
    QVERIFY(f.Button("DM_Btn_Start")->isEnabled() && !f.Button("DM_Btn_Stop")->isEnabled());

    // A check right after shows the units up to date with the time they received the table.
    Click(f.Button("DM_Btn_UnSelAll"));
    Tick(f, {1, 3});
    Click(f.Button("DM_Btn_Check"));
    QCOMPARE(RunProgressLine(), std::string("Checking: 0 of 2 units"));
    QTRY_VERIFY_WITH_TIMEOUT(!f.Timer().isActive(), 15000);
    QCOMPARE(RunProgressLine(), std::string());
    SetRunProgressSink(nullptr);
    for (int id : {1, 3}) {
      QCOMPARE(Sync(f, id), QString("Synchronized"));
      QVERIFY2(Brief(f, id).startsWith("Update time:"), qPrintable(Brief(f, id)));
    }
    QVERIFY(f.close());
  }

  void dsNameListGoesUnderItsUnicodeNumber() {
    TSite site(2, {}, true);
    TDSNLDownloadForm f;
    f.SetProject(site.Project.get());
    Tick(f, {3});
    Click(f.Button("DM_Btn_Start"));
    QTRY_VERIFY_WITH_TIMEOUT(!f.Timer().isActive(), 15000);
    QCOMPARE(Sync(f, 3), QString("Synchronized"));
    QVERIFY(site.Sim->Resource(site.IPOf(3), 2011).has_value());
    QVERIFY(!site.Sim->Resource(site.IPOf(3), 1011).has_value());
    Click(f.Button("DM_Btn_Check"));
    QTRY_VERIFY_WITH_TIMEOUT(!f.Timer().isActive(), 15000);
    QCOMPARE(Sync(f, 3), QString("Synchronized"));  // checked against the Unicode variant's digest
  }

  void closingIsRefusedDuringARunAndAllowedAfterStop() {
    TSite site(3, [](TDevSimOptions& o) { o.DefaultFaults.AnswerDelayMs = 150; });
    TAllResDownloadForm f;
    f.SetProject(site.Project.get());
    f.show();
    Tick(f, {5});
    Click(f.Button("DM_Btn_Start"));
    QVERIFY(f.Timer().isActive());
    QVERIFY(!f.close());
    QVERIFY(f.isVisible());
    QCOMPARE(RunProgressLine(), std::string("Downloading: 0 of 1 units"));
    Click(f.Button("DM_Btn_Stop"));
    QVERIFY(!f.Timer().isActive());
    QCOMPARE(RunProgressLine(), std::string());
    QCOMPARE(Sync(f, 5), QString("Downloading"));  // rows keep what they showed last
    QVERIFY(f.close());
    QVERIFY(!f.isVisible());
  }

  void allResourcesChainStopsAtARefusalAndCheckFindsAStaleTable() {
    TSite site(4);
    TAllResDownloadForm f;
    f.SetProject(site.Project.get());
    QCOMPARE(f.Grid()->horizontalHeaderItem(TBaseResDownloadForm::colProgress + 5)->text(), QString("IM&GU Map"));
    Tick(f, {3, 5, 6});
    site.Boxes.QueueAnswer(TYNCAnswer::Yes);  // unit 3's lost video mappings are warnings: send anyway
    Click(f.Button("DM_Btn_Start"));
    // Unit 3 refuses its second table: let its first end, then turn the refusal on.
    f.Timer().stop();
    const std::string unit3 = site.Project->IPNodes.GetNodeByNodeID(3)->ID;
    TResDownloadThread* first = nullptr;
    for (size_t i = 0; i < ResDownloadManager().Count(); ++i)
      if (ResDownloadManager().Items(i)->Downloader()->RefID == unit3) first = ResDownloadManager().Items(i);
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(first->Downloader()->State == rdsDone && !first->IsRunning(), 10000);
    TDevSimFaults refuse;
    refuse.RefuseRequest = 4;
    site.Sim->SetFaults(site.IPOf(3), refuse);
    f.Timer().start();
    QTRY_VERIFY_WITH_TIMEOUT(!f.Timer().isActive(), 20000);
    QCOMPARE(Sync(f, 3), QString("Unsynchronized"));
    QCOMPARE(Brief(f, 3), QString("Request Refuse,Code:4!"));
    QCOMPARE(Bars(f, 3), (std::vector<int>{100, 0, 0, 0, 0, 0}));
    QCOMPARE(Sync(f, 5), QString("Synchronized"));
    QCOMPARE(Brief(f, 5), QString("finished"));
    QCOMPARE(Bars(f, 5), std::vector<int>(6, 100));

    // Unit 5's video table goes stale. In the check each table cell says what its
    // own table is; a row reads Synchronized only when every one of its cells does.
    site.Project->IPNodes.GetNodeByNodeID(5)->VideoResources.FindByResID(6)->Name = "Lobby West";
    Click(f.Button("DM_Btn_UnSelAll"));
    Tick(f, {3, 5, 6});
    Click(f.Button("DM_Btn_Check"));
    QTRY_VERIFY_WITH_TIMEOUT(!f.Timer().isActive(), 20000);
    const QString ok = "Synchronized";
    QCOMPARE(Cells(f, 6), (QStringList{ok, ok, ok, ok, ok, ok}));
    QCOMPARE(Sync(f, 6), ok);
    QCOMPARE(Cells(f, 5), (QStringList{ok, ok, ok, ok, "Differs", ok}));
    QCOMPARE(Sync(f, 5), QString("Unsynchronized"));
    QCOMPARE(Brief(f, 5), QString("finished"));
    // Unit 3 holds only its IP map: the others are not held, and all six are still checked.
    QCOMPARE(Cells(f, 3), (QStringList{ok, "Not held", "Not held", "Not held", "Not held", "Not held"}));
    QCOMPARE(Sync(f, 3), QString("Unsynchronized"));
    QCOMPARE(Sync(f, 1), QString("Unchecked"));  // a run starts every row afresh
    const int row5 = RowOf(f.Grid(), TBaseResDownloadForm::colNodeID, 5);
    const int row6 = RowOf(f.Grid(), TBaseResDownloadForm::colNodeID, 6);
    const int video = TBaseResDownloadForm::colProgress + 4;
    QCOMPARE(f.Grid()->item(row5, video)->data(Qt::UserRole).toInt(), static_cast<int>(tvDiffers));
    QVERIFY(f.Grid()->item(row5, video)->foreground().color() != f.Grid()->item(row6, video)->foreground().color());
    QVERIFY(!f.Grid()->item(row5, video)->icon().isNull());

    // A download run shows progress bars again.
    Click(f.Button("DM_Btn_UnSelAll"));
    Tick(f, {6});
    Click(f.Button("DM_Btn_Start"));
    QTRY_VERIFY_WITH_TIMEOUT(!f.Timer().isActive(), 20000);
    QCOMPARE(Cells(f, 6), QStringList(6, "bar"));
    QCOMPARE(Bars(f, 6), std::vector<int>(6, 100));
  }

  // A table the all-resources chain cannot generate in its timer (a monitor's
  // VirtualAddr "x1"): the box, that unit's row ends with the error, the window
  // and the other units' runs go on, and the project is unchanged.
  void aTableThatCannotBeGeneratedEndsOnlyItsUnitsChain() {
    TSite site(7);
    TIPNode* tower = site.Project->IPNodes.GetNodeByNodeID(5);
    TBaseDeviceNode* guardLink = tower->IMNodes()->GetNodeByID("E4000000000000000000000000000000");
    QVERIFY(guardLink);
    site.Project->Modifyed = false;
    TAllResDownloadForm f;
    f.SetProject(site.Project.get());
    f.show();
    Tick(f, {1, 3, 5});
    site.Boxes.QueueAnswer(TYNCAnswer::Yes);  // unit 3's lost video mappings are warnings: send anyway
    Click(f.Button("DM_Btn_Start"));
    QVERIFY(f.Timer().isActive());
    const size_t boxesBefore = site.Boxes.Records().size();
    // The project check at Start would refuse "x1"; the address goes bad after it,
    // before the timer makes the monitor's tables.
    static_cast<TIMNode*>(guardLink)->VirtualAddr = "x1";
    QTRY_VERIFY_WITH_TIMEOUT(!f.Timer().isActive(), 20000);
    QCOMPARE(site.Boxes.Records().size(), boxesBefore + 1);
    QCOMPARE(site.Boxes.Records().back().Kind, TMsgBoxKind::Error);
    const QString error = QString::fromStdString(site.Boxes.Records().back().Text);
    QVERIFY2(error.contains("x1"), qPrintable(error));
    // The monitor's unit stops at its IM name list, the third table; the others get all six.
    QCOMPARE(Sync(f, 5), QString("Unsynchronized"));
    QCOMPARE(Brief(f, 5), error);
    QCOMPARE(Bars(f, 5), (std::vector<int>{100, 100, 0, 0, 0, 0}));
    for (int id : {1, 3}) {
      QCOMPARE(Sync(f, id), QString("Synchronized"));
      QCOMPARE(Bars(f, id), std::vector<int>(6, 100));
    }
    QVERIFY(f.isVisible() && f.Button("DM_Btn_Start")->isEnabled());
    QCOMPARE(static_cast<TIMNode*>(guardLink)->VirtualAddr, std::string("x1"));
    QVERIFY(!site.Project->Modifyed);
  }

  void firmwareWindowUpgradesClearsAndKeepsRunningUpgradesOnNo() {
    TSite site(5, [](TDevSimOptions& o) {
      o.Faults["127.74.5.16"] = o.DefaultFaults;  // NodeID 8 keeps installing until it is stopped
      o.Faults["127.74.5.16"].InstallDelayMs = 20000;
    });
    const std::string imType = TDevSim::DefaultUnitDevType(5);
    const std::string good = site.Package("im.zip", imType, "V4.2");
    const std::string misspelt = site.Package("bad.zip", imType, "V4.2", "[FIRMWARE VER]");

    QWidget owner;
    TFirmwareDownloadForm* f = TFirmwareDownloadForm::Open(&owner, site.Project.get());
    QCOMPARE(f->windowTitle(), QString("Firmware Upgrade"));
    QString afterBad, afterGood, afterSecondBad, packageInfo;
    int ticked = 0;
    bool fileReadOnly = false, hasCancel = false, stayedOpen = false;
    f->ExecSelection = [&](TUpgradeSelForm& sel) -> bool {
      QString next;
      sel.AskFirmwareFile = [&] { return next; };
      next = QString::fromStdString(misspelt);
      QTest::mouseClick(sel.findChild<QToolButton*>(), Qt::LeftButton);
      afterBad = sel.FileBox()->text();
      Click(sel.OKButton());  // no package yet
      next = QString::fromStdString(good);
      QTest::mouseClick(sel.findChild<QToolButton*>(), Qt::LeftButton);
      afterGood = sel.FileBox()->text();
      Click(sel.OKButton());  // no node yet
      for (int id : {5, 6, 3, 8})
        sel.Grid()->item(RowOf(sel.Grid(), TUpgradeSelForm::colNodeID, id), TUpgradeSelForm::colSelect)
            ->setCheckState(Qt::Checked);
      // A package refused now keeps the chosen units and the package chosen before.
      next = QString::fromStdString(misspelt);
      QTest::mouseClick(sel.findChild<QToolButton*>(), Qt::LeftButton);
      afterSecondBad = sel.FileBox()->text();
      packageInfo = sel.PackageLabel()->text();
      ticked = static_cast<int>(sel.Selection().SelectedNodes().size());
      fileReadOnly = sel.FileBox()->isReadOnly();
      hasCancel = sel.CancelButton() && sel.CancelButton()->text() == "Cancel";
      Click(sel.OKButton());  // asks to confirm the number of units: No keeps the window open
      stayedOpen = sel.result() != QDialog::Accepted;
      site.Boxes.QueueAnswer(TYNCAnswer::Yes);
      Click(sel.OKButton());
      return sel.result() == QDialog::Accepted;
    };
    f->show();
    Click(f->Button("DM_Btn_Add"));
    const std::string confirm = "Upgrade 4 unit(s) with firmware for " + imType + ", version V4.2?";
    QCOMPARE(site.Boxes.Texts(),
             (std::vector<std::string>{"Bad firmware file!", "Please select firmware file!", "Please select upgrade node!",
                                       "Bad firmware file!", confirm, confirm}));
    QVERIFY2(afterBad.isEmpty(), "a bad package is not taken");
    QCOMPARE(afterGood, QString::fromStdString(good));
    QCOMPARE(afterSecondBad, QString::fromStdString(good));
    QCOMPARE(ticked, 4);
    QCOMPARE(packageInfo, QString::fromStdString("Device type: " + imType + "    Version: V4.2"));
    QVERIFY(fileReadOnly);
    QVERIFY(hasCancel);
    QVERIFY(stayedOpen);
    QCOMPARE(f->Grid()->rowCount(), 4);
    QVERIFY(f->Timer().isActive());

    auto row = [&](int id) { return RowOf(f->Grid(), TFirmwareDownloadForm::colNodeID, id); };
    auto text = [&](int id, int col) { return f->Grid()->item(row(id), col)->text(); };
    const QString finished = "Finished, version V4.2";  // the version the unit reports
    QTRY_VERIFY_WITH_TIMEOUT(text(5, TFirmwareDownloadForm::colBrief) == finished &&
                                 text(6, TFirmwareDownloadForm::colBrief) == finished &&
                                 text(3, TFirmwareDownloadForm::colSync) == "Unsynchronized",
                             20000);
    QCOMPARE(text(3, TFirmwareDownloadForm::colBrief), QString("Invalid device type!"));
    QCOMPARE(f->Bar(row(5))->value(), 100);
    QCOMPARE(text(5, TFirmwareDownloadForm::colSync), QString("Synchronized"));
    QCOMPARE(site.Sim->Version(site.IPOf(6)), std::string("V4.2"));
    QTRY_COMPARE_WITH_TIMEOUT(text(8, TFirmwareDownloadForm::colSync), QString("Installing"), 10000);
    QCOMPARE(RunProgressLine(), std::string("Upgrading: 3 of 4 units"));
    QCOMPARE(f->Bar(row(8))->value(), 100);  // the image is sent; not "Downloading 99 %"
    QVERIFY(f->Timer().isActive());  // unit 8 still runs

    Click(f->Button("DM_Btn_ClearFail"));
    QCOMPARE(f->Grid()->rowCount(), 3);
    QCOMPARE(row(3), -1);

    // Closing while unit 8 runs: No keeps it running; the next opening shows it again.
    site.Boxes.QueueAnswer(TYNCAnswer::No);
    QVERIFY(f->close());
    QCOMPARE(site.Boxes.Records().back().Kind, TMsgBoxKind::YesNo);
    QVERIFY(FirmDownloadManager().AnyRunning());
    QCOMPARE(TFirmwareDownloadForm::Open(&owner, site.Project.get()), f);
    f->show();
    QCOMPARE(f->Grid()->rowCount(), 3);
    QVERIFY(f->Timer().isActive());

    // Remove of the running upgrade does not wait for it: the row reads
    // "Stopping" until the worker has ended (its check answered late), then goes.
    TDevSimFaults slow;
    slow.InstallDelayMs = 20000;
    slow.AnswerDelayMs = 1500;
    site.Sim->SetFaults(site.IPOf(8), slow);
    f->Grid()->setCurrentCell(row(8), TFirmwareDownloadForm::colNodeID);
    Click(f->Button("DM_Btn_Remove"));
    QCOMPARE(f->Grid()->rowCount(), 3);
    QCOMPARE(text(8, TFirmwareDownloadForm::colSync), QString("Stopping"));
    QTRY_COMPARE_WITH_TIMEOUT(f->Grid()->rowCount(), 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!f->Timer().isActive(), 5000);
    QCOMPARE(FirmDownloadManager().Count(), 0u);
    Click(f->Button("DM_Btn_ClearFinished"));
    QCOMPARE(f->Grid()->rowCount(), 0);
    const size_t boxes = site.Boxes.Records().size();
    QVERIFY(f->close());
    QCOMPARE(site.Boxes.Records().size(), boxes);  // nothing runs: no question
  }

  void closingWithYesStopsRunningUpgrades() {
    TSite site(6, [](TDevSimOptions& o) { o.DefaultFaults.InstallDelayMs = 20000; });
    const std::string pkg = site.Package("im.zip", TDevSim::DefaultUnitDevType(5), "V5");
    QWidget owner;
    TFirmwareDownloadForm* f = TFirmwareDownloadForm::Open(&owner, site.Project.get());
    QString packageInfo;
    f->ExecSelection = [&](TUpgradeSelForm& sel) {
      sel.ChooseFile(QString::fromStdString(pkg));
      packageInfo = sel.PackageLabel()->text();
      sel.Selection().Rows()[RowOf(sel.Grid(), TUpgradeSelForm::colNodeID, 5)].Select = true;
      sel.Selection().Rows()[RowOf(sel.Grid(), TUpgradeSelForm::colNodeID, 5)].Select = true;
      return true;
    };
    f->show();
    Click(f->Button("DM_Btn_Add"));
    Click(f->Button("DM_Btn_Add"));  // the same node again: still one row
    QCOMPARE(f->Grid()->rowCount(), 1);
    QVERIFY(packageInfo.endsWith("Version: V5"));
    // Exit asks first; No keeps the program and the upgrade.
    QCOMPARE(site.Boxes.PendingAnswers(), 0u);
    QVERIFY(!TFirmwareDownloadForm::QueryExit(&owner));
    QCOMPARE(site.Boxes.Texts().back(), std::string("1 firmware upgrade(s) are still running. Exit and stop them?"));
    QVERIFY(f->List().AnyInProgress());
    site.Boxes.QueueAnswer(TYNCAnswer::Yes);
    QVERIFY(f->close());
    // The window does not wait: the worker ends on its own and the row then reads stopped.
    QTRY_COMPARE_WITH_TIMEOUT(f->Grid()->item(0, TFirmwareDownloadForm::colSync)->text(), QString("Unsynchronized"),
                              10000);
    QTRY_COMPARE_WITH_TIMEOUT(FirmDownloadManager().Count(), 0u, 5000);
    QVERIFY(!f->List().AnyInProgress());
    QVERIFY(TFirmwareDownloadForm::QueryExit(&owner));  // nothing runs: no question
    delete f;
  }

  // Retry failed reruns only the rows that ended in failure, whatever is
  // selected; the others keep their outcome and get nothing sent.
  void retryFailedRerunsOnlyTheFailedRows() {
    TSite site(7, [](TDevSimOptions& o) {
      o.Faults["127.74.7.12"] = o.DefaultFaults;  // NodeID 4 refuses the request
      o.Faults["127.74.7.12"].RefuseRequest = 3;
    });
    TAllResDownloadForm f;
    f.SetProject(site.Project.get());
    f.show();
    QVERIFY(!f.Button("DM_Btn_RetryFailed")->isEnabled());
    Tick(f, {1, 4});
    Click(f.Button("DM_Btn_Start"));
    QTRY_VERIFY_WITH_TIMEOUT(!f.Timer().isActive(), 15000);
    QCOMPARE(Sync(f, 1), QString("Synchronized"));
    QCOMPARE(Brief(f, 4), QString("Request Refuse,Code:3!"));  // a refusal is not tried again
    QVERIFY(f.Button("DM_Btn_RetryFailed")->isEnabled());

    TDevSimFaults healed;
    healed.InstallDelayMs = 100;
    site.Sim->SetFaults(site.IPOf(4), healed);
    const int toUnit1 = site.Sim->CommandsReceived(site.IPOf(1));
    Click(f.Button("DM_Btn_UnSelAll"));
    Click(f.Button("DM_Btn_RetryFailed"));
    QVERIFY(f.Timer().isActive());
    QVERIFY(!f.Button("DM_Btn_RetryFailed")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!f.Timer().isActive(), 15000);
    QCOMPARE(Sync(f, 4), QString("Synchronized"));
    QCOMPARE(Bars(f, 4), std::vector<int>(6, 100));
    QCOMPARE(Sync(f, 1), QString("Synchronized"));
    QCOMPARE(Brief(f, 1), QString("finished"));
    QCOMPARE(site.Sim->CommandsReceived(site.IPOf(1)), toUnit1);
    QCOMPARE(Sync(f, 3), QString("Unchecked"));  // never selected, never failed
    QVERIFY(!f.Button("DM_Btn_RetryFailed")->isEnabled());

    // The firmware window: the failed upgrade starts again in its row.
    TDevSimFaults refusing = healed;
    refusing.RefuseRequest = 3;
    site.Sim->SetFaults(site.IPOf(6), refusing);
    const std::string pkg = site.Package("im.zip", TDevSim::DefaultUnitDevType(5), "V6");
    QWidget owner;
    TFirmwareDownloadForm* fw = TFirmwareDownloadForm::Open(&owner, site.Project.get());
    fw->ExecSelection = [&](TUpgradeSelForm& sel) {
      sel.ChooseFile(QString::fromStdString(pkg));
      for (int id : {5, 6}) sel.Selection().Rows()[RowOf(sel.Grid(), TUpgradeSelForm::colNodeID, id)].Select = true;
      return true;
    };
    fw->show();
    Click(fw->Button("DM_Btn_Add"));
    auto brief = [&](int id) {
      return fw->Grid()->item(RowOf(fw->Grid(), TFirmwareDownloadForm::colNodeID, id), TFirmwareDownloadForm::colBrief)->text();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!fw->Timer().isActive(), 15000);
    QVERIFY2(brief(5).startsWith("Finished"), qPrintable(brief(5)));
    QCOMPARE(brief(6), QString("Request Refuse,Code:3!"));
    QVERIFY(fw->Button("DM_Btn_RetryFailed")->isEnabled());
    site.Sim->SetFaults(site.IPOf(6), healed);
    const int toUnit5 = site.Sim->CommandsReceived(site.IPOf(5));
    Click(fw->Button("DM_Btn_RetryFailed"));
    QTRY_VERIFY_WITH_TIMEOUT(!fw->Timer().isActive(), 15000);
    QCOMPARE(fw->Grid()->rowCount(), 2);
    QVERIFY2(brief(6).startsWith("Finished"), qPrintable(brief(6)));
    QCOMPARE(site.Sim->Version(site.IPOf(6)), std::string("V6"));
    QCOMPARE(site.Sim->CommandsReceived(site.IPOf(5)), toUnit5);
    QVERIFY(!fw->Button("DM_Btn_RetryFailed")->isEnabled());
    delete fw;
  }
};

QTEST_MAIN(DownloadWindowsTest)
#include "download_windows_test.moc"
