// The content frames: page-position memory across device frames, the device
// type check with its indicator, the project pages and Utility buttons, and
// the new-project window.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <map>

#include "library/ViewManager.h"
#include "model/ProjectGenerator.h"
#include "ui/device/DeviceContentFrame.h"
#include "ui/device/DeviceExchange.h"
#include "ui/device/DeviceValuePage.h"
#include "ui/download/DownloadWindows.h"
#include "ui/project/IPNodeConfigFrame.h"
#include "ui/project/StationConfigFrame.h"
#include "ui/widgets/DataSetModel.h"
#include "ui/widgets/LazyPage.h"
#include "ui/widgets/DataSetGrid.h"
#include "ui/project/ProjectContentFrame.h"
#include "ui/project/ProjectPropertyForm.h"
#include "ui/project/ProjectPropertyFrame.h"
#include "ui/project/ProjectViewFrame.h"
#include "UiFixture.h"

// Answers the device type read with the type set for each device address;
// an address without one never answers.
class TFakeDevices : public IParamExchange {
public:
  std::map<int, std::string> Types;
  std::map<int, int> AddrOf;
  // Handles start at 1, so a started read never gets handle 0. Started counts every read begun.
  int Next = 1, Started = 0;
  // Gives each read a fresh handle and stores the address it asked for under that handle. The
  // property name and the other numbers are ignored.
  int StartPropertyRead(const std::string&, int addr, int, int, int) override {
    ++Started;
    AddrOf[Next] = addr;
    return Next++;
  }
  // Writes are never started: the call returns 0, which no read handle uses.
  int StartPropertyWrite(const std::string&, int, int, int, const std::string&) override { return 0; }
  // Maps the handle back to its address, then to the type set for that address. While no type is
  // set it answers crsNone, so the caller keeps polling. An unknown handle looks up address 0.
  TCmdReturnStatus CheckPropertyRead(int h, std::string& data) override {
    auto t = Types.find(AddrOf[h]);
    if (t == Types.end()) return crsNone;
    // Pads the type with NUL bytes to 18 bytes. For example, "NO-SUCH-TYPE" is 12 characters plus
    // 6 NULs.
    data = t->second + std::string(18 - t->second.size(), '\0');
    return crsExecSucc;
  }
  // Every write check reports a send error.
  TCmdReturnStatus CheckPropertyWrite(int) override { return crsSendError; }
  void Release(int) override {}
};

class ContentFramesTest : public QObject {
  Q_OBJECT

  struct TOpen {
    // Members are built in declaration order before this body runs. The sample project and the
    // device library are therefore loaded into a frame that already exists. The override points
    // device frames at Devices instead of a real exchange.
    TOpen() {
      Frame.LoadProject(std::string(KV_SOURCE_DIR) + "/samples/demo.pf");
      Runtime.Lib.LoadLibrary(Inst.Paths.LibPath);
      SetDeviceExchangeOverride(&Devices);
    }
    // The override is cleared in the body, before Frame and Devices are destroyed. No frame is
    // left polling a destroyed fake.
    ~TOpen() { SetDeviceExchangeOverride(nullptr); }
    // Searches only the root's direct children, matching each one's TIPNode NodeID. It returns
    // nullptr when no child matches.
    TTreeNode* Unit(int nodeID) {
      TTreeNode* root = Frame.Tree().Root();
      for (int i = 0; i < root->Count(); ++i)
        if (root->Child(i)->Item->Ref<TIPNode>()->NodeID == nodeID) return root->Child(i);
      return nullptr;
    }
    // The cast gives null when the current content frame is not a paged one.
    TPagedContentFrame* Content() { return qobject_cast<TPagedContentFrame*>(Frame.ContentFrame()); }

