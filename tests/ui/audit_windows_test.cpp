// "Check Project", the project check at a download's Start and "Audit
// Installation", driven through the real windows on the site fixture
// (127.73.40.x), the audit against the simulator. With KV_SCREENSHOT_DIR set,
// the audit window's picture and the sample report are saved there.
#include <QApplication>
#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <thread>

#include "SiteFixture.h"
#include "devsim/DevSim.h"
#include "engines/DownloadPlan.h"
#include "engines/ResRun.h"
#include "net/FileTransceiver.h"
#include "shell/AuditReport.h"
#include "ui/download/BaseResDownloadForm.h"
#include "ui/project/AuditInstallationForm.h"
#include "ui/project/ProjectCheckForm.h"
#include "ui/project/ProjectContentFrame.h"

namespace {

constexpr int kSiteNo = 40;

template <class F>
F* TopLevel() {
  // Finds a window that a button click opened: the first visible top-level widget of type F, or
  // nullptr.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<F*>(w); f && f->isVisible()) return f;
  return nullptr;
}

int RowWith(QTableWidget* g, int col, const QString& text) {
  for (int r = 0; r < g->rowCount(); ++r)
    if (g->item(r, col) && g->item(r, col)->text() == text) return r;
  return -1;
}

QString Cell(TAuditInstallationForm& f, int nodeID, int reportColumn) {
  const int row = RowWith(f.Grid(), TAuditInstallationForm::colFirst, QString::number(nodeID));
  // reportColumn counts from colFirst, so Cell(f, 1, 3) reads column colFirst + 3 in the row whose
  // first column shows "1". An empty string means no such row.
  return row < 0 ? QString() : f.Grid()->item(row, TAuditInstallationForm::colFirst + reportColumn)->text();
}

}  // namespace

class AuditWindowsTest : public QObject {
  Q_OBJECT
private slots:
  void checkProjectListsFindingsAndDoubleClickLocatesThem() {
    TSite s(kSiteNo, TProjectViewType::pvtIP);
    // The comma in this station's name is what yields the COMMA_IN_TABLE error on unit 3.
    s.Station("U3", "D2")->Name = "Back, left";
    s.Frame.Tree().Select(s.Frame.Tree().Root());
    auto* project = s.Content<TProjectContentFrame>();
    QVERIFY(project);
    project->SetActivePage("Page_Utility");
    auto* utility = qobject_cast<TUtilityPage*>(project->Page("Page_Utility"));
    QTest::mouseClick(utility->Button("DM_VAL_CheckProject"), Qt::LeftButton);
    auto* form = TopLevel<TProjectCheckForm>();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCOMPARE(form->windowTitle(), QString("Project Check"));
    const int row = RowWith(form->Grid(), TProjectCheckForm::colCode, "COMMA_IN_TABLE");
    QVERIFY(row >= 0);
    QCOMPARE(form->Grid()->item(row, TProjectCheckForm::colSeverity)->text(), QString("Error"));
    QCOMPARE(form->Grid()->item(row, TProjectCheckForm::colNode)->text(), QString("3"));
    QVERIFY(RowWith(form->Grid(), TProjectCheckForm::colCode, "NO_TYPE") >= 0);

    // Double-click: the unit's node in the tree, on its door station page; the list stays.
    QTableWidget* g = form->Grid();
    const QRect cell = g->visualItemRect(g->item(row, TProjectCheckForm::colMessage));
    QSignalSpy spy(g, &QTableWidget::cellDoubleClicked);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());  // a double-click starts with a press
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(spy.count(), 1);
    // The double-click moves the tree's selection to unit U3.
    QCOMPARE(s.Frame.Tree().Selected(), s.Frame.Tree().FindIPNode("U3"));
    auto* unit = qobject_cast<TPagedContentFrame*>(s.Frame.ContentFrame());
    QVERIFY(unit);
    QCOMPARE(unit->ActivePageName(), std::string("Page_DSConfig"));
    QVERIFY(form->isVisible());

