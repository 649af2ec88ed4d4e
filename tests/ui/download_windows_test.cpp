// The table download, all-resources and firmware upgrade windows, driven
// through their buttons against a simulated installation on 127.74.<n>.x.
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include "engines/TestPackage.h"

#include "devsim/DevSim.h"
#include "engines/EngineRuntime.h"
#include "model/Project.h"
#include "net/NetRuntime.h"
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
  for (size_t s = 0; s < f.Session()->Chain().size(); ++s) v.push_back(f.Bar(row, static_cast<int>(s))->value());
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
    Click(f.Button("DM_Btn_Start"));
    QVERIFY(f.Timer().isActive());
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
    QCOMPARE(Sync(f, 5), QString("Unchecked"));  // not selected
    QVERIFY(f.Button("DM_Btn_Start")->isEnabled() && !f.Button("DM_Btn_Stop")->isEnabled());

    // A check right after shows the units up to date with the time they received the table.
    Click(f.Button("DM_Btn_UnSelAll"));
    Tick(f, {1, 3});
    Click(f.Button("DM_Btn_Check"));
    QTRY_VERIFY_WITH_TIMEOUT(!f.Timer().isActive(), 15000);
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
    Click(f.Button("DM_Btn_Stop"));
    QVERIFY(!f.Timer().isActive());
    QCOMPARE(Sync(f, 5), QString("Downloading"));  // rows keep what they showed last
    QVERIFY(f.close());
    QVERIFY(!f.isVisible());
  }

  void allResourcesChainStopsAtARefusalAndCheckFindsAStaleTable() {
    TSite site(4);
    TAllResDownloadForm f;
    f.SetProject(site.Project.get());
    QCOMPARE(f.Grid()->horizontalHeaderItem(TBaseResDownloadForm::colProgress + 5)->text(), QString("IM&GU Map"));
    Tick(f, {3, 5});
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

    // Unit 5's video table goes stale: the check goes through all six and marks that column red.
    site.Project->IPNodes.GetNodeByNodeID(5)->VideoResources.FindByResID(6)->Name = "Lobby West";
    Click(f.Button("DM_Btn_UnSelAll"));
    Tick(f, {5});
    Click(f.Button("DM_Btn_Check"));
    QTRY_VERIFY_WITH_TIMEOUT(!f.Timer().isActive(), 20000);
    QCOMPARE(Sync(f, 5), QString("Unsynchronized"));
    QCOMPARE(Brief(f, 5), QString("finished"));
    QCOMPARE(Sync(f, 3), QString("Unchecked"));  // a run starts every row afresh
    const int row = RowOf(f.Grid(), TBaseResDownloadForm::colNodeID, 5);
    QStringList colours;
    for (int s = 0; s < 6; ++s) colours << f.Bar(row, s)->property("barColour").toString();
    QCOMPARE(colours, (QStringList{"green", "green", "green", "green", "red", "green"}));
  }

  // A table the all-resources chain cannot generate in its timer (a monitor's
  // VirtualAddr "x1"): the box, that unit's row ends with the error, the window
  // and the other units' runs go on, and the project is unchanged.
  void aTableThatCannotBeGeneratedEndsOnlyItsUnitsChain() {
    TSite site(7);
    TIPNode* tower = site.Project->IPNodes.GetNodeByNodeID(5);
    TBaseDeviceNode* guardLink = tower->IMNodes()->GetNodeByID("E4000000000000000000000000000000");
    QVERIFY(guardLink);
    static_cast<TIMNode*>(guardLink)->VirtualAddr = "x1";
    site.Project->Modifyed = false;
    TAllResDownloadForm f;
    f.SetProject(site.Project.get());
    f.show();
    Tick(f, {1, 3, 5});
    Click(f.Button("DM_Btn_Start"));
    QVERIFY(f.Timer().isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!f.Timer().isActive(), 20000);
    QCOMPARE(site.Boxes.Records().size(), size_t(1));
    QCOMPARE(site.Boxes.Records()[0].Kind, TMsgBoxKind::Error);
    const QString error = QString::fromStdString(site.Boxes.Records()[0].Text);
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
    QString afterBad, afterGood;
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
      Click(sel.OKButton());
      return sel.result() == QDialog::Accepted;
    };
    f->show();
    Click(f->Button("DM_Btn_Add"));
    QCOMPARE(site.Boxes.Texts(), (std::vector<std::string>{"Bad firmware file!", "Please select firmware file!",
                                                           "Please select upgrade node!"}));
    QVERIFY2(afterBad.isEmpty(), "a bad package is not taken");
    QCOMPARE(afterGood, QString::fromStdString(good));
    QCOMPARE(f->Grid()->rowCount(), 4);
    QVERIFY(f->Timer().isActive());

    auto row = [&](int id) { return RowOf(f->Grid(), TFirmwareDownloadForm::colNodeID, id); };
    auto text = [&](int id, int col) { return f->Grid()->item(row(id), col)->text(); };
    QTRY_VERIFY_WITH_TIMEOUT(text(5, TFirmwareDownloadForm::colBrief) == "Finished" &&
                                 text(6, TFirmwareDownloadForm::colBrief) == "Finished" &&
                                 text(3, TFirmwareDownloadForm::colSync) == "Unsynchronized",
                             20000);
    QCOMPARE(text(3, TFirmwareDownloadForm::colBrief), QString("Invalid device type!"));
    QCOMPARE(f->Bar(row(5))->value(), 100);
    QCOMPARE(text(5, TFirmwareDownloadForm::colSync), QString("Synchronized"));
    QCOMPARE(site.Sim->Version(site.IPOf(6)), std::string("V4.2"));
    QCOMPARE(text(8, TFirmwareDownloadForm::colSync), QString("Downloading"));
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

    // Remove of the running upgrade stops it; Clear Finished takes the rest.
    f->Grid()->setCurrentCell(row(8), TFirmwareDownloadForm::colNodeID);
    Click(f->Button("DM_Btn_Remove"));
    QCOMPARE(f->Grid()->rowCount(), 2);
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
    f->ExecSelection = [&](TUpgradeSelForm& sel) {
      sel.ChooseFile(QString::fromStdString(pkg));
      sel.Selection().Rows()[RowOf(sel.Grid(), TUpgradeSelForm::colNodeID, 5)].Select = true;
      sel.Selection().Rows()[RowOf(sel.Grid(), TUpgradeSelForm::colNodeID, 5)].Select = true;
      return true;
    };
    f->show();
    Click(f->Button("DM_Btn_Add"));
    Click(f->Button("DM_Btn_Add"));  // the same node again: still one row
    QCOMPARE(f->Grid()->rowCount(), 1);
    site.Boxes.QueueAnswer(TYNCAnswer::Yes);
    QVERIFY(f->close());
    QCOMPARE(FirmDownloadManager().Count(), 0u);
    QVERIFY(!f->List().AnyInProgress());
    QCOMPARE(f->Grid()->item(0, TFirmwareDownloadForm::colSync)->text(), QString("Unsynchronized"));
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
    QCOMPARE(brief(5), QString("Finished"));
    QCOMPARE(brief(6), QString("Request Refuse,Code:3!"));
    QVERIFY(fw->Button("DM_Btn_RetryFailed")->isEnabled());
    site.Sim->SetFaults(site.IPOf(6), healed);
    const int toUnit5 = site.Sim->CommandsReceived(site.IPOf(5));
    Click(fw->Button("DM_Btn_RetryFailed"));
    QTRY_VERIFY_WITH_TIMEOUT(!fw->Timer().isActive(), 15000);
    QCOMPARE(fw->Grid()->rowCount(), 2);
    QCOMPARE(brief(6), QString("Finished"));
    QCOMPARE(site.Sim->Version(site.IPOf(6)), std::string("V6"));
    QCOMPARE(site.Sim->CommandsReceived(site.IPOf(5)), toUnit5);
    QVERIFY(!fw->Button("DM_Btn_RetryFailed")->isEnabled());
    delete fw;
  }
};

QTEST_MAIN(DownloadWindowsTest)
#include "download_windows_test.moc"
