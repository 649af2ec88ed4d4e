// The property and parameter pages against the device simulator over
// loopback: rows of a view, Upload, Download All / Modified, the device type
// check, failures, Stop, stored values, every editor kind, the view choice,
// and the demo's devices. Units sit on 127.62.<n>.<node ID>, the program binds
// 127.62.<n>.250, one <n> per test, so the program runs beside the others.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "devsim/DevSim.h"
#include "devsim/LibraryDefaults.h"
#include "library/DeviceDefine.h"
#include "library/DevicePage.h"
#include "library/ParamTransceiverExchange.h"
#include "library/ViewManager.h"
#include "model/Project.h"
#include "net/ParamTransceiver.h"
#include "ui/device/DevViewSelForm.h"
#include "ui/device/DeviceContentFrame.h"
#include "ui/device/DeviceExchange.h"
#include "ui/device/DeviceParamFrame.h"
#include "ui/device/DevicePropertyFrame.h"
#include "ui/device/PropertyGrid.h"
#include "ui/device/RowEditors.h"
#include "ui/project/ProjectViewFrame.h"
#include "ui/widgets/QtText.h"
#include "UiFixture.h"

namespace {

const std::string kIPGView = "4C537C56FD0452DDADE1E8F33A1C48F4";

// The demo installation moved to 127.62.<n>.x, served by an in-process simulator.
struct TSite {
  explicit TSite(int n, const std::function<void(TDevSimOptions&)>& setup = {})
      : Prefix("127.62." + std::to_string(n) + "."), Runtime(TRuntimeOptions{TNetOptions{Prefix + "250", "", ""}}) {
    // The library these cases were written for (every editor kind, writable
    // items of every data type), not the shipped product line.
    fs::remove_all(Inst.Paths.LibPath);
    fs::copy(std::string(KV_TEST_DATA) + "/library/pages", Inst.Paths.LibPath, fs::copy_options::recursive);
    Runtime.Lib.LoadLibrary(Inst.Paths.LibPath);
    TProject p;
    if (!p.LoadFromFile(std::string(KV_SOURCE_DIR) + "/samples/demo.pf")) throw std::runtime_error("demo");
    for (auto& node : p.IPNodes) node->IP = Prefix + std::to_string(node->NodeID);
    File = Inst.Project("demo.pf");
    p.SaveToFile(File);
    TDevSimOptions o;
    o.StoreDir = Inst.Root + "store";
    if (setup) setup(o);
    Sim = std::make_unique<TDevSim>(o);
    Sim->SetPropertyDefaults(LibraryDefaults(Inst.Paths.LibPath));
    std::string why;
    if (!Sim->LoadProject(File, &why) || !Sim->Start(&why)) throw std::runtime_error("simulator: " + why);
    Project.LoadFromFile(File);
  }
  ~TSite() { SetDeviceExchangeOverride(nullptr); }
  std::string IP(int nodeID) const { return Prefix + std::to_string(nodeID); }
  TIPNode* Unit(int nodeID) { return Project.IPNodes.GetNodeByNodeID(nodeID); }

  std::string Prefix;
  TUiInstall Inst;
  TScriptedMessageBoxes Boxes;
  TMessageBoxesGuard Guard{Boxes};
  TRuntime Runtime;
  std::unique_ptr<TDevSim> Sim;
  std::string File;
  TProject Project;  // for pages shown on their own
};

// A page on its own, for a unit of the site's project.
template <class TPage>
std::unique_ptr<TPage> OpenPage(TSite& site, int nodeID, const std::string& viewID = kIPGView) {
  auto page = std::make_unique<TPage>();
  TIPNode* unit = site.Unit(nodeID);
  page->SetDevice(GetDeviceIdentity(titIPNode_DSIM, unit, nullptr), unit, &site.Project);
  page->LoadView(viewID);
  page->resize(900, 700);
  return page;
}

bool RunTransfer(TDeviceValuePage& page, QAbstractButton* button) {
  QSignalSpy ended(&page, &TDeviceValuePage::TransferEnded);
  QTest::mouseClick(button, Qt::LeftButton);
  if (!page.Transferring()) return false;
  return ended.wait(30000);
}

template <class W>
W* EditorOf(TDeviceValuePage& page, int id) {
  return qobject_cast<W*>(page.Grid()->EditorOf(id));
}

std::string ValueOf(TDeviceValuePage& page, int id) { return page.Logic().Values().GetItemByID(id)->ValueStr(); }
bool ModifiedOf(TDeviceValuePage& page, int id) { return page.Logic().Values().GetItemByID(id)->Modified(); }

// The program's property exchange with scripted refusals: writes of the
// listed properties and the first reads of a property are answered with an
// execution error without being sent; everything else goes to the device.
class TRefusingExchange : public IParamExchange {
public:
  explicit TRefusingExchange(IParamExchange& real) : Real(real) {}
  std::set<int> RefuseWrites;
  std::map<int, int> RefuseReads;  // property ID -> reads still refused
  std::map<int, int> Attempts;     // property ID -> requests started