    // Mended in the project, checked again: the error is gone.
    s.Station("U3", "D2")->Name = "Back left";
    QTest::mouseClick(form->Button("DM_VAL_CheckProject"), Qt::LeftButton);
    QCOMPARE(RowWith(form->Grid(), TProjectCheckForm::colCode, "COMMA_IN_TABLE"), -1);
    form->close();
  }

  void downloadStartStopsOnAnErrorAndSendsNothing() {
    TSite s(kSiteNo + 1, TProjectViewType::pvtIP);
    // A station address that is not a number is meant to stop the download before anything is
    // sent.
    s.Station("U3", "D1")->Addr = "1x";
    TAllResDownloadForm f;
    f.SetProject(&s.Project());
    const int row = RowWith(f.Grid(), TBaseResDownloadForm::colNodeID, "3");
    // Only unit 3 is ticked, so the error names node 3.
    f.Grid()->item(row, TBaseResDownloadForm::colSelect)->setCheckState(Qt::Checked);
    QTest::mouseClick(f.Button("DM_Btn_Start"), Qt::LeftButton);
    // The timer never started and Start stays enabled; exactly one error box carries the code
    // followed by the node ID.
    QVERIFY(!f.Timer().isActive());
    QVERIFY(f.Button("DM_Btn_Start")->isEnabled());
    QCOMPARE(s.Boxes.Records().size(), size_t(1));
    QCOMPARE(s.Boxes.Records()[0].Kind, TMsgBoxKind::Error);
    QVERIFY(s.Boxes.Records()[0].Text.find("ADDR_NOT_NUMBER 3 ") != std::string::npos);
  }

  void auditWindowShowsEachUnitFiltersAndExports() {
    TSite s(kSiteNo + 2, TProjectViewType::pvtIP);
    TDevSimOptions o;
    o.StoreDir = s.Inst.Project("store");
    o.Faults[s.Addr(12)].Absent = true;  // unit 4 is switched off
    TDevSim sim(o);
    std::string why;
    // Start is tried only if LoadProject succeeded; on failure, why holds the reason.
    QVERIFY2(sim.LoadProject(s.File, &why) && sim.Start(&why), why.c_str());

    // Unit 1 gets its six tables first, so it is in step.
    TFileTransceiver files;
    QVERIFY(files.Open());
    TDownloadPlanner plan(s.Project());
    TResRun run(plan, files, AllResourcesChain());
    // Runs the full download for unit 1 alone. The loop polls Tick every 20 ms until it returns
    // false or 20 seconds pass.
    run.Start(rwtDownload, {s.Project().IPNodes.GetNodeByNodeID(1)});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (run.Tick() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QCOMPARE(run.Rows()[0].Sync, int(svSynchronized));

    TAuditInstallationForm f;
    f.SetProject(&s.Project());
    f.show();
    QCOMPARE(f.windowTitle(), QString("Audit Installation"));
    // Export stays off until an audit has produced results.
    QVERIFY(!f.Button("DM_AUD_Export")->isEnabled());
    // Unit 9 has no type: leave it out.
    f.Grid()->item(RowWith(f.Grid(), TAuditInstallationForm::colFirst, "9"), 0)->setCheckState(Qt::Unchecked);
    QTest::mouseClick(f.Button("DM_AUD_Start"), Qt::LeftButton);
    QVERIFY(f.Timer().isActive());
    QVERIFY(f.Button("DM_AUD_Stop")->isEnabled());
    // The audit has ended once its timer stops; the wait is at most 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!f.Timer().isActive(), 20000);
    QCOMPARE(Cell(f, 1, 3), QString("In step"));
    QCOMPARE(Cell(f, 1, 7), QString("Synchronized"));
    QCOMPARE(Cell(f, 3, 3), QString("Problem"));
    QCOMPARE(Cell(f, 3, 7), QString("Not held"));
    QCOMPARE(Cell(f, 4, 3), QString("Offline"));
    QCOMPARE(Cell(f, 9, 3), QString());  // not asked
    // Even the unit that does not answer ends with its bar at 100.
    QCOMPARE(f.Bar(RowWith(f.Grid(), TAuditInstallationForm::colFirst, "4"))->value(), 100);

    f.ProblemsOnly()->setChecked(true);
    // With only problems shown, the in-step unit 1 is hidden and the offline unit 4 remains.
    QVERIFY(f.Grid()->isRowHidden(RowWith(f.Grid(), TAuditInstallationForm::colFirst, "1")));
    QVERIFY(!f.Grid()->isRowHidden(RowWith(f.Grid(), TAuditInstallationForm::colFirst, "4")));

    QVERIFY(f.Button("DM_AUD_Export")->isEnabled());
    const std::string dir = s.Inst.Project("export");
    std::filesystem::create_directories(dir);
    // Three exports are made; the checks below expect each file's content to match its extension.
    for (const char* name : {"audit.csv", "audit.html", "audit.pdf"}) f.ExportTo(QString::fromStdString(dir + "/" + name));
    QVERIFY(ReadAll(dir + "/audit.csv").rfind("Node ID,IP,Name,State,", 0) == 0);
    const std::string html = ReadAll(dir + "/audit.html");
    QVERIFY(html.rfind("<!DOCTYPE html>", 0) == 0);
    // In the HTML report, the offline row comes before the in-step row.
    QVERIFY(html.find("<td class=\"off\">Offline</td>") < html.find("<td class=\"ok\">In step</td>"));
    QVERIFY(ReadAll(dir + "/audit.pdf").rfind("%PDF", 0) == 0);
    QCOMPARE(s.Boxes.Records().size(), size_t(0));  // nothing went wrong on the way

    // Pictures are taken only when the variable is set, with the full list shown and the columns
    // sized to their content.
    if (const char* shots = std::getenv("KV_SCREENSHOT_DIR")) {
      f.ProblemsOnly()->setChecked(false);
      f.resize(1500, 360);
      f.Grid()->resizeColumnsToContents();
      f.grab().save(QString(shots) + "/audit-window.png");
      f.ExportTo(QString(shots) + "/sample-audit-report.html");
      f.ExportTo(QString(shots) + "/sample-audit-report.pdf");
    }
    // close returns true when the window accepted closing.
    QVERIFY(f.close());
  }
};

QTEST_MAIN(AuditWindowsTest)
#include "audit_windows_test.moc"
