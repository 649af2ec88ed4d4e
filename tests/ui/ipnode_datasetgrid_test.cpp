// The data-set grid under the editing frames: user edits go through the
// fields' rules, leaving a row posts it, a refused post keeps the row and the
// view on it, internal writes skip the frame's checks, check boxes post at
// once, choice lists map values to texts, and button cells are reported.
#include <QSignalSpy>
#include <QTest>

#include "i18n/Lang.h"
#include "i18n/ScriptedMessageBoxes.h"
#include "ui/widgets/DataSetGrid.h"

class DataSetGridTest : public QObject {
  Q_OBJECT

  struct TFixture {
    TFixture() {
      Data.AddStringField("ID", 8);
      Data.AddStringField("Name", 5);
      Data.AddIntegerField("Kind");
      Data.AddBooleanField("Sel");
      Data.CreateDataSet();
      for (int i = 0; i < 3; ++i) {
        Data.Append();
        Data.FieldByName("ID").SetAsString("R" + std::to_string(i));
        Data.FieldByName("Name").SetAsString("n" + std::to_string(i));
        Data.FieldByName("Kind").SetAsInteger(i);
        Data.Post();
      }
      Data.First();
      Grid.SetDataSet(&Data, {{.FieldName = "Sel", .Kind = TColumnKind::ckCheck},
                              {.FieldName = "Name", .Kind = TColumnKind::ckText},
                              {.FieldName = "Kind",
                               .Kind = TColumnKind::ckChoice,
                               .Choices = {{int32_t(0), "zero"}, {int32_t(1), "one"}, {int32_t(2), "two"}}},
                              {.FieldName = "ID", .Kind = TColumnKind::ckButton}});
      Grid.OnValidate = [this](TMyADODataSet& d, bool ins) {
        ++Validated;
        if (d.FieldByName("Name").AsString() == "bad") ErrorMsg("refused " + std::string(ins ? "new" : "old"));
      };
      Grid.OnCommit = [this](TMyADODataSet& d, bool) { Committed.push_back(d.FieldByName("ID").AsString()); };
    }
    QModelIndex At(int r, int c) { return Grid.Model()->index(r, c); }
    TScriptedMessageBoxes Boxes;
    TMessageBoxesGuard Guard{Boxes};
    TMyADODataSet Data;
    TDataSetGrid Grid;
    int Validated = 0;
    std::vector<std::string> Committed;
  };

private slots:
  void editPostsOnLeavingTheRow() {
    TFixture f;
    QVERIFY(f.Grid.Model()->setData(f.At(1, 1), QString("abc"), Qt::EditRole));
    QCOMPARE(f.Data.State(), TDataSetState::dsEdit);
    QCOMPARE(f.Grid.CurrentRow(), 1);
    QCOMPARE(f.Grid.currentIndex().row(), 1);
    QVERIFY(f.Committed.empty());
    QVERIFY(f.Grid.MoveTo(2));
    QCOMPARE(f.Committed, std::vector<std::string>{"R1"});
    QCOMPARE(f.At(1, 1).data().toString(), QString("abc"));
    QCOMPARE(f.Grid.currentIndex().row(), 2);
  }

  void refusedPostKeepsRowAndView() {
    TFixture f;
    QVERIFY(f.Grid.Model()->setData(f.At(0, 1), QString("bad"), Qt::EditRole));
    // The view moves as a click would; the grid puts it back on row 0.
    f.Grid.setCurrentIndex(f.At(2, 1));
    QCOMPARE(f.Boxes.Texts(), std::vector<std::string>{"refused old"});
    QCOMPARE(f.Data.State(), TDataSetState::dsEdit);
    QCOMPARE(f.Grid.CurrentRow(), 0);
    QCOMPARE(f.Grid.currentIndex().row(), 0);
    QTest::qWait(10);
    QCOMPARE(f.Grid.currentIndex().row(), 0);
    QCOMPARE(f.At(0, 1).data().toString(), QString("bad"));
    QVERIFY(f.Committed.empty());
    QVERIFY(!f.Grid.PostPending());
    // Editing another row is refused while this one is pending.
    QVERIFY(!f.Grid.Model()->setData(f.At(2, 1), QString("x"), Qt::EditRole));
    QCOMPARE(f.At(2, 1).data().toString(), QString("n2"));
  }

  void fieldErrorsShowTheirBox() {
    TFixture f;
    f.Grid.OnValidate = nullptr;
    QVERIFY(f.Grid.Model()->setData(f.At(0, 1), QString("abcdefgh"), Qt::EditRole));
    QCOMPARE(f.At(0, 1).data().toString(), QString("abcde"));  // cut to the field's size
    // A text field cannot refuse; an integer field shown as text can.
    TMyADODataSet d;
    d.AddIntegerField("N");
    d.CreateDataSet();
    d.Append();
    d.Post();
    TDataSetGrid g;
    g.SetDataSet(&d, {{.FieldName = "N", .Kind = TColumnKind::ckInteger}});
    QVERIFY(!g.Model()->setData(g.Model()->index(0, 0), QString("1x"), Qt::EditRole));
    QCOMPARE(f.Boxes.Texts().back(), LangStr("DB_InvalidateIntegerInput"));
  }