  int StartPropertyRead(const std::string& ip, int a, int p, int n, int s) override {
    ++Attempts[p];
    if (RefuseReads[p] > 0) {
      --RefuseReads[p];
      return Refused();
    }
    return Keep(Real.StartPropertyRead(ip, a, p, n, s));
  }
  int StartPropertyWrite(const std::string& ip, int a, int p, int s, const std::string& v) override {
    ++Attempts[p];
    if (RefuseWrites.count(p)) return Refused();
    return Keep(Real.StartPropertyWrite(ip, a, p, s, v));
  }
  TCmdReturnStatus CheckPropertyRead(int h, std::string& d) override {
    auto it = Map.find(h);
    if (it == Map.end()) return crsNone;
    return it->second ? Real.CheckPropertyRead(it->second, d) : crsExecError;
  }
  TCmdReturnStatus CheckPropertyWrite(int h) override {
    auto it = Map.find(h);
    if (it == Map.end()) return crsNone;
    return it->second ? Real.CheckPropertyWrite(it->second) : crsExecError;
  }
  void Release(int h) override {
    auto it = Map.find(h);
    if (it == Map.end()) return;
    if (it->second) Real.Release(it->second);
    Map.erase(it);
  }

private:
  int Refused() {
    Map[++Next] = 0;
    return Next;
  }
  int Keep(int real) {
    if (!real) return 0;
    Map[++Next] = real;
    return Next;
  }
  IParamExchange& Real;
  std::map<int, int> Map;
  int Next = 0;
};

// Every device node of the tree, depth first.
void DeviceNodes(TTreeNode* node, std::vector<TTreeNode*>& out) {
  if (GetDeviceIdentity(node).Valid) out.push_back(node);
  for (int i = 0; i < node->Count(); ++i) DeviceNodes(node->Child(i), out);
}

}  // namespace

class DevicePagesTest : public QObject {
  Q_OBJECT

private slots:
  void pageBuildsTheRowsOfItsView() {
    TSite site(1);
    auto page = OpenPage<TDeviceParamFrame>(site, 3);
    QVERIFY(page->HasView() && !page->NoDeviceTypeShown());
    QCOMPARE(page->DeviceModelLabel()->text(), QString("KV-IPG2100"));
    QCOMPARE(page->Grid()->CaptionWidth(), 358);
    TPropertyGrid* g = page->Grid();
    QStringList groups, audio;
    for (int i = 0; i < g->RowCount(); ++i) {
      if (g->IsCategory(i)) groups << g->Caption(i);
      else if (groups.size() == 1) audio << g->Caption(i);
    }
    QCOMPARE(groups, (QStringList{"Audio", "Door", "Call", "Language and Time", "Advanced"}));
    QCOMPARE(audio, (QStringList{"Speaker Volume", "Microphone Gain", "Ring Tone", "Key Tone"}));
    QCOMPARE(g->RowCount(), 5 + 26);
    // Editor rows hang under their category row.
    QCOMPARE(g->RowItem(1)->parent(), g->RowItem(0));

    // One Qt editor per editor kind, with the kind's limits.
    auto* spin = EditorOf<QSpinBox>(*page, 100);
    QVERIFY(spin);
    QCOMPARE(spin->minimum(), 0);
    QCOMPARE(spin->maximum(), 10);
    QCOMPARE(spin->value(), 6);
    auto* combo = EditorOf<QComboBox>(*page, 102);
    QVERIFY(combo && combo->count() > 1);
    QCOMPARE(combo->currentText(), QString("Classic"));
    QVERIFY(EditorOf<QCheckBox>(*page, 103)->isChecked());
    QCOMPARE(EditorOf<QLineEdit>(*page, 142)->maxLength(), 16);
    QCOMPARE(EditorOf<QLineEdit>(*page, 142)->text(), QString("00000000000000A5"));
    QCOMPARE(EditorOf<QLineEdit>(*page, 144)->maxLength(), 16);
    QVERIFY(EditorOf<QPlainTextEdit>(*page, 143));
    QCOMPARE(EditorOf<QLineEdit>(*page, 140)->text(), QString("192.168.1.2"));
    QVERIFY(EditorOf<QLabel>(*page, 114));   // read-only item
    QVERIFY(EditorOf<QLabel>(*page, 136));

    // Transfer controls appear only while a transfer runs.
    QVERIFY(page->ProgressBar()->isHidden() && page->StopButton()->isHidden() && page->ProgressLabel()->isHidden());
    QVERIFY(!page->UploadButton()->isHidden() && page->UploadButton()->isEnabled());
    QCOMPARE(page->UploadButton()->toolTip(), QString("Upload"));
    QCOMPARE(page->DownloadModifiedButton()->toolTip(), QString("Download Modified"));

    // A language switch recaptions the rows.
    SetCurrLanguageIndex(LanguageIndexOf("DEU"));
    LoadCurrentLanguage(site.Inst.Paths.LangFileName);
    page->ApplyLanguage();
    QCOMPARE(g->Caption(3), QString("Klingelton"));
    QCOMPARE(page->UploadButton()->toolTip(), L("DM_Btn_Upload"));
    QVERIFY(page->UploadButton()->toolTip() != "Upload");
    SetCurrLanguageIndex(LanguageIndexOf("ENU"));
    LoadCurrentLanguage(site.Inst.Paths.LangFileName);
    page->ApplyLanguage();
    QCOMPARE(g->Caption(3), QString("Ring Tone"));

    auto props = OpenPage<TDevicePropertyFrame>(site, 3);
    QCOMPARE(props->Grid()->CaptionWidth(), 330);
    QCOMPARE(props->Grid()->Caption(0), QString("Device Information"));
    QVERIFY(EditorOf<QLabel>(*props, 2));
    QCOMPARE(EditorOf<QLabel>(*props, 2)->text(), QString("KV-IPG2100"));

    // No view: the panel alone, its buttons out of reach.
    auto none = OpenPage<TDeviceParamFrame>(site, 3, "00000000000000000000000000000000");
    QVERIFY(!none->HasView() && none->NoDeviceTypeShown());
    QVERIFY(!none->UploadButton()->isVisibleTo(none.get()));
    QCOMPARE(none->Grid()->RowCount(), 0);
    QVERIFY(site.Boxes.Records().empty());
  }

