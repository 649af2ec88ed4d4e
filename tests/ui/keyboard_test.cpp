// The keyboard beside the mouse: Alt letters for every window's buttons in
// every language, Delete and F5 on the buttons that delete or check, F2 and
// Ctrl+S in the grids, Cancel and Escape in the choice dialogs.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include "library/ViewManager.h"
#include "ui/device/DevViewSelForm.h"
#include "ui/device/DeviceExchange.h"
#include "ui/project/IPNodeConfigFrame.h"
#include "ui/project/ProjectContentFrame.h"
#include "ui/project/ProjectViewFrame.h"
#include "ui/shell/MainWindow.h"
#include "ui/widgets/DataSetGrid.h"
#include "ui/widgets/Mnemonics.h"
#include "ui/widgets/QtText.h"
#include "ui/widgets/WindowKeys.h"
#include "UiFixture.h"

namespace {
// The Alt letters of a window's visible buttons and menu titles; fails on a repeat.
QString Letters(QWidget* window, bool* unique) {
  QString letters;
  *unique = true;
  auto add = [&](const QString& text) {
    const QChar c = MnemonicLetter(text);
    if (c.isNull()) return;
    if (letters.contains(c)) *unique = false;
    letters += c;
  };
  if (auto* main = qobject_cast<QMainWindow*>(window))
    for (QAction* a : main->menuBar()->actions()) add(a->text());
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
    if (b->isVisibleTo(window)) add(b->text());
  return letters;
}

// A caption as the user reads it: without its Alt marker.
QString Shown(QString caption) {
  caption.remove(QRegularExpression("\\(&[A-Z0-9]\\)"));
  QString out;
  for (int i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size() && (caption[i + 1] == '&' || caption[i + 1].isLetterOrNumber())) ++i;
    out += caption[i];
  }
  return out;
}
}  // namespace

class KeyboardTest : public QObject {
  Q_OBJECT

  struct TWindow {
    explicit TWindow(TUiInstall& inst) {
      TMainWindowHooks hooks;
      hooks.LoadLib = [this](const std::string& lib) { Runtime.Lib.LoadLibrary(lib); };
      W = std::make_unique<TDM_MainForm>(inst.Paths, hooks);
      W->Dialogs.Open = [this](const std::string&) { return NextOpen; };
      W->Create();
      W->show();
    }
    TIPNodeConfigFrame* OpenIPNodePage(const std::string& file) {
      NextOpen = file;
      W->Action(TMainMenuItem::Open)->trigger();
      auto* content = qobject_cast<TProjectContentFrame*>(W->ProjectFrame()->ContentFrame());
      content->SetActivePage("Page_IPNode");
      QApplication::processEvents();
      return qobject_cast<TIPNodeConfigFrame*>(content->Page("Page_IPNode"));
    }
    TRuntime Runtime;
    TScriptedMessageBoxes Boxes;
    TMessageBoxesGuard Guard{Boxes};
    std::unique_ptr<TDM_MainForm> W;
    std::optional<std::string> NextOpen;
  };

private slots:
  void initTestCase() { SetDeviceExchangeOverride(&FSilent); }
  void cleanupTestCase() { SetDeviceExchangeOverride(nullptr); }

  void aCaptionGetsAFreeLetterOfItsOwn() {
    struct TCase {
      QString Caption, Taken, Expect;
    } cases[] = {
        {"Check Online", "C", "Check &Online"},  // a word's first letter before the others
        {"Close", "C", "C&lose"},
        {"&Save", "", "&Save"},                  // the language's own letter while free
        {"&Save", "S", "S&ave"},
        {"DS & IM Table", "", "&DS && IM Table"},  // a lone & is the character
        {"Удалить", "", "&Удалить"},
        {"删除", "", "删除(&A)"},                 // no letter to underline
        {"导入...", "A", "导入(&B)..."},
        {"视图(&V)", "V", "视图(&A)"},
        {"OK", "OK", "OK"},                       // every letter taken: none
    };
    for (const TCase& c : cases) {
      QString taken = c.Taken;
      QCOMPARE(WithMnemonic(c.Caption, taken), c.Expect);
      QCOMPARE(Shown(c.Expect), Shown(c.Caption));
    }
  }

  // The IP node page inside the main window: every visible button and menu
  // has its own letter, in English, German and Chinese, and the captions read
  // as the language has them.
  void everyWindowGetsUniqueLettersInEveryLanguage() {
    TUiInstall inst;
    TWindow w(inst);
    TIPNodeConfigFrame* page = w.OpenIPNodePage(std::string(KV_SOURCE_DIR) + "/samples/demo.pf");
    QVERIFY(page);
    for (const char* code : {"ENU", "DEU", "CHS", "ENU"}) {
      w.W->LanguageAction(code)->trigger();
      QApplication::processEvents();
      bool unique = false;
      const QString letters = Letters(w.W.get(), &unique);
      QVERIFY2(unique, qPrintable(QString(code) + ": " + letters));
      for (const char* key : {"DM_Btn_Add", "DM_Btn_Edit", "DM_Btn_Delete", "DM_Btn_BatchIPConfiguration",
                              "DM_Btn_CheckOnline", "DM_Btn_Discovery", "DM_Btn_UpdateIP", "DM_Btn_SelAll",
                              "DM_Btn_UnSelAll"}) {
        QVERIFY2(!MnemonicLetter(page->Button(key)->text()).isNull(), qPrintable(QString(key) + " " + letters + " " + page->Button(key)->text()));
        QCOMPARE(Shown(page->Button(key)->text()), L(key));
      }
    }
    // A dialog of its own, with Qt's buttons beside ours.
    TDevViewSelForm sel({}, w.W.get());
    sel.show();
    QApplication::processEvents();
    bool unique = false;
    QCOMPARE(Letters(&sel, &unique).size(), 2);
    QVERIFY(unique);
  }