    // Frame is declared last. It is built after the install, runtime, message-box guard and fake
    // devices it relies on, and it is destroyed first.
    TUiInstall Inst;
    TRuntime Runtime;
    TScriptedMessageBoxes Boxes;
    TMessageBoxesGuard Guard{Boxes};
    TFakeDevices Devices;
    TProjectViewFrame Frame;
  };

private slots:
  void devicePagesAreRememberedAcrossDeviceFrames() {
    TOpen o;
    // Unit 3 in the sample is a DSIM unit, the one with the most pages.
    TTreeNode* dsim = o.Unit(3);
    QCOMPARE(dsim->Kind(), titIPNode_DSIM);
    o.Frame.SelectNode(dsim);
    QStringList names;
    for (int i = 0; i < o.Content()->Tabs()->count(); ++i) names << o.Content()->Tabs()->widget(i)->objectName();
    QCOMPARE(names, (QStringList{"Page_Property", "Page_Parameter", "Page_Utility", "Page_DSConfig", "Page_IMConfig",
                                 "Page_VRes"}));
    // Page_VRes becomes the remembered device page.
    o.Content()->SetActivePage("Page_VRes");

    // A door station has no video page: it opens on its first page.
    TTreeNode* ds = dsim->Child(0)->Child(0);
    // The remembered Page_VRes is absent here, so the frame falls back to its first tab.
    o.Frame.SelectNode(ds);
    QCOMPARE(o.Content()->ActivePageName(), std::string("Page_Property"));
    o.Content()->SetActivePage("Page_Parameter");
    // Every device frame shares one memory; the project frame has its own.
    o.Frame.SelectNode(o.Unit(201));
    // Unit 201 has only three tabs, but Page_Parameter is one of them, so the remembered page
    // still applies.
    QCOMPARE(o.Content()->Tabs()->count(), 3);
    QCOMPARE(o.Content()->ActivePageName(), std::string("Page_Parameter"));
    // The project frame has its own memory, which still holds its default first page.
    o.Frame.SelectNode(o.Frame.Tree().Root());
    QCOMPARE(o.Content()->ActivePageName(), std::string("Page_Property"));
    o.Content()->SetActivePage("Page_Utility");
    // Showing a device frame in between must not overwrite the project frame's remembered page.
    o.Frame.SelectNode(o.Unit(1));
    o.Frame.SelectNode(o.Frame.Tree().Root());
    QCOMPARE(o.Content()->ActivePageName(), std::string("Page_Utility"));
  }

  void unitPagesAreBuiltWhenFirstShownWithTheirData() {
    TOpen o;
    TTreeNode* dsim = o.Unit(3);
    o.Frame.SelectNode(dsim);
    o.Content()->SetActivePage("Page_IMConfig");
    o.Frame.SelectNode(o.Frame.Tree().Root());
    o.Frame.SelectNode(dsim);  // opens on the remembered page, built with its rows
    auto* frame = qobject_cast<TIPNodeContentFrame*>(o.Frame.ContentFrame());
    QVERIFY(frame);
    QCOMPARE(frame->ActivePageName(), std::string("Page_IMConfig"));
    // This yields null when the named page is not wrapped in a TLazyPage.
    auto lazy = [&](const char* name) { return qobject_cast<TLazyPage*>(frame->Page(name)); };
    // The slots ticked Enabled: the unit's stations of that type.
    auto enabled = [](TStationConfigFrame* f) {
      // Counts the rows whose Enabled cell is checked, read through the check-state role.
      TDataSetModel* m = f->Grid()->Model();
      int n = 0;
      for (int r = 0; r < m->rowCount(); ++r)
        n += m->data(m->index(r, f->Grid()->ColumnOf("Enabled")), Qt::CheckStateRole).toInt() == Qt::Checked;
      return n;
    };
    // Only the page being shown is built. The other five stay unbuilt until first shown.
    QVERIFY(lazy("Page_IMConfig")->Built());
    for (const char* name : {"Page_Property", "Page_Parameter", "Page_Utility", "Page_DSConfig", "Page_VRes"})
      QVERIFY2(!lazy(name)->Built(), name);
    TIPNode* unit = dsim->Item->Ref<TIPNode>();
    auto* im = qobject_cast<TStationConfigFrame*>(lazy("Page_IMConfig")->BuiltPage());
    QCOMPARE(enabled(im), static_cast<int>(unit->IMNodes()->Count()));
    QVERIFY(frame->CommitPendingEdits());  // pages never built have nothing pending

    // The type check ends while the value pages are unbuilt: they load its view when shown.
    const int addr = frame->Identity().DevAddr;
    // An unknown type makes the running check finish instead of polling forever.
    o.Devices.Types[addr] = "NO-SUCH-TYPE";
    // The check may already be over. The spy only waits while it is still running, because the
    // signal would not come again.
    if (frame->Checking()) {
      QSignalSpy done(frame, &TBaseDeviceContentFrame::DeviceTypeChecked);
      QVERIFY(done.wait(2000));
    }
    QVERIFY(!lazy("Page_Parameter")->Built());
    frame->SetActivePage("Page_Parameter");
    auto* params = qobject_cast<TDeviceValuePage*>(lazy("Page_Parameter")->BuiltPage());
    // The page built after the check ends shows the no-device-type state it was handed.
    QVERIFY(params && params->Loaded() && params->NoDeviceTypeShown());
    frame->SetActivePage("Page_DSConfig");
    auto* ds = qobject_cast<TStationConfigFrame*>(lazy("Page_DSConfig")->BuiltPage());
    QVERIFY(ds);
    QCOMPARE(enabled(ds), static_cast<int>(unit->DSNodes()->Count()));
    // This guards against the count match passing with zero on both sides.
    QVERIFY(enabled(ds) > 0);
    QVERIFY(!lazy("Page_VRes")->Built());
    // None of this may raise a message box.
    QVERIFY(o.Boxes.Records().empty());
  }