  void uploadFillsTheValuesAndStoresThem() {
    TSite site(2);
    auto page = OpenPage<TDeviceParamFrame>(site, 3);
    EditorOf<QSpinBox>(*page, 100)->setValue(9);
    QCOMPARE(ValueOf(*page, 100), std::string("9"));
    QVERIFY(RunTransfer(*page, page->UploadButton()));
    QCOMPARE(site.Boxes.Texts(), (std::vector<std::string>{"Upload Succeed!"}));
    QCOMPARE(ValueOf(*page, 100), std::string("6"));  // what the device holds
    QCOMPARE(EditorOf<QSpinBox>(*page, 100)->value(), 6);
    QCOMPARE(EditorOf<QLineEdit>(*page, 133)->text(), QString("22:00:00"));
    QCOMPARE(ValueOf(*page, 144), std::string("Welcome"));
    QVERIFY(!ModifiedOf(*page, 100) && !ModifiedOf(*page, 144));
    QVERIFY(page->Logic().Modified());
    QVERIFY(page->ProgressBar()->isHidden() && !page->UploadButton()->isHidden());
    // The values are in the project's store once control is back in the event loop.
    TDeviceValueStore* store = nullptr;
    QTRY_VERIFY((store = site.Project.ValueStoreManager.GetByID(site.Unit(3)->ID)) != nullptr);
    QTRY_COMPARE(store->ParamValues.FindByID(100)->Value, std::string("6"));

    // The property page stores right after its upload.
    auto props = OpenPage<TDevicePropertyFrame>(site, 3);
    QVERIFY(RunTransfer(*props, props->UploadButton()));
    QCOMPARE(site.Boxes.Texts().back(), std::string("Upload Succeed!"));
    QCOMPARE(ValueOf(*props, 3), std::string("1.4.12"));
    QCOMPARE(store->PropertyValues.FindByID(2)->Value, std::string("KV-IPG2100"));
  }

  void downloadsWriteWhatTheyMust() {
    TSite site(3);
    const std::string ip = site.IP(3);
    auto page = OpenPage<TDeviceParamFrame>(site, 3);
    QVERIFY(RunTransfer(*page, page->UploadButton()));  // every flag cleared
    EditorOf<QSpinBox>(*page, 100)->setValue(9);
    auto* welcome = EditorOf<QLineEdit>(*page, 144);
    welcome->selectAll();
    QTest::keyClicks(welcome, "Hello");
    int before = site.Sim->CommandsReceived(ip);
    QVERIFY(RunTransfer(*page, page->DownloadModifiedButton()));
    QCOMPARE(site.Boxes.Texts().back(), std::string("Download Succeed!"));
    QCOMPARE(page->Logic().ProgressMax(), 2);
    QCOMPARE(site.Sim->CommandsReceived(ip) - before, 1 + 2);  // the type check, two writes
    QCOMPARE(site.Sim->PropertyValue(ip, 65535, 100), std::string("\x09", 1));
    QCOMPARE(site.Sim->PropertyValue(ip, 65535, 144), std::string("Hello   "));
    // A write leaves the flags: the same two go again.
    QVERIFY(ModifiedOf(*page, 100) && ModifiedOf(*page, 144) && !ModifiedOf(*page, 101));

    // Download All writes every writable item, nothing read-only.
    EditorOf<QSpinBox>(*page, 101)->setValue(2);
    before = site.Sim->CommandsReceived(ip);
    QVERIFY(RunTransfer(*page, page->DownloadAllButton()));
    QCOMPARE(page->Logic().ProgressMax(), 24);
    QCOMPARE(site.Sim->CommandsReceived(ip) - before, 1 + 24);
    QCOMPARE(site.Sim->PropertyValue(ip, 65535, 101), std::string("\x02", 1));
    QCOMPARE(site.Sim->PropertyValue(ip, 65535, 140), std::string("192.168.001.002"));
  }

