// The discovery window against the simulator's discovery responder on
// loopback: a scan lists every unit (known node IDs as added and online),
// "Add to configuration" adds unknown units once, "Update Node" copies live
// settings, and "Modify Node ID" changes a unit's node ID. Addresses:
// 127.91.<n>.x, one <n> per test.
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "devsim/DevSim.h"
#include "devsim/DiscoveryResponder.h"
#include "model/Project.h"
#include <QSpinBox>
#include "ui/project/IPNodeDiscoveryForm.h"
#include "ui/project/NewNodeIDForm.h"
#include "ui/widgets/DataSetGrid.h"
#include "UiFixture.h"

namespace {

std::string Addr(int n, int host) { return "127.91." + std::to_string(n) + "." + std::to_string(host); }

struct TRig {
  explicit TRig(int n) : N(n), Rt(TRuntimeOptions{TNetOptions{Addr(n, 250), "", Addr(n, 202)}}) {
    TDevSimOptions o;
    o.DiscoveryAddress = Addr(n, 202);
    Sim = std::make_unique<TDevSim>(o);
    for (int i = 1; i <= 3; ++i) {
      TDevSimUnitConfig c;
      c.IP = Addr(n, i);
      c.NodeID = i;
      c.IPNodeType = ipntGL;
      std::string why;
      if (!Sim->AddUnit(c, &why)) throw std::runtime_error(why);
    }
    std::string why;
    if (!Sim->Start(&why)) throw std::runtime_error(why);
    // The project knows node 2 only, at another address.
    auto u = std::make_unique<TIPNode>();
    u->ID = "KNOWN";
    u->NodeID = 2;
    u->IP = Addr(n, 99);
    Project.IPNodes.SortAdd(std::move(u));
  }
  // Runs a scan to its end; the rows sorted by nothing: arrival order.
  void Scan(TIPNodeDiscoveryForm& form) {
    QSignalSpy idle(&form, &TIPNodeDiscoveryForm::Idle);
    form.Button("DM_Btn_Scan")->click();
    QVERIFY(form.Busy());
    QVERIFY(!form.Button("DM_Btn_AddToConfig")->isEnabled());
    QVERIFY(idle.wait(TIPNodeDiscoveryForm::kScanMs + 3000));
    QVERIFY(form.Button("DM_Btn_AddToConfig")->isEnabled());
  }
  int RowOf(TIPNodeDiscoveryForm& form, int nodeID) {
    TMyADODataSet& d = form.Data();
    for (int r = 0; r < d.ViewRowCount(); ++r)
      if (d.ViewValue(r, d.FieldByName("NodeID").Index()) == TFieldValue{int32_t(nodeID)}) return r;
    return -1;
  }
  TFieldValue Cell(TIPNodeDiscoveryForm& form, int row, const char* field) {
    return form.Data().ViewValue(row, form.Data().FieldByName(field).Index());
  }
  void Tick(TIPNodeDiscoveryForm& form, int row) {
    auto* m = form.Grid()->Model();
    QVERIFY(m->setData(m->index(row, m->ColumnOf("Select")), int(Qt::Checked), Qt::CheckStateRole));
  }

  int N;
  TUiInstall Inst;
  TRuntime Rt;
  TScriptedMessageBoxes Boxes;
  TMessageBoxesGuard Guard{Boxes};
  std::unique_ptr<TDevSim> Sim;
  TProject Project;
};

}  // namespace

class DiscoveryFormTest : public QObject {
  Q_OBJECT

private slots:
  void scanListsUnitsAndAddsUnknownOnesOnce() {
    TRig rig(1);
    TIPNodeDiscoveryForm form(rig.Project, TDiscoveryOptions::FromRuntime());
    rig.Scan(form);
    QCOMPARE(form.Data().GetRecordCount(), 3);
    int known = rig.RowOf(form, 2), other = rig.RowOf(form, 3);
    QVERIFY(known >= 0 && other >= 0);
    // Matched by node ID alone, though the project has another address.
    QCOMPARE(rig.Cell(form, known, "Added"), TFieldValue{true});
    QCOMPARE(rig.Cell(form, known, "State"), TFieldValue{int32_t(1)});
    QCOMPARE(rig.Cell(form, other, "Added"), TFieldValue{false});
    QCOMPARE(rig.Cell(form, other, "IP"), TFieldValue{Addr(1, 3)});

    rig.Tick(form, other);
    rig.Tick(form, known);
    form.Button("DM_Btn_AddToConfig")->click();
    form.Button("DM_Btn_AddToConfig")->click();  // the second time they are marked added
    QCOMPARE(rig.Project.IPNodes.Count(), size_t(2));
    TIPNode* added = rig.Project.IPNodes.GetNodeByNodeID(3);
    QVERIFY(added);
    QCOMPARE(added->IP, Addr(1, 3));
    QCOMPARE(added->Input, std::string("003"));
    QCOMPARE(added->IPNodeType, uint8_t(ipntNone));
    QVERIFY(!added->Serialno.empty());
    QCOMPARE(form.AddedIDs(), std::vector<std::string>{added->ID});
    QCOMPARE(rig.Cell(form, other, "Added"), TFieldValue{true});

    // Update Node: the known node takes the unit's live address.
    form.Button("DM_Btn_UpdateNode")->click();
    QCOMPARE(rig.Project.IPNodes.GetNodeByID("KNOWN")->IP, Addr(1, 2));
    QVERIFY(!form.UpdatedIDs().empty());

    // A second scan empties the list and starts over.
    rig.Scan(form);
    QCOMPARE(form.Data().GetRecordCount(), 3);
    QCOMPARE(rig.Cell(form, rig.RowOf(form, 3), "Select"), TFieldValue{false});
  }

  void modifyNodeIDChangesTheCurrentUnit() {
    TRig rig(2);
    TIPNodeDiscoveryForm form(rig.Project, TDiscoveryOptions::FromRuntime());
    rig.Scan(form);
    int row = rig.RowOf(form, 1);
    QVERIFY(form.Grid()->MoveTo(row));
    form.AskNewNodeID = [](TNewNodeIDForm& ask) -> std::optional<int> {
      ask.NodeIDField()->setValue(77);
      return ask.NewNodeID();
    };
    QSignalSpy idle(&form, &TIPNodeDiscoveryForm::Idle);
    form.Button("DM_Btn_ModifyNodeID")->click();
    QCOMPARE(rig.Cell(form, row, "State"), TFieldValue{int32_t(2)});
    QVERIFY(idle.wait(TIPNodeDiscoveryForm::kNodeIDWaitMs + 2000));
    QCOMPARE(rig.Cell(form, row, "State"), TFieldValue{int32_t(1)});
    QCOMPARE(rig.Cell(form, row, "NodeID"), TFieldValue{int32_t(77)});
    bool changed = false;
    for (const auto& u : rig.Sim->Discovery()->Units()) changed |= u.Nodeid == 77;
    QVERIFY(changed);
    QCOMPARE(rig.Project.IPNodes.Count(), size_t(1));  // the project is not changed
  }
};

QTEST_MAIN(DiscoveryFormTest)
#include "discovery_form_test.moc"
