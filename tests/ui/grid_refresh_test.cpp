// Every grid keeps the user's place through a refresh from the project: a
// cell editor open with typed text stays open on the same row with that text,
// and what is in view stays in view.
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "../bench/LargeProject.h"
#include "i18n/ScriptedMessageBoxes.h"
#include "shell/Runtime.h"
#include "ui/device/DeviceContentFrame.h"
#include "ui/device/DeviceExchange.h"
#include "ui/project/ProjectContentFrame.h"
#include "ui/project/ProjectViewFrame.h"
#include "ui/widgets/DataSetGrid.h"
#include "UiFixture.h"

namespace {
// Units on 127.93.x.1; nothing is sent (the devices stay silent).
std::string Addr(int nodeID, int) { return "127.93." + std::to_string(nodeID) + ".1"; }
}  // namespace

class GridRefreshTest : public QObject {
  Q_OBJECT

  struct TOpen {
    TOpen() : Runtime(TRuntimeOptions{TNetOptions{"127.93.255.250", "", ""}}) {
      SetDeviceExchangeOverride(&Devices);
      const std::string file = Inst.Project("large.pf");
      LargeProject(Addr, 2)->SaveToFile(file);  // 66 units, 200 stations, 20 buildings
      Runtime.Lib.LoadLibrary(Inst.Paths.LibPath);
      Frame.LoadProject(file);
      Frame.resize(900, 260);  // every grid scrolls
      Frame.show();
    }
    ~TOpen() { SetDeviceExchangeOverride(nullptr); }
    TContentPage* ProjectPage(const char* name) {
      Frame.SelectNode(Frame.Tree().Root());
      auto* f = qobject_cast<TPagedContentFrame*>(Frame.ContentFrame());
      f->SetActivePage(name);
      return f->Page(name);
    }
    TContentPage* UnitPage(const char* name) {
      Frame.SelectNode(Frame.Tree().Root()->Child(32));  // the first DS & IM unit
      auto* f = qobject_cast<TPagedContentFrame*>(Frame.ContentFrame());
      f->SetActivePage(name);
      return f->Page(name);
    }
    TUiInstall Inst;
    TRuntime Runtime;
    TSilentDevices Devices;
    TScriptedMessageBoxes Boxes;
    TMessageBoxesGuard Guard{Boxes};
    TProjectViewFrame Frame;
  };

private slots:
  void editorTextAndScrollSurviveARefresh() {
    TOpen o;
    struct {
      const char* page;
      bool unit;
      const char* column;  // an editable text column
      const char* key;     // the field that names the row
    } cases[] = {
        {"Page_IPNode", false, "NodeName", "ID"},          {"Page_Building", false, "BuildingName", "ID"},
        {"Page_GatewayTable", false, "Name", "ID"},        {"Page_RoomTable", false, "Name", "ID"},
        {"Page_NameList", false, "Name", "ID"},            {"Page_VRes", true, "Name", "ResID"},
    };
    for (const auto& c : cases) {
      const QByteArray what = c.page;
      TContentPage* page = c.unit ? o.UnitPage(c.page) : o.ProjectPage(c.page);
      QVERIFY2(page, what);
      QApplication::processEvents();
      auto* grid = page->findChild<TDataSetGrid*>();
      QVERIFY2(grid && grid->isVisible(), what);
      TMyADODataSet& ds = *grid->DataSet();
      const int row = ds.ViewRowCount() - 3;
      QVERIFY2(row > 10 && grid->MoveTo(row), what);
      QApplication::processEvents();
      QScrollBar* bar = grid->verticalScrollBar();
      const int top = bar->value();
      QVERIFY2(top > 0, what);
      const std::string key = ds.FieldByName(c.key).AsString();

      const QModelIndex cell = grid->model()->index(row, grid->ColumnOf(c.column));
      grid->setCurrentIndex(cell);
      grid->edit(cell);
      auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
      QVERIFY2(editor, what);
      editor->selectAll();
      QTest::keyClicks(editor, "Typed");

      QSignalSpy reset(grid->model(), &QAbstractItemModel::modelReset);
      page->ReloadData();
      QApplication::processEvents();
      QVERIFY2(reset.count() > 0, what);  // the rows were made anew

      editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
      QVERIFY2(editor, what);
      QCOMPARE(editor->text(), QString("Typed"));
      QCOMPARE(grid->currentIndex().row(), row);
      QCOMPARE(bar->value(), top);
      // The editor is on the same row: its text goes there.
      QTest::keyClick(editor, Qt::Key_Return);
      QApplication::processEvents();  // the delegate commits from a queued call
      QVERIFY2(ds.FieldByName(c.key).AsString() == key, what);
      QVERIFY2(ds.FieldByName(c.column).AsString() == "Typed", what + " " + ds.FieldByName(c.column).AsString().c_str());
      ds.Cancel();
    }
  }
};

QTEST_MAIN(GridRefreshTest)
#include "grid_refresh_test.moc"