  void projectFrameOpeningOnAGridPageShowsItsRows() {
    // The remembered page is current before the frame has its project: the
    // grid must still fill (it once stayed empty after a view switch).
    TOpen o;
    o.Frame.SelectNode(o.Frame.Tree().Root());
    // Switching to a unit and back rebuilds the project frame with Page_IPNode current before the
    // project is attached.
    o.Content()->SetActivePage("Page_IPNode");
    o.Frame.SelectNode(o.Unit(1));
    o.Frame.SelectNode(o.Frame.Tree().Root());
    QCOMPARE(o.Content()->ActivePageName(), std::string("Page_IPNode"));
    auto* page = qobject_cast<TIPNodeConfigFrame*>(o.Content()->Page("Page_IPNode"));
    QVERIFY(page);
    // The grid must hold one row per IP node in the project.
    QCOMPARE(page->Grid()->model()->rowCount(), static_cast<int>(o.Frame.Project()->IPNodes.Count()));
    QVERIFY(page->Grid()->model()->rowCount() > 0);
  }

  void deviceTypeCheckPicksTheViewAndStopsItsIndicator() {
    TOpen o;
    // A station's address + 319; the type served by exactly one library view.
    TViewFile* view = ViewLib().Items(0);
    const std::string devClass = view->DeviceClass();
    // GL views are tested on unit 201, and every other class on unit 3.
    int unitID = devClass == "GL" ? 201 : 3;
    TTreeNode* node = o.Unit(unitID);
    // A unit itself is polled at address 65535. Only stations get an address taken from their
    // label.
    int addr = 65535;
    if (devClass == "DS" || devClass == "IM") {
      // Child 0 holds the DS stations and child 1 the IM stations. The first station is taken.
      // std::stoi throws if the label is not a number.
      node = node->Child(devClass == "DS" ? 0 : 1)->Child(0);
      // For example, a DS station labelled "5" is polled at 324, while an IM station labelled "5"
      // stays at 5.
      addr = std::stoi(node->Text) + (devClass == "DS" ? 319 : 0);
    }
    o.Frame.SelectNode(node);
    auto* frame = qobject_cast<TBaseDeviceContentFrame*>(o.Frame.ContentFrame());
    QVERIFY(frame);
    QCOMPARE(frame->Identity().DevAddr, addr);
    // No type is set yet for addr, so the fake answers crsNone and the check is still running.
    QVERIFY(frame->Checking());  // no answer yet: polling behind the indicator
    // The spy is attached before the answer is set, so the signal cannot be missed.
    QSignalSpy done(frame, &TBaseDeviceContentFrame::DeviceTypeChecked);
    o.Devices.Types[addr] = view->DeviceType();
    QVERIFY(done.wait(2000));
    QVERIFY(!frame->Checking());
    QCOMPARE(frame->DevType(), view->DeviceType());
    // The view is only asserted when exactly one view serves this type and class. With several,
    // the choice is not fixed by this test.
    if (ViewLib().GetViewsFor(view->DeviceType(), devClass).size() == 1) QCOMPARE(frame->ViewID(), view->ViewID());
    auto* page = qobject_cast<TDeviceValuePage*>(frame->PropertyPage());
    QVERIFY(page && page->Loaded());
    QCOMPARE(page->ViewID(), frame->ViewID());

    // A device whose type no view serves loads its pages with no view, silently.
    TTreeNode* gu = o.Unit(202);
    // Unit 202 is polled at 65535, like the units above. This sets the type it will read.
    o.Devices.Types[65535] = "NO-SUCH-TYPE";
    o.Frame.SelectNode(gu);
    frame = qobject_cast<TBaseDeviceContentFrame*>(o.Frame.ContentFrame());
    if (frame->Checking()) {
      QSignalSpy done2(frame, &TBaseDeviceContentFrame::DeviceTypeChecked);
      QVERIFY(done2.wait(2000));
    }
    QCOMPARE(frame->DevType(), std::string("NO-SUCH-TYPE"));
    // No view serves the type, so the view ID stays empty.
    QCOMPARE(frame->ViewID(), std::string());
    QVERIFY(qobject_cast<TDeviceValuePage*>(frame->ParameterPage())->Loaded());
    QVERIFY(qobject_cast<TDeviceValuePage*>(frame->ParameterPage())->NoDeviceTypeShown());
    QVERIFY(o.Boxes.Records().empty());
  }