  // Delete clicks its button while the focus is in its page, F5 anywhere in
  // the window (the tree beside the page), both only while the button may act;
  // an editor keeps Delete for its text.
  void deleteAndF5ReachOnlyTheirButtons() {
    TUiInstall inst;
    QWidget window;
    auto* tree = new QLineEdit(&window);
    auto* pageAt = new QWidget(&window);
    auto* outer = new QVBoxLayout(&window);
    outer->addWidget(tree);
    outer->addWidget(pageAt);
    QWidget& page = *pageAt;
    auto* lay = new QVBoxLayout(&page);
    auto* grid = new QTableView(&page);
    auto* edit = new QLineEdit("text", &page);
    auto* del = new QPushButton(L("DM_Btn_Delete"), &page);
    auto* check = new QPushButton(L("DM_Btn_CheckOnline"), &page);
    auto* start = new QPushButton(L("DM_Btn_Start"), &page);
    for (QWidget* w : {static_cast<QWidget*>(grid), static_cast<QWidget*>(edit), static_cast<QWidget*>(del),
                       static_cast<QWidget*>(check), static_cast<QWidget*>(start)})
      lay->addWidget(w);
    BindButtonKey(del, "DM_Btn_Delete");
    BindButtonKey(check, "DM_Btn_CheckOnline");
    BindButtonKey(start, "DM_Btn_Start");  // writes to units: no key
    int deletes = 0, checks = 0, starts = 0;
    connect(del, &QPushButton::clicked, [&] { ++deletes; });
    connect(check, &QPushButton::clicked, [&] { ++checks; });
    connect(start, &QPushButton::clicked, [&] { ++starts; });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Delete);
    QTest::keyClick(tree, Qt::Key_F5);
    QCOMPARE(deletes, 0);
    QCOMPARE(checks, 1);
    grid->setFocus();

    QTest::keyClick(grid, Qt::Key_Delete);
    QTest::keyClick(grid, Qt::Key_F5);
    QCOMPARE(deletes, 1);
    QCOMPARE(checks, 2);
    del->setEnabled(false);
    check->hide();
    QTest::keyClick(grid, Qt::Key_Delete);
    QTest::keyClick(grid, Qt::Key_F5);
    QCOMPARE(deletes, 1);
    QCOMPARE(checks, 2);
    del->setEnabled(true);
    edit->setFocus();
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), QString("ext"));
    QCOMPARE(deletes, 1);
    QCOMPARE(starts, 0);
  }

  // In the IP node grid: F2 edits the cell, Ctrl+S saves what was typed,
  // Delete asks first and deletes only on Yes.
  void gridKeysEditSaveAndDeleteWithTheConfirmation() {
    TUiInstall inst;
    const std::string file = inst.Project("demo.pf");
    fs::copy_file(std::string(KV_SOURCE_DIR) + "/samples/demo.pf", file);
    TWindow w(inst);
    TIPNodeConfigFrame* page = w.OpenIPNodePage(file);
    QVERIFY(QTest::qWaitForWindowActive(w.W.get()));
    TDataSetGrid* g = page->Grid();
    const int units = page->Data().GetRecordCount();
    g->setFocus();
    g->setCurrentIndex(g->Model()->index(0, g->ColumnOf("NodeName")));
    QTest::keyClick(g, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "Typed Lobby");
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY(ReadAll(file).find("Typed Lobby") != std::string::npos);

    g->setFocus();
    w.Boxes.QueueAnswer(TYNCAnswer::No);
    QTest::keyClick(g, Qt::Key_Delete);
    QCOMPARE(w.Boxes.Texts().back(), LangStr("DM_TIP_QueryDelIPNode"));
    QCOMPARE(page->Data().GetRecordCount(), units);
    w.Boxes.QueueAnswer(TYNCAnswer::Yes);
    QTest::keyClick(g, Qt::Key_Delete);
    QCOMPARE(page->Data().GetRecordCount(), units - 1);
    w.Boxes.QueueAnswer(TYNCAnswer::No);  // the save question at the end
  }

  // A dialog that asks for a choice can be left without one.
  void choiceDialogHasCancelAndEscape() {
    TUiInstall inst;
    TRuntime runtime;
    runtime.Lib.LoadLibrary(inst.Paths.LibPath);
    std::vector<TViewFile*> views;
    for (int i = 0; i < ViewLib().Count() && views.size() < 2; ++i) views.push_back(ViewLib().Items(i));
    for (bool escape : {false, true}) {
      TDevViewSelForm sel(views);
      sel.show();
      QVERIFY(QTest::qWaitForWindowActive(&sel));
      auto* cancel = sel.findChild<QPushButton*>("Cancel");
      QVERIFY(cancel);
      QCOMPARE(Shown(cancel->text()), L("APP_Btn_Cancel"));
      if (escape)
        QTest::keyClick(&sel, Qt::Key_Escape);
      else
        cancel->click();
      QCOMPARE(sel.result(), int(QDialog::Rejected));
      QVERIFY(!sel.isVisible());
    }
  }

private:
  TSilentDevices FSilent;
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