  // Before the first Upload the page shows library defaults: drawn as such,
  // never modified, never written without asking; an edit stays highlighted
  // until it is written, and only real values reach the project's store.
  void defaultsAreNeverTakenForTheDevicesValues() {
    TSite site(10);
    const std::string ip = site.IP(3);
    auto page = OpenPage<TDeviceParamFrame>(site, 3);
    auto* spin = EditorOf<QSpinBox>(*page, 100);
    auto* keyTone = EditorOf<QCheckBox>(*page, 103);
    auto* ring = EditorOf<QComboBox>(*page, 102);  // the project holds a stored value for it
    QVERIFY(spin->property("kvDefault").toBool() && spin->font().italic());
    QVERIFY(keyTone->property("kvDefault").toBool() && keyTone->font().italic());
    QVERIFY(spin->palette().color(QPalette::Text) != QApplication::palette().color(QPalette::Text));
    QVERIFY(!ring->property("kvDefault").toBool() && !ring->font().italic());
    QVERIFY(!ModifiedOf(*page, 100) && !ModifiedOf(*page, 102) && !ModifiedOf(*page, 103));

    int before = site.Sim->CommandsReceived(ip);
    QVERIFY(RunTransfer(*page, page->DownloadModifiedButton()));
    QCOMPARE(page->Logic().ProgressMax(), 0);
    QCOMPARE(site.Sim->CommandsReceived(ip) - before, 1);  // the device type check, no write

    // Download All names how many defaults it would write; No writes nothing.
    QTest::mouseClick(page->DownloadAllButton(), Qt::LeftButton);
    QVERIFY(!page->Transferring());
    QCOMPARE(site.Boxes.Records().back().Kind, TMsgBoxKind::YesNo);
    QCOMPARE(site.Boxes.Texts().back(), std::string("22 item(s) still hold library defaults, not values read from "
                                                    "the device. Write them to the device too?"));
    QCOMPARE(site.Sim->CommandsReceived(ip) - before, 1);

    // An edit is the user's value: plain, highlighted until written.
    spin->setValue(9);
    QVERIFY(!spin->property("kvDefault").toBool() && !spin->font().italic());
    QVERIFY(spin->property("kvEdited").toBool());
    QVERIFY(keyTone->property("kvDefault").toBool());
    before = site.Sim->CommandsReceived(ip);
    QVERIFY(RunTransfer(*page, page->DownloadModifiedButton()));
    QCOMPARE(site.Sim->CommandsReceived(ip) - before, 1 + 1);
    QCOMPARE(site.Sim->PropertyValue(ip, 65535, 100), std::string("\x09", 1));
    QVERIFY(!spin->property("kvEdited").toBool());

    // Closing the page stores the user's value, not the defaults.
    page.reset();
    TDeviceValueStore* store = site.Project.ValueStoreManager.GetByID(site.Unit(3)->ID);
    QVERIFY(store);
    QVERIFY(store->ParamValues.FindByID(100));
    QVERIFY(!store->ParamValues.FindByID(103));
    auto again = OpenPage<TDeviceParamFrame>(site, 3);
    QVERIFY(!EditorOf<QSpinBox>(*again, 100)->property("kvDefault").toBool());
    QCOMPARE(EditorOf<QSpinBox>(*again, 100)->value(), 9);
    QVERIFY(EditorOf<QCheckBox>(*again, 103)->property("kvDefault").toBool());
  }

  // A value the unit holds outside the item's limits is shown as received, in
  // the warning colour; an editor whose limits are equal takes that one value.
  void valuesAreShownAsTheyAre() {
    TSite site(11);
    auto page = OpenPage<TDeviceParamFrame>(site, 3);
    page->Logic().ParamChange(100, "6", "15");  // the unit gets 15 where 0..10 is allowed
    QVERIFY(RunTransfer(*page, page->DownloadModifiedButton()));
    QCOMPARE(site.Sim->PropertyValue(site.IP(3), 65535, 100), std::string("\x0F", 1));
    auto fresh = OpenPage<TDeviceParamFrame>(site, 3);
    QVERIFY(RunTransfer(*fresh, fresh->UploadButton()));
    auto* spin = EditorOf<QSpinBox>(*fresh, 100);
    QCOMPARE(ValueOf(*fresh, 100), std::string("15"));
    QCOMPARE(spin->value(), 15);
    QVERIFY(spin->property("kvOutOfRange").toBool());
    QVERIFY(!EditorOf<QSpinBox>(*fresh, 101)->property("kvOutOfRange").toBool());
    // The user's own number is kept within the limits again.
    spin->setValue(12);
    QCOMPARE(ValueOf(*fresh, 100), std::string("10"));
    QCOMPARE(spin->value(), 10);
    QVERIFY(!spin->property("kvOutOfRange").toBool());

    TParam item;
    item.FID = 7;
    item.FMinValue = item.FMaxValue = item.FDefaultValue = "5";
    TPageRow row;
    row.Item = &item;
    row.Editable = true;
    row.Row = std::make_unique<TEditorRow>();
    row.Editor = std::make_unique<TPTSpinEditProperties>();
    row.Editor->Param = &item;
    row.Editor->Row = row.Row.get();
    row.Editor->SetInitParam(true);
    std::unique_ptr<QWidget> w(CreateRowEditor(row, {}, nullptr));
    auto* fixed = qobject_cast<QSpinBox*>(w.get());
    QVERIFY(fixed);
    QCOMPARE(fixed->value(), 5);
    QCOMPARE(fixed->minimum(), 5);
    QCOMPARE(fixed->maximum(), 5);
    QVERIFY(!fixed->property("kvOutOfRange").toBool());
    ReleaseRowEditor(row, w.get());
  }