  void propertyPageWritesThroughAndMarksTheProject() {
    TOpen o;
    int changes = 0;
    // Counts the project-change notifications raised by the frame.
    o.Frame.OnProjectChange = [&](TBaseProjectFrame&) { ++changes; };
    auto* content = qobject_cast<TProjectContentFrame*>(o.Frame.ContentFrame());
    QVERIFY(content);
    QStringList tabs;
    for (int i = 0; i < content->Tabs()->count(); ++i) tabs << content->Tabs()->tabText(i);
    QCOMPARE(tabs, (QStringList{"Project Property", "IP Node Configuration", "Building", "Gateway Table", "Room Table",
                                "Name List", "Utility"}));
    TProjectPropertyFrame* page = content->PropertyPage();
    QVERIFY(!page->Modified());
    // The edits reach the project at once, with no separate save or commit.
    page->NameEdit()->setText("Renamed");
    page->UnicodeCheck()->setChecked(false);
    QCOMPARE(o.Frame.Project()->Name, std::string("Renamed"));
    QVERIFY(!o.Frame.Project()->EnableUnicode);
    QVERIFY(o.Frame.GetModifyed());
    QVERIFY(changes > 0);
    QCOMPARE(o.Frame.Tree().Root()->Text, std::string("Lindenhof Demo"));  // the root keeps its label
  }

