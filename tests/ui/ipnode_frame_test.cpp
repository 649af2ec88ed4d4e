// The IP node grid frame driven as a user would: the checks and their
// messages, adding and deleting with their reports, batch IP assignment,
// Check Online and Update IP against the in-process simulator on loopback,
// and the tree keeping its selection while a grid refuses its pending row.
// Addresses: 127.91.<n>.x, one <n> per test.
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <set>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>

#include "devsim/DevSim.h"
#include "devsim/DiscoveryResponder.h"
#include "model/ProjectGenerator.h"
#include "ui/project/BatchIPAssignForm.h"
#include "ui/project/IPNodeConfigFrame.h"
#include "ui/project/ProjectContentFrame.h"
#include "ui/project/ProjectTreeModel.h"
#include "ui/project/ProjectViewFrame.h"
#include "ui/widgets/DataSetGrid.h"
#include "ui/widgets/QtText.h"
#include "UiFixture.h"

namespace {

std::string Addr(int n, int host) { return "127.91." + std::to_string(n) + "." + std::to_string(host); }

TIPNode* AddUnit(TProject& p, int nodeID, const std::string& ip) {
  auto u = std::make_unique<TIPNode>();
  u->ID = "ID" + std::to_string(nodeID);
  u->NodeID = nodeID;
  u->IP = ip;
  u->SetIPNodeType(ipntGL);
  return p.IPNodes.SortAdd(std::move(u));
}

struct TFrame {
  explicit TFrame(int n, int units = 3) {
    for (int i = 1; i <= units; ++i) AddUnit(Project, i, Addr(n, i));
    Frame.OnNotify = [this](TDeviceNodeNotifyEventType e, TIPNode& node, const std::string& id) {
      Reports.push_back(std::to_string(e) + ":" + (id.empty() ? node.ID : id) +
                        (Project.IPNodes.GetNodeByID(node.ID) ? "" : " gone"));
    };
    Frame.SetProject(&Project);
  }
  TDataSetModel* Model() { return Frame.Grid()->Model(); }
  QModelIndex At(int row, const char* field) { return Model()->index(row, Model()->ColumnOf(field)); }
  bool Set(int row, const char* field, const QString& text) { return Model()->setData(At(row, field), text, Qt::EditRole); }
  int State(int row) { return Frame.Data().ViewValue(row, Frame.Data().FieldByName("State").Index()) == TFieldValue{int32_t(1)} ? 1
                           : Frame.Data().ViewValue(row, Frame.Data().FieldByName("State").Index()) == TFieldValue{int32_t(2)} ? 2 : 0; }

  TUiInstall Inst;
  TScriptedMessageBoxes Boxes;
  TMessageBoxesGuard Guard{Boxes};
  TProject Project;
  std::vector<std::string> Reports;
  TIPNodeConfigFrame Frame;
};

std::unique_ptr<TDevSim> StartSim(int n, int units, const std::string& discovery, const std::set<int>& absent = {}) {
  TDevSimOptions o;
  o.DiscoveryAddress = discovery;
  auto sim = std::make_unique<TDevSim>(o);
  for (int i = 1; i <= units; ++i) {
    TDevSimUnitConfig c;
    c.IP = Addr(n, i);
    c.NodeID = i;
    c.IPNodeType = ipntGL;
    if (absent.count(i)) {
      TDevSimFaults f;
      f.Absent = true;
      c.Faults = f;
    }
    std::string why;
    if (!sim->AddUnit(c, &why)) throw std::runtime_error(why);
  }
  std::string why;
  if (!sim->Start(&why)) throw std::runtime_error(why);
  return sim;
}

}  // namespace