  void wrongDeviceTypeStopsTheTransfer() {
    TSite site(4);
    // The IP unit's view on the guard unit, which reports another type.
    auto page = std::make_unique<TDeviceParamFrame>();
    TIPNode* gu = site.Unit(201);
    page->SetDevice(GetDeviceIdentity(titIPNode_GL, gu, nullptr), gu, &site.Project);
    page->LoadView(kIPGView);
    const int before = site.Sim->CommandsReceived(site.IP(201));
    site.Boxes.QueueAnswer(TYNCAnswer::Yes);  // write the defaults
    QVERIFY(RunTransfer(*page, page->DownloadAllButton()));
    QCOMPARE(site.Boxes.Texts().back(), std::string("Download Error,Invalid device type!"));
    QCOMPARE(site.Sim->CommandsReceived(site.IP(201)) - before, 1);  // nothing written
    QVERIFY(RunTransfer(*page, page->UploadButton()));
    QCOMPARE(site.Boxes.Texts().back(), std::string("Upload Error,Invalid device type!"));
    QCOMPARE(ValueOf(*page, 100), std::string("6"));  // nothing read
    QVERIFY(!page->Transferring() && page->StopButton()->isHidden());
  }

  void threeFailuresEndTheTransferWithTheItemMessage() {
    TSite site(5);
    TParamTransceiverExchange real(ParameterTransceiver());
    TRefusingExchange refusing(real);
    refusing.RefuseWrites = {102};
    refusing.RefuseReads[2] = 2;  // the device type read fails twice, then answers
    SetDeviceExchangeOverride(&refusing);
    auto page = OpenPage<TDeviceParamFrame>(site, 3);
    EditorOf<QSpinBox>(*page, 100)->setValue(8);
    EditorOf<QSpinBox>(*page, 101)->setValue(7);
    EditorOf<QCheckBox>(*page, 103)->setChecked(false);
    site.Boxes.QueueAnswer(TYNCAnswer::Yes);  // write the defaults of the others too
    QVERIFY(RunTransfer(*page, page->DownloadAllButton()));
    QCOMPARE(site.Boxes.Texts().back(), std::string("Download Error! Parameter:Ring Tone"));
    QCOMPARE(refusing.Attempts[2], 3);
    QCOMPARE(refusing.Attempts[102], 3);
    QCOMPARE(refusing.Attempts.count(103), size_t(0));  // the transfer ended there
    // What was written before stays written.
    QCOMPARE(site.Sim->PropertyValue(site.IP(3), 65535, 100), std::string("\x08", 1));
    QCOMPARE(site.Sim->PropertyValue(site.IP(3), 65535, 101), std::string("\x07", 1));

    // Three failed type reads end it with the type message.
    refusing.RefuseReads[2] = 3;
    QVERIFY(RunTransfer(*page, page->UploadButton()));
    QCOMPARE(site.Boxes.Texts().back(), std::string("Upload Error,Failed on read device type!"));
  }

