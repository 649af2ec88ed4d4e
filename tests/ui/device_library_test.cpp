// The device library window: listing, import (twice, renamed, invalid) and
// removal, each written through to the library folder and "DevList.xml".
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "library/ViewManager.h"
#include "ui/device/DeviceLibraryForm.h"
#include "UiFixture.h"

class DeviceLibraryTest : public QObject {
  Q_OBJECT

  struct TLib {
    TLib() { Runtime.Lib.LoadLibrary(Inst.Paths.LibPath); }
    // The catalog as the next start would read it.
    int StoredCount() {
      TViewManager fresh;
      fresh.FLibPath = Inst.Paths.LibPath;
      fresh.FLibFileName = Inst.Paths.LibPath + "DevList.xml";
      fresh.LoadLib();
      return fresh.Count();
    }
    TUiInstall Inst;
    TRuntime Runtime;
    TScriptedMessageBoxes Boxes;
    TMessageBoxesGuard Guard{Boxes};
  };

private slots:
  void listsImportsAndRemovesViews() {
    TLib lib;
    const int initial = ViewLib().Count();
    QVERIFY(initial > 0);
    TDeviceLiberayForm form;
    QCOMPARE(form.Table()->rowCount(), initial);
    QCOMPARE(form.windowTitle(), QString("Device Liberary"));
    QCOMPARE(form.Table()->horizontalHeaderItem(0)->text(), QString("Class"));
    QVERIFY(form.Table()->isColumnHidden(4));

    // The same file twice under any name: two entries, two library files.
    const std::string source = lib.Inst.Root + "renamed-source.dvf";
    fs::copy(lib.Inst.Paths.LibPath + ViewLib().Items(0)->FileName(), source);
    form.AskViewFile = [&] { return QString::fromStdString(source); };
    form.Btn_ImportClick();
    form.Btn_ImportClick();
    QCOMPARE(ViewLib().Count(), initial + 2);
    TViewFile* a = ViewLib().Items(initial);
    TViewFile* b = ViewLib().Items(initial + 1);
    QVERIFY(a->ViewID() != b->ViewID());
    QCOMPARE(a->FileName(), a->ViewID() + ".dvf");
    QVERIFY(fs::exists(lib.Inst.Paths.LibPath + a->FileName()));
    QVERIFY(fs::exists(lib.Inst.Paths.LibPath + b->FileName()));
    QCOMPARE(a->DeviceType(), ViewLib().Items(0)->DeviceType());
    QCOMPARE(form.Table()->rowCount(), initial + 2);
    QCOMPARE(lib.StoredCount(), initial + 2);

    // Not a view: the error, and nothing added.
    { std::ofstream(source) << "<Root FileType=\"Other\"/>"; }
    QVERIFY(!RunUserCommand([&] { form.Btn_ImportClick(); }));
    QCOMPARE(lib.Boxes.Records().size(), size_t(1));
    QCOMPARE(lib.Boxes.Records()[0].Text, std::string("Invalid device view file!"));
    QCOMPARE(ViewLib().Count(), initial + 2);

    // Remove: No keeps it; Yes removes the entry, its file and its row.
    const std::string goneFile = lib.Inst.Paths.LibPath + b->FileName();
    form.Table()->selectRow(initial + 1);
    lib.Boxes.QueueAnswer(TYNCAnswer::No);
    form.Btn_RemoveClick();
    QCOMPARE(ViewLib().Count(), initial + 2);
    lib.Boxes.QueueAnswer(TYNCAnswer::Yes);
    form.Btn_RemoveClick();
    QCOMPARE(ViewLib().Count(), initial + 1);
    QVERIFY(!fs::exists(goneFile));
    QCOMPARE(form.Table()->rowCount(), initial + 1);
    QCOMPARE(lib.StoredCount(), initial + 1);

    // A view whose file is already gone is still removed from the catalog.
    fs::remove(lib.Inst.Paths.LibPath + a->FileName());
    form.Table()->selectRow(initial);
    lib.Boxes.QueueAnswer(TYNCAnswer::Yes);
    form.Btn_RemoveClick();
    QCOMPARE(lib.StoredCount(), initial);
  }

  // A user who cannot write the shipped library: imports go to the user's
  // library, the window lists both, and Remove is off for a shipped view.
  void aUsersLibraryLeavesTheShippedViews() {
    TUiInstall inst;
    TRuntime runtime;
    TScriptedMessageBoxes boxes;
    TMessageBoxesGuard guard{boxes};
    const std::string user = inst.Root + "home/kvdazoviz/Lib/";
    runtime.Lib.LoadLibrary(inst.Paths.LibPath, user);
    const int shipped = ViewLib().Count();
    const std::string before = ReadAll(inst.Paths.LibPath + "DevList.xml");
    TDeviceLiberayForm form;
    QPushButton* remove = nullptr;
    for (auto* b : form.findChildren<QPushButton*>())
      if (b->text() == QString::fromStdString(LangStr("DM_Btn_Remove"))) remove = b;
    QVERIFY(remove);

    form.AskViewFile = [&] { return QString::fromStdString(inst.Paths.LibPath + ViewLib().Items(0)->FileName()); };
    form.Btn_ImportClick();
    QCOMPARE(form.Table()->rowCount(), shipped + 1);
    QVERIFY(fs::exists(user + ViewLib().Items(shipped)->FileName()));
    QVERIFY(remove->isEnabled());  // the new row is selected
    form.Table()->setCurrentCell(0, 0);
    QVERIFY(!remove->isEnabled());
    form.Btn_RemoveClick();  // a shipped view: nothing happens, nothing is asked
    QCOMPARE(form.Table()->rowCount(), shipped + 1);
    QVERIFY(boxes.Records().empty());
    form.Table()->setCurrentCell(shipped, 0);
    QVERIFY(remove->isEnabled());
    boxes.QueueAnswer(TYNCAnswer::Yes);
    form.Btn_RemoveClick();
    QCOMPARE(form.Table()->rowCount(), shipped);
    QCOMPARE(ViewLib().Count(), shipped);
    QCOMPARE(ReadAll(inst.Paths.LibPath + "DevList.xml"), before);
  }
};

QTEST_MAIN(DeviceLibraryTest)
#include "device_library_test.moc"