class IPNodeFrameTest : public QObject {
  Q_OBJECT

private slots:
  void checksShowTheirMessageAndKeepTheRow() {
    // Each refusal names the row and the field, and that cell becomes the current one.
    struct TCase {
      const char* Field;
      QString Text;
      std::string Box;
    } cases[] = {
        {"IP", "1.2.3.400", "Node 1, IP '1.2.3.400': Invalid IP"},
        {"Mask", "255.255.255.255", "Node 1, Mask '255.255.255.255': Invalid mask"},
        {"Gateway", "x", "Node 1, Gateway 'x': Invalid gateway"},
        {"Input", "12a", "Node 1, Input '12a': Invalid input"},
        {"IP", Q(Addr(1, 2)), "Node 1, IP '" + Addr(1, 2) + "': This IP already exists!"},
        {"NodeID", "3", "Node 3, Node ID '3': This node ID already exists!"},
    };
    for (const auto& c : cases) {
      TFrame f(1);
      QVERIFY(f.Set(0, c.Field, c.Text));
      QVERIFY(!f.Frame.Grid()->MoveTo(1));
      QCOMPARE(f.Boxes.Texts(), std::vector<std::string>{c.Box});
      QCOMPARE(f.Frame.Data().State(), TDataSetState::dsEdit);
      QCOMPARE(f.Frame.Grid()->currentIndex().row(), 0);
      QTRY_COMPARE(f.Frame.Grid()->currentIndex().column(), f.Model()->ColumnOf(c.Field));
      QVERIFY(f.Reports.empty());
      QCOMPARE(f.Project.IPNodes[0]->IP, Addr(1, 1));  // nothing reached the model
    }
    // A letter in the node ID fails with the conversion's message; a good edit is committed.
    TFrame f(1);
    QVERIFY(f.Set(1, "NodeID", "x"));
    f.Frame.QueryLeave();
    QCOMPARE(f.Boxes.Texts(), std::vector<std::string>{"Node x, Node ID 'x': 'x' is not a valid integer value"});
    QVERIFY(f.Set(1, "NodeID", "40"));
    QVERIFY(f.Set(1, "IP", Q(Addr(1, 40))));
    QVERIFY(f.Frame.Grid()->MoveTo(0));
    QCOMPARE(f.Reports, std::vector<std::string>{"1:ID2"});
    QCOMPARE(f.Project.IPNodes[2]->NodeID, 40);  // re-sorted
    QCOMPARE(f.Project.IPNodes[2]->IP, Addr(1, 40));
  }