  void stopMidUploadKeepsWhatWasRead() {
    TSite site(6, [](TDevSimOptions& o) { o.DefaultFaults.AnswerDelayMs = 60; });
    auto page = OpenPage<TDeviceParamFrame>(site, 3);
    EditorOf<QSpinBox>(*page, 131)->setValue(-30);
    page->Logic().SaveToStore();  // flags and the page's mark as after an earlier visit
    auto again = OpenPage<TDeviceParamFrame>(site, 3);
    page.reset();
    QVERIFY(!again->Logic().Modified());
    QCOMPARE(ValueOf(*again, 131), std::string("-30"));
    EditorOf<QSpinBox>(*again, 100)->setValue(1);
    EditorOf<QSpinBox>(*again, 131)->setValue(-60);
    QSignalSpy ended(again.get(), &TDeviceValuePage::TransferEnded);
    QTest::mouseClick(again->UploadButton(), Qt::LeftButton);
    QVERIFY(!again->ProgressBar()->isHidden() && !again->StopButton()->isHidden());
    QVERIFY(again->UploadButton()->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(again->Logic().ProgressPosition() >= 2, 10000);
    QTest::mouseClick(again->StopButton(), Qt::LeftButton);
    QCOMPARE(ended.count(), 1);
    QVERIFY(!again->Transferring() && again->ProgressBar()->isHidden() && !again->UploadButton()->isHidden());
    QVERIFY(site.Boxes.Records().empty());  // Stop says nothing
    QCOMPARE(ValueOf(*again, 100), std::string("6"));  // read
    QVERIFY(!ModifiedOf(*again, 100));
    QCOMPARE(ValueOf(*again, 131), std::string("-60"));  // not reached
    QVERIFY(ModifiedOf(*again, 131));
    QTest::qWait(200);
    QVERIFY(site.Boxes.Records().empty());
  }

  void reopeningTheDeviceShowsTheStoredValues() {
    TSite site(7);
    TProjectViewFrame frame;
    frame.LoadProject(site.File);
    auto open = [&](int nodeID) -> TBaseDeviceContentFrame* {
      TTreeNode* root = frame.Tree().Root();
      for (int i = 0; i < root->Count(); ++i)
        if (root->Child(i)->Item->Ref<TIPNode>()->NodeID == nodeID) frame.SelectNode(root->Child(i));
      auto* f = qobject_cast<TBaseDeviceContentFrame*>(frame.ContentFrame());
      if (f && f->Checking()) {
        QSignalSpy done(f, &TBaseDeviceContentFrame::DeviceTypeChecked);
        done.wait(5000);
      }
      return f;
    };
    TBaseDeviceContentFrame* f = open(3);
    QVERIFY(f && !f->Checking());
    QCOMPARE(f->ViewID(), kIPGView);
    auto* params = qobject_cast<TDeviceParamFrame*>(f->ParameterPage());
    auto* props = qobject_cast<TDevicePropertyFrame*>(f->PropertyPage());
    QVERIFY(params && props && params->HasView() && props->HasView());
    QVERIFY(!frame.GetModifyed());
    EditorOf<QSpinBox>(*params, 100)->setValue(9);
    auto* note = EditorOf<QLineEdit>(*props, 1);
    note->selectAll();
    QTest::keyClicks(note, "Lobby");
    // Edits reach the project at once, so Save never misses them.
    QTRY_VERIFY(frame.GetModifyed());
    QTRY_VERIFY(frame.Project()->ValueStoreManager.GetByID(site.Unit(3)->ID));

    f = open(4);
    params = qobject_cast<TDeviceParamFrame*>(f->ParameterPage());
    QCOMPARE(EditorOf<QSpinBox>(*params, 100)->value(), 6);  // another device
    f = open(3);
    params = qobject_cast<TDeviceParamFrame*>(f->ParameterPage());
    props = qobject_cast<TDevicePropertyFrame*>(f->PropertyPage());
    QCOMPARE(EditorOf<QSpinBox>(*params, 100)->value(), 9);
    QVERIFY(!ModifiedOf(*params, 100));
    QCOMPARE(EditorOf<QLineEdit>(*props, 1)->text(), QString("Lobby"));
    QVERIFY(!params->Logic().Modified());
    QVERIFY(site.Boxes.Records().empty());
  }

  // Values the view cannot take, met when the device type check ends (from
  // its timer): the box, the other page and the window go on, the page that
  // failed offers nothing to write, and the project keeps what it had.
  void unreadableValuesGetTheirBoxAndLeaveTheProjectAlone() {
    const std::string dvf = "/4C537C56FD0452DDADE1E8F33A1C48F4.dvf";
    struct TCase {
      const char* What;
      int StoredID;  // 0: nothing stored
      const char* Stored;
      const char* From;  // text of the view file replaced …
      const char* To;    // … by this
      const char* Error;  // the box, or none
    } cases[] = {
        {"stored 3.5 for a SpinEdit", 100, "3.5", nullptr, nullptr, nullptr},
        {"stored 3.5 for a CheckBox", 103, "3.5", nullptr, nullptr, nullptr},
        {"stored 3.5 for a ComboBox", 102, "3.5", nullptr, nullptr, nullptr},
        {"SpinEdit without limits", 0, nullptr, R"(DefaultValue="6" MinValue="0" MaxValue="10")",
         R"(DefaultValue="6" MinValue="" MaxValue="")", "'' is not a valid integer value"},
        {"CheckBox default true", 0, nullptr, R"(ViewType="1" DefaultValue="1")", R"(ViewType="1" DefaultValue="true")",
         "'true' is not a valid integer value"},
    };
    int n = 30;
    for (const auto& c : cases) {
      TSite site(n++);
      if (c.From) {
        const std::string file = site.Inst.Paths.LibPath + dvf;
        std::string text = ReadAll(file);
        QVERIFY2(text.find(c.From) != std::string::npos, c.What);
        text.replace(text.find(c.From), std::string(c.From).size(), c.To);
        std::ofstream(file, std::ios::binary) << text;
      }
      if (c.StoredID) site.Project.ValueStoreManager.CreateNew(site.Unit(3)->ID)->ParamValues.SetValueByID(c.StoredID, c.Stored);
      site.Project.SaveToFile(site.File);
      const std::string before = ReadAll(site.File);
      TProjectViewFrame frame;
      frame.LoadProject(site.File);
      TTreeNode* root = frame.Tree().Root();
      for (int i = 0; i < root->Count(); ++i)
        if (root->Child(i)->Item->Ref<TIPNode>()->NodeID == 3) frame.SelectNode(root->Child(i));
      auto* f = qobject_cast<TBaseDeviceContentFrame*>(frame.ContentFrame());
      QVERIFY(f);
      if (f->Checking()) {
        QSignalSpy done(f, &TBaseDeviceContentFrame::DeviceTypeChecked);
        QVERIFY(done.wait(8000));
      }
      QCOMPARE(f->ViewID(), kIPGView);
      auto* props = qobject_cast<TDevicePropertyFrame*>(f->PropertyPage());
      auto* params = qobject_cast<TDeviceParamFrame*>(f->ParameterPage());
      QVERIFY2(props->HasView() && !props->NoDeviceTypeShown(), c.What);
      if (c.Error) {
        QCOMPARE(site.Boxes.Texts(), std::vector<std::string>{c.Error});
        QVERIFY2(params->NoDeviceTypeShown() && !params->UploadButton()->isEnabled(), c.What);
      } else {
        // A stored number the item cannot take is passed over: the page shows the rest.
        QVERIFY2(site.Boxes.Records().empty() && !params->NoDeviceTypeShown(), c.What);
      }
      frame.SelectNode(root);  // leaving stores nothing of the failed page
      QVERIFY2(!frame.GetModifyed(), c.What);
      frame.SaveAs(site.File);
      QVERIFY2(ReadAll(site.File) == before, c.What);
    }
  }

  void everyEditorKindEditsAndNotifies() {
    TSite site(8);
    auto page = OpenPage<TDeviceParamFrame>(site, 3);
    page->show();
    page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(page.get()));
    std::vector<std::tuple<int, std::string, std::string>> notes;
    for (const auto& r : page->Logic().Rows()) {
      if (!r->Editor || !r->Editable) continue;
      auto inner = r->Editor->OnValueChange;
      r->Editor->OnValueChange = [&notes, inner](int32_t id, const std::string& o, const std::string& n) {
        notes.emplace_back(id, o, n);
        inner(id, o, n);
      };
    }
    using N = std::tuple<int, std::string, std::string>;

    // Check box and drop-down: at every change.
    EditorOf<QCheckBox>(*page, 103)->click();
    QCOMPARE(notes, (std::vector<N>{{103, "1", "0"}}));
    auto* combo = EditorOf<QComboBox>(*page, 102);
    combo->setCurrentIndex(2);
    QCOMPARE(std::get<0>(notes.back()), 102);
    QCOMPARE(ValueOf(*page, 102), S(combo->itemData(2).toString()));
    QVERIFY(ModifiedOf(*page, 102) && page->Logic().Modified());

    // Spin editor: held within its limits, values as decimal text.
    auto* spin = EditorOf<QSpinBox>(*page, 100);
    spin->setValue(15);
    QCOMPARE(notes.back(), (N{100, "6", "10"}));

    // Hex edit: upper case while typing, notified when committed, padded.
    auto* hex = EditorOf<QLineEdit>(*page, 142);
    hex->setFocus();
    hex->selectAll();
    const size_t count = notes.size();
    QTest::keyClicks(hex, "a");
    QCOMPARE(hex->text(), QString("A"));
    QCOMPARE(notes.size(), count);  // not yet committed
    QTest::keyClick(hex, Qt::Key_Return);
    QCOMPARE(notes.back(), (N{142, "00000000000000A5", "000000000000000A"}));
    QCOMPARE(ValueOf(*page, 142), std::string("000000000000000A"));
    // Enter moved on to the next row.
    QCOMPARE(QApplication::focusWidget(), page->Grid()->EditorOf(143));
    QCOMPARE(hex->text(), QString("000000000000000A"));
    hex->selectAll();
    QTest::keyClicks(hex, "xyz");  // not hex digits
    QCOMPARE(hex->text(), QString("000000000000000A"));

    // IP edit: an invalid address is refused with its message.
    auto* ip = EditorOf<QLineEdit>(*page, 140);
    ip->setFocus();
    ip->selectAll();
    QTest::keyClicks(ip, "300.1.1.1");
    QTest::keyClick(ip, Qt::Key_Return);
    QCOMPARE(site.Boxes.Texts(), (std::vector<std::string>{"Invalid IP Address"}));
    QCOMPARE(ip->text(), QString("192.168.1.2"));
    QCOMPARE(ValueOf(*page, 140), std::string("192.168.1.2"));
    ip->setFocus();
    ip->selectAll();
    QTest::keyClicks(ip, "10.0.0.9");
    QTest::keyClick(ip, Qt::Key_Return);
    QCOMPARE(ValueOf(*page, 140), std::string("10.0.0.9"));
    QCOMPARE(site.Boxes.Records().size(), size_t(1));

    // Memo: cut at 2 × the data type's length, notified when left.
    auto* memo = EditorOf<QPlainTextEdit>(*page, 143);
    memo->setFocus();
    QTest::keyClicks(memo, QString(40, 'm'));
    QCOMPARE(memo->toPlainText().size(), 28);
    QCOMPARE(ValueOf(*page, 143), std::string());
    EditorOf<QLineEdit>(*page, 144)->setFocus();
    QCOMPARE(ValueOf(*page, 143), std::string(28, 'm'));

    // Text edit: every keystroke is posted at once.
    auto* text = EditorOf<QLineEdit>(*page, 144);
    text->selectAll();
    QTest::keyClicks(text, "H");
    QCOMPARE(ValueOf(*page, 144), std::string("H"));
    QTest::keyClicks(text, "i");
    QCOMPARE(notes.back(), (N{144, "H", "Hi"}));

    // Values set from elsewhere show without a notification.
    const size_t quiet = notes.size();
    page->Logic().Values().GetItemByID(100)->SetValueStr("3");
    QCOMPARE(spin->value(), 3);
    page->Logic().Values().GetItemByID(103)->SetValueStr("1");
    QVERIFY(EditorOf<QCheckBox>(*page, 103)->isChecked());
    QCOMPARE(notes.size(), quiet);

    // The property page posts each change at once, IP addresses included.
    auto props = OpenPage<TDevicePropertyFrame>(site, 3);
    auto* pip = EditorOf<QLineEdit>(*props, 10);
    pip->selectAll();
    QTest::keyClicks(pip, "10.1.2.3");
    QCOMPARE(ValueOf(*props, 10), std::string("10.1.2.3"));
    QVERIFY(ModifiedOf(*props, 10));
  }