  void internalWritesSkipTheFrame() {
    TFixture f;
    QVERIFY(f.Grid.WriteRow("ID", std::string("R2"), [](TMyADODataSet& d) { d.FieldByName("Name").SetAsString("bad"); }));
    QCOMPARE(f.Validated, 0);
    QVERIFY(f.Committed.empty());
    QCOMPARE(f.Grid.CurrentRow(), 0);  // current row kept
    QCOMPARE(f.At(2, 1).data().toString(), QString("bad"));
    QVERIFY(!f.Grid.WriteRow("ID", std::string("none"), [](TMyADODataSet&) {}));
    QVERIFY(f.Grid.WriteAllRows([](TMyADODataSet& d) { d.FieldByName("Sel").SetAsBoolean(true); }));
    for (int r = 0; r < 3; ++r) QCOMPARE(f.At(r, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(f.Committed.empty());
  }

  void checkBoxPostsAtOnce() {
    TFixture f;
    QVERIFY(f.Grid.Model()->setData(f.At(1, 0), int(Qt::Checked), Qt::CheckStateRole));
    QCOMPARE(f.Data.State(), TDataSetState::dsBrowse);
    QCOMPARE(f.Committed, std::vector<std::string>{"R1"});
    // While the row is being edited the tick stays in the pending row.
    QVERIFY(f.Grid.Model()->setData(f.At(1, 1), QString("q"), Qt::EditRole));
    QVERIFY(f.Grid.Model()->setData(f.At(1, 0), int(Qt::Unchecked), Qt::CheckStateRole));
    QCOMPARE(f.Data.State(), TDataSetState::dsEdit);
  }

  void choicesMapValuesAndTexts() {
    TFixture f;
    QCOMPARE(f.At(2, 2).data().toString(), QString("two"));
    QVERIFY(f.Grid.Model()->setData(f.At(2, 2), 0, TDataSetModel::ChoiceIndexRole));
    QCOMPARE(f.Data.FieldByName("Kind").AsInteger(), 0);
    QCOMPARE(f.At(2, 2).data().toString(), QString("zero"));
  }

  void insertedRowLeftUntouchedIsDropped() {
    TFixture f;
    f.Data.Append();
    QCOMPARE(f.Grid.Model()->rowCount(), 4);
    QCOMPARE(f.Grid.currentIndex().row(), 3);
    f.Data.Insert();  // nothing typed: the appended row goes
    f.Data.Cancel();
    QCOMPARE(f.Grid.Model()->rowCount(), 3);
    f.Data.SetRecNo(2);
    f.Data.Insert();  // a new row at view row 1
    QCOMPARE(f.Grid.CurrentRow(), 1);
    QVERIFY(f.Grid.MoveTo(3));  // was row 2 of the stored rows
    QCOMPARE(f.Grid.Model()->rowCount(), 3);
    QCOMPARE(f.Data.FieldByName("ID").AsString(), std::string("R2"));
  }

  void dataSetMayDieBeforeTheGrid() {
    // A frame's member data set is destroyed before the frame's child grid.
    auto ds = std::make_unique<TMyADODataSet>();
    ds->AddStringField("N", 5);
    ds->CreateDataSet();
    ds->Append();
    ds->Post();
    TDataSetGrid g;
    g.SetDataSet(ds.get(), {{.FieldName = "N"}});
    g.SetDataSet(ds.get(), {{.FieldName = "N"}});  // binding again keeps it
    QCOMPARE(g.Model()->rowCount(), 1);
    ds.reset();
    QCOMPARE(g.DataSet(), nullptr);
    QCOMPARE(g.Model()->rowCount(), 0);
    QVERIFY(!g.Model()->index(0, 0).data().isValid());
    // And a grid that dies first leaves the data set without its hooks.
    TMyADODataSet d2;
    d2.AddStringField("N", 5);
    d2.CreateDataSet();
    {
      TDataSetGrid g2;
      g2.SetDataSet(&d2, {{.FieldName = "N"}});
      QVERIFY(d2.BeforePost);
    }
    QVERIFY(!d2.BeforePost);
    d2.Append();
    d2.FieldByName("N").SetAsString("x");
    d2.Post();
  }

  void buttonCellsAreReported() {
    TFixture f;
    QSignalSpy spy(&f.Grid, &TDataSetGrid::ButtonClicked);
    f.Grid.resize(600, 300);
    f.Grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.Grid));
    QRect r = f.Grid.visualRect(f.At(1, 3));
    QTest::mouseClick(f.Grid.viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
    QCOMPARE(spy.at(0).at(1).toString(), QString("ID"));
    QCOMPARE(f.Grid.CurrentRow(), 1);
  }
};

QTEST_MAIN(DataSetGridTest)
#include "ipnode_datasetgrid_test.moc"