  // A refresh of a long grid (another page changed a unit) keeps the current
  // row and the scroll position.
  void refreshKeepsTheRowAndTheScrollPosition() {
    TFrame f(9, 300);
    f.Frame.resize(600, 300);
    f.Frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.Frame));
    QScrollBar* bar = f.Frame.Grid()->verticalScrollBar();
    f.Frame.Data().Locate("ID", {std::string("ID150")});
    QApplication::processEvents();
    const int top = bar->value();
    QVERIFY(top > 0);
    f.Project.IPNodes.GetNodeByID("ID150")->Name = "Gate";
    f.Frame.ReloadData();
    QApplication::processEvents();
    QCOMPARE(f.Frame.Data().FieldByName("ID").AsString(), std::string("ID150"));
    QCOMPARE(f.Frame.Data().FieldByName("NodeName").AsString(), std::string("Gate"));
    QCOMPARE(f.Frame.Grid()->currentIndex().row(), f.Frame.Data().ViewCurrentRow());
    QCOMPARE(bar->value(), top);
  }

  void addAndDeleteReport() {
    TFrame f(2);
    f.Frame.Button("DM_Btn_Add")->click();
    QCOMPARE(f.Frame.Data().State(), TDataSetState::dsInsert);
    QCOMPARE(f.Frame.Data().FieldByName("ID").AsString().size(), size_t(32));
    // Add proposes the next free node ID and the next free host of the units' subnet.
    QCOMPARE(f.Frame.Data().FieldByName("NodeID").AsString(), std::string("4"));
    QCOMPARE(f.Frame.Data().FieldByName("IP").AsString(), Addr(2, 4));
    // Choosing the type first re-proposes the ID: guard units number from their own base.
    QVERIFY(f.Model()->setData(f.At(3, "NodeType"), 1, TDataSetModel::ChoiceIndexRole));
    QCOMPARE(f.Frame.Data().FieldByName("NodeID").AsString(), std::to_string(kGUBase + 1));
    QVERIFY(f.Model()->setData(f.At(3, "NodeType"), 2, TDataSetModel::ChoiceIndexRole));
    QCOMPARE(f.Frame.Data().FieldByName("NodeID").AsString(), std::string("4"));
    QVERIFY(f.Set(3, "NodeID", "2"));
    f.Frame.QueryLeave();
    QCOMPARE(f.Boxes.Texts(), std::vector<std::string>{"Node 2, Node ID '2': This node ID already exists!"});
    QVERIFY(f.Set(3, "NodeID", "0"));
    QVERIFY(f.Model()->setData(f.At(3, "NodeType"), 2, TDataSetModel::ChoiceIndexRole));
    f.Frame.QueryLeave();
    QCOMPARE(f.Project.IPNodes.Count(), size_t(4));
    TIPNode* added = f.Project.IPNodes[0];
    QCOMPARE(added->IPNodeType, uint8_t(ipntCS));
    QVERIFY(added->CSNodes());
    QCOMPARE(f.Reports.back(), "0:" + added->ID);

    // Delete: No keeps everything; Yes reports before the node goes.
    f.Frame.Grid()->MoveTo(0);
    f.Boxes.QueueAnswer(TYNCAnswer::No);
    f.Frame.Button("DM_Btn_Delete")->click();
    QCOMPARE(f.Project.IPNodes.Count(), size_t(4));
    f.Boxes.QueueAnswer(TYNCAnswer::Yes);
    f.Frame.Button("DM_Btn_Delete")->click();
    QCOMPARE(f.Reports.back(), std::string("2:ID1"));  // reported while the node still existed
    QCOMPARE(f.Project.IPNodes.Count(), size_t(3));
    QVERIFY(!f.Project.IPNodes.GetNodeByID("ID1"));
    QCOMPARE(f.Frame.Data().GetRecordCount(), 3);
  }

  void batchAssignmentChecksAndSkipsUnselectedRows() {
    TFrame f(3, 5);
    std::vector<std::string> refusals;
    QString start;
    f.Frame.ExecBatch = [&](TBatchIPAssignForm& form) {
      form.TypeBox()->setCurrentIndex(0);  // guard units: all five
      form.SelectByType(true);
      start = QString("%1.%2.%3").arg(form.IPField(0)->value()).arg(form.IPField(1)->value()).arg(form.IPField(2)->value());
      form.IPField(3)->setValue(250);
      if (form.TryAccept()) return false;  // 250 + 5 > 254
      refusals = f.Boxes.Texts();
      // Untick the second row by hand: rows 1, 3, 4, 5 get .250 to .253.
      form.Grid()->Model()->setData(form.Grid()->Model()->index(1, 0), int(Qt::Unchecked), Qt::CheckStateRole);
      return form.TryAccept();
    };
    f.Frame.Button("DM_Btn_BatchIPConfiguration")->click();
    QCOMPARE(start, QString("127.91.3"));  // the units' own segment, not a fixed address
    QCOMPARE(refusals, std::vector<std::string>{LangStr("DM_ERR_NoEnoughIP")});
    const char* want[] = {"127.91.3.250", nullptr, "127.91.3.251", "127.91.3.252", "127.91.3.253"};
    for (int i = 0; i < 5; ++i) {
      std::string ip = want[i] ? want[i] : Addr(3, 2);
      QCOMPARE(f.Project.IPNodes[i]->IP, ip);
      QCOMPARE(f.Frame.Data().ViewValue(i, f.Frame.Data().FieldByName("IP").Index()), TFieldValue{ip});
    }
    QCOMPARE(f.Project.IPNodes[0]->NetMask, std::string("255.255.255.0"));
    QCOMPARE(f.Project.IPNodes[0]->Gateway, std::string("127.91.3.200"));
    QCOMPARE(f.Reports.size(), size_t(4));  // the tree hears of every changed node

    // Nothing selected is refused too.
    f.Boxes.Clear();
    f.Frame.ExecBatch = [&](TBatchIPAssignForm& form) { return form.TryAccept(); };
    f.Frame.Button("DM_Btn_BatchIPConfiguration")->click();
    QCOMPARE(f.Boxes.Texts(), std::vector<std::string>{LangStr("DM_TIP_SelectNode")});
  }

  void checkOnlineMarksTheAbsentUnitOffline() {
    const int n = 4;
    TFrame f(n, 4);
    TRuntime rt(TRuntimeOptions{TNetOptions{Addr(n, 250), "", ""}});
    auto sim = StartSim(n, 4, "", {3});
    f.Frame.Button("DM_Btn_SelAll")->click();
    QVERIFY(f.Model()->setData(f.At(3, "Selected"), int(Qt::Unchecked), Qt::CheckStateRole));  // unit 4: skipped
    QSignalSpy done(&f.Frame, &TIPNodeConfigFrame::RunFinished);
    f.Frame.Button("DM_Btn_CheckOnline")->click();
    QVERIFY(f.Frame.Running());
    QVERIFY(!f.Frame.Button("DM_Btn_Add")->isEnabled());
    // The user edits a row while the check runs: the state writes leave it pending.
    QVERIFY(f.Set(0, "NodeName", "typed during the check"));
    QVERIFY(done.wait(30000));
    QCOMPARE(f.Frame.Data().State(), TDataSetState::dsEdit);
    QCOMPARE(f.Frame.Data().FieldByName("NodeName").AsString(), std::string("typed during the check"));
    QCOMPARE(f.State(0), 1);
    QCOMPARE(f.State(1), 1);
    QCOMPARE(f.State(2), 2);
    QCOMPARE(f.State(3), 0);
    QVERIFY(f.Frame.Button("DM_Btn_Add")->isEnabled());
    QVERIFY(f.Reports.empty());  // ticks and state writes are the frame's own
    QVERIFY(f.Boxes.Texts().empty());
    f.Frame.QueryLeave();
    QCOMPARE(f.Project.IPNodes[0]->Name, std::string("typed during the check"));
  }

  void updateIPWritesTheSelectedRowsIntoTheirDevices() {
    const int n = 5;
    TFrame f(n, 3);
    TRuntime rt(TRuntimeOptions{TNetOptions{Addr(n, 250), "", Addr(n, 202)}});
    auto sim = StartSim(n, 3, Addr(n, 202));
    // Row of node 3: a new address; node 1 and 2 unselected.
    QVERIFY(f.Set(2, "IP", Q(Addr(n, 33))));
    QVERIFY(f.Set(2, "Mask", "255.255.0.0"));
    QVERIFY(f.Model()->setData(f.At(2, "Selected"), int(Qt::Checked), Qt::CheckStateRole));
    f.Frame.QueryLeave();
    QVERIFY(f.Boxes.Texts().empty());
    QSignalSpy done(&f.Frame, &TIPNodeConfigFrame::RunFinished);
    f.Frame.Button("DM_Btn_UpdateIP")->click();
    QVERIFY(f.Frame.Running());
    QVERIFY(done.wait(20000));
    QCOMPARE(f.State(2), 1);
    QCOMPARE(f.State(0), 0);
    auto units = sim->Discovery()->Units();
    QCOMPARE(units[2].IP, Addr(n, 33));
    QCOMPARE(units[2].Mask, std::string("255.255.0.0"));
    QCOMPARE(units[0].IP, Addr(n, 1));
    // The row took the device's serial number; the model did not.
    const TFieldValue& sn = f.Frame.Data().ViewValue(2, f.Frame.Data().FieldByName("MFGSN").Index());
    QCOMPARE(sn, TFieldValue(std::string(units[2].Serialno)));
    QCOMPARE(f.Project.IPNodes[2]->Serialno, std::string());
  }

  void treeKeepsItsSelectionWhileAGridRefusesItsRow() {
    TUiInstall inst;
    TRuntime rt;
    TScriptedMessageBoxes boxes;
    TMessageBoxesGuard guard(boxes);
    TProjectViewFrame view;
    view.LoadProject(std::string(KV_SOURCE_DIR) + "/samples/demo.pf");
    view.show();
    auto* content = qobject_cast<TProjectContentFrame*>(view.ContentFrame());
    QVERIFY(content);
    content->SetActivePage("Page_IPNode");
    auto* page = qobject_cast<TIPNodeConfigFrame*>(content->Page("Page_IPNode"));
    QVERIFY(page);
    QVERIFY(page->Data().GetRecordCount() > 1);
    TDataSetModel* m = page->Grid()->Model();
    QVERIFY(m->setData(m->index(0, m->ColumnOf("IP")), QString("999.1.1.1"), Qt::EditRole));
    // The user clicks another tree node.
    TTreeNode* root = view.Tree().Root();
    QModelIndex other = view.TreeModel()->IndexOf(root->Child(1));
    view.TreeView()->selectionModel()->setCurrentIndex(other, QItemSelectionModel::ClearAndSelect);
    QCOMPARE(boxes.Texts().size(), size_t(1));
    QVERIFY(boxes.Texts()[0].ends_with(": " + LangStr("DM_TIP_InvalidIP")));  // naming the row and the field
    QCOMPARE(view.Tree().Selected(), root);
    QCOMPARE(view.ContentFrame(), content);  // the frame and the user's input stay
    QCOMPARE(page->Data().State(), TDataSetState::dsEdit);
    QTest::qWait(20);
    QCOMPARE(view.TreeView()->currentIndex(), view.TreeModel()->IndexOf(root));
    // Once corrected, the selection moves on.
    QVERIFY(m->setData(m->index(0, m->ColumnOf("IP")), QString("127.91.6.1"), Qt::EditRole));
    view.TreeView()->selectionModel()->setCurrentIndex(other, QItemSelectionModel::ClearAndSelect);
    QCOMPARE(view.Tree().Selected(), root->Child(1));
  }
};

QTEST_MAIN(IPNodeFrameTest)
#include "ipnode_frame_test.moc"