  void viewChoiceOffersSeveralViews() {
    TUiInstall inst;
    TScriptedMessageBoxes boxes;
    TMessageBoxesGuard guard(boxes);
    // The shipped library has two versions of the DS & IM unit.
    TRuntime runtime;
    runtime.Lib.LoadLibrary(inst.Paths.LibPath);

    // None or one: no window.
    int shown = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (auto* f = qobject_cast<TDevViewSelForm*>(QApplication::activeModalWidget())) {
        ++shown;
        f->reject();
      }
    });
    watch.start(10);
    QCOMPARE(TDevViewSelForm::SelView("KV-GL3200", "GL"), std::string("4636F71AE1945EDB8365C90A1F92EF29"));
    QCOMPARE(TDevViewSelForm::SelView("KV-GL3200", "IPG"), std::string());
    QCOMPARE(TDevViewSelForm::SelView("kv-gl3200", "GL"), std::string());  // exact match only
    QCOMPARE(shown, 0);
    // Several: the window; closing it without OK gives none.
    QCOMPARE(TDevViewSelForm::SelView("KV-IPG2100", "IPG"), std::string());
    QCOMPARE(shown, 1);
    watch.stop();

    QStringList names, headers;
    QString title;
    QTimer pick;
    QObject::connect(&pick, &QTimer::timeout, [&] {
      auto* f = qobject_cast<TDevViewSelForm*>(QApplication::activeModalWidget());
      if (!f) return;
      pick.stop();
      title = f->windowTitle();
      for (int r = 0; r < f->Table()->rowCount(); ++r)
        names << f->Table()->item(r, 0)->text() + " " + f->Table()->item(r, 1)->text();
      for (int c = 0; c < 2; ++c) headers << f->Table()->horizontalHeaderItem(c)->text();
      f->Table()->selectRow(1);
      QTest::mouseClick(f->OkButton(), Qt::LeftButton);
    });
    pick.start(10);
    QCOMPARE(TDevViewSelForm::SelView("KV-IPG2100", "IPG"), std::string("30F1F94ABC735A5B9C32FB736A73AAB5"));
    QCOMPARE(title, QString("Select Device View"));
    QCOMPARE(headers, (QStringList{"View Name", "Version"}));
    QCOMPARE(names, (QStringList{"DS & IM Unit 01.04.12", "DS & IM Unit 01.02.05"}));
  }

  void demoDevicesShowTheirPagesEndToEnd() {
    TSite site(9);
    TProjectViewFrame frame;
    frame.LoadProject(site.File);
    std::vector<TTreeNode*> devices;
    DeviceNodes(frame.Tree().Root(), devices);
    QVERIFY(devices.size() > 40);
    std::set<std::string> uploaded;
    for (TTreeNode* node : devices) {
      frame.SelectNode(node);
      auto* f = qobject_cast<TBaseDeviceContentFrame*>(frame.ContentFrame());
      QVERIFY(f);
      if (f->Checking()) {
        QSignalSpy done(f, &TBaseDeviceContentFrame::DeviceTypeChecked);
        QVERIFY(done.wait(8000));
      }
      auto* props = qobject_cast<TDevicePropertyFrame*>(f->PropertyPage());
      auto* params = qobject_cast<TDeviceParamFrame*>(f->ParameterPage());
      QVERIFY2(props && params && props->HasView() && params->HasView(), node->Text.c_str());
      QVERIFY(props->Grid()->RowCount() > 0 && params->Grid()->RowCount() > 0);
      QCOMPARE(S(props->DeviceModelLabel()->text()), f->DevType());
      // One device of each class runs both pages' uploads and a download.
      if (uploaded.insert(f->Identity().DevClass).second) {
        QVERIFY(RunTransfer(*props, props->UploadButton()));
        QVERIFY(RunTransfer(*params, params->UploadButton()));
        QVERIFY(RunTransfer(*params, params->DownloadModifiedButton()));
        QCOMPARE(site.Boxes.Texts(),
                 (std::vector<std::string>{"Upload Succeed!", "Upload Succeed!", "Download Succeed!"}));
        site.Boxes.Clear();
      }
    }
    QCOMPARE(uploaded, (std::set<std::string>{"IPG", "GL", "CS", "DS", "IM"}));
  }
};

QTEST_MAIN(DevicePagesTest)
#include "device_pages_test.moc"