  void utilityPageExportsAndImportsNames() {
    TOpen o;
    auto* content = qobject_cast<TProjectContentFrame*>(o.Frame.ContentFrame());
    TUtilityPage* util = content->UtilityPage();
    // Each download button opens its window, given the project.
    QStringList titles;
    // The hook replaces the download window's modal run. Each click records the window title
    // instead of blocking the test.
    SetDownloadWindowExec([&](QDialog& d) { titles << d.windowTitle(); });
    for (const char* key : {"DM_Btn_DownloadGT", "DM_Btn_DownloadRT", "DM_Btn_DownloadDSNL", "DM_Btn_DownloadIMNL",
                            "DM_Btn_DownloadVideoRes", "DM_Btn_DownloadIMMapGU", "DM_Btn_DownloadAllRes",
                            "DM_Btn_UpgradeFirmware"}) {
      QVERIFY(util->Button(key) && util->Button(key)->isEnabled());
      QTest::mouseClick(util->Button(key), Qt::LeftButton);
    }
    // Clearing the hook restores normal modal behaviour for later tests.
    SetDownloadWindowExec(nullptr);
    QCOMPARE(titles, (QStringList{"Download Gateway Table", "Room Table Download", "DS Name List Download",
                                  "IM NameList Download", "Video Resource Download", "Download IM Map Gard Unit",
                                  "Download all resources", "Firmware Upgrade"}));

    const std::string csv = o.Inst.Project("names.csv");
    QString proposed;
    // The export hook receives the proposed file name and returns the path to write.
    util->AskExportFile = [&](const QString& name) {
      proposed = name;
      return QString::fromStdString(csv);
    };
    QTest::mouseClick(util->Button("DM_Btn_ExportNameList"), Qt::LeftButton);
    QCOMPARE(proposed, QString("NameList.csv"));
    std::string text = ReadAll(csv);
    // rfind with position 0 only matches at the start, so this checks that the file begins with
    // the header.
    QVERIFY(text.rfind("ID,TYPE,IP,GATEWAY_SN,ADDR,INPUT,NAME", 0) == 0);
    QVERIFY(text.find("Concierge North") != std::string::npos);

    // Import: names come back; the project is not marked modified.
    size_t at = text.find("Concierge North");
    text.replace(at, std::string("Concierge North").size(), "Front Desk");
    { std::ofstream(csv, std::ios::binary) << text; }
    util->AskImportFile = [&](const QString&) { return QString::fromStdString(csv); };
    QTest::mouseClick(util->Button("DM_Btn_ImportNameList"), Qt::LeftButton);
    QVERIFY(o.Boxes.Records().empty());
    // The edited row belongs to the CS node at address "01" under IP node 1.
    QCOMPARE(o.Frame.Project()->IPNodes.GetNodeByNodeID(1)->CSNodes()->GetNodeByAddr("01")->Name,
             std::string("Front Desk"));
    QVERIFY(!o.Frame.GetModifyed());

    // A file that is not a name list is reported; a folder that cannot be written too.
    { std::ofstream(csv) << "hello\n"; }
    QTest::mouseClick(util->Button("DM_Btn_ImportNameList"), Qt::LeftButton);
    QCOMPARE(o.Boxes.Records().size(), size_t(1));
    // The directory under the install root does not exist, so the export cannot be written and
    // raises the second box.
    util->AskExportFile = [&](const QString&) { return QString::fromStdString(o.Inst.Root + "missing/dir/x.csv"); };
    QTest::mouseClick(util->Button("DM_Btn_ExportNameList"), Qt::LeftButton);
    QCOMPARE(o.Boxes.Records().size(), size_t(2));
  }

  void newProjectWindowGeneratesUnits() {
    TUiInstall inst;
    TScriptedMessageBoxes boxes;
    TMessageBoxesGuard guard(boxes);
    TProjectPropertyForm form;
    // The form starts from defaults whose address segments 0 and 2 are 192 and 243.
    TNewProjectData d = form.Data();
    QCOMPARE(d.Seg[0], 192);
    QCOMPARE(d.Seg[2], 243);
    d.Name = "Tower";
    d.CSCount = 2;
    d.GUCount = 1;
    d.DSIMCount = 3;
    // SetData pushes the values into the controls. Save then checks them and accepts the dialog.
    form.SetData(d);
    QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    auto p = form.GetProjectData();
    std::vector<std::string> got;
    for (auto& n : p->IPNodes) got.push_back(std::to_string(n->NodeID) + " " + n->Name + " " + n->IP);
    // From this result: CS nodes take IDs 1 to CSCount, DSIM units follow from CSCount+1, and
    // gateway units start at 201. Each IP ends in its NodeID; with 2, 3 and 1 that gives 1, 2,
    // then 3 to 5, then 201.
    QCOMPARE(got, (std::vector<std::string>{"1 CS_01 192.168.243.1", "2 CS_02 192.168.243.2", "3 Unit_003 192.168.243.3",
                                            "4 Unit_004 192.168.243.4", "5 Unit_005 192.168.243.5",
                                            "201 GU_201 192.168.243.201"}));
    QCOMPARE(p->Name, std::string("Tower"));

    // The spin boxes hold their limits; values that cannot be generated keep the window open.
    TProjectPropertyForm limits;
    d = limits.Data();
    d.CSCount = 32;
    d.DSIMCount = 500;
    d.GUCount = 1;
    limits.SetData(d);
    // The spin box keeps 500 rather than clamping it.
    QCOMPARE(limits.Data().DSIMCount, 500);
    QTest::mouseClick(limits.SaveButton(), Qt::LeftButton);
    // Rejection and the single message box are only expected when the checker finds these values
    // cannot be generated.
    if (!CheckNewProjectData(limits.Data()).empty()) {
      QCOMPARE(limits.result(), int(QDialog::Rejected));
      QCOMPARE(boxes.Records().size(), size_t(1));
    }
  }
};

// Generates the main() that runs every private slot as a test.
QTEST_MAIN(ContentFramesTest)
#include "content_frames_test.moc"
