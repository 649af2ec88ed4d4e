// The project tree as a Qt item model, checked by Qt's own model tester
// through loads, moves, rebuilds, deletes and clears.
#include <QAbstractItemModelTester>
#include <QTest>

#include "ui/project/ProjectTreeModel.h"

class ProjectTreeModelTest : public QObject {
  Q_OBJECT

  static TIPNode* Unit(TProject& p, const std::string& id, int nodeID, uint8_t type, const std::string& b) {
    // The returned pointer is the node as stored in p.IPNodes after SortAdd takes ownership, so
    // later edits through it change the project's own node.
    auto n = std::make_unique<TIPNode>();
    n->ID = id;
    n->NodeID = nodeID;
    n->Building = b;
    n->SetIPNodeType(type);
    return p.IPNodes.SortAdd(std::move(n));
  }

private slots:
  void followsEveryTreeChange() {
    TProject p;
    for (const char* no : {"1", "2"}) {
      auto b = std::make_unique<TBuilding>();
      b->ID = std::string("B") + no;
      b->BuildingNo = no;
      p.Buildings.SortAdd(std::move(b));
    }
    TIPNode* a = Unit(p, "A", 1, ipntDSandIM, "B1");
    Unit(p, "B", 5, ipntDS, "B1");
    Unit(p, "C", 9, ipntCS, "B2");
    auto ds = std::make_unique<TDSNode>();
    ds->Addr = "01";
    a->DSNodes()->SortAdd(std::move(ds));

    TProjectTree tree;
    TProjectTreeModel model(tree);
    // The tester is attached before the first load, so it checks every signal and index the model
    // produces through all the changes below; QtTest mode turns a broken rule into a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The same sequence runs under both view types: Clear empties the tree, and the Building reset
    // at the end of the loop gives the second pass the same project.
    for (auto view : {TProjectViewType::pvtIP, TProjectViewType::pvtBuilding}) {
      tree.LoadProjectTree(p, view);
      QCOMPARE(model.rowCount(), 1);
      QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString().toStdString(), p.Name);

      // 7 is above B's node ID 5, so A must move to the row after B; setting 1 moves it back.
      a->NodeID = 7;  // moves down past B
      tree.OnUpdateIPNode(*a);
      a->NodeID = 1;
      tree.OnUpdateIPNode(*a);
      a->SetIPNodeType(ipntGL);  // rebuilt without groups
      tree.OnUpdateIPNode(*a);
      a->SetIPNodeType(ipntDSandIM);
      tree.OnUpdateIPNode(*a);
      a->Building = "B2";  // another parent
      tree.OnUpdateIPNode(*a);
      // Only the tree is told of the deletion; p.Buildings still holds B1.
      tree.OnDeleteBuilding("B1");
      TTreeNode* t = tree.FindIPNode("A");
      // IndexOf and NodeOf must round-trip, so the model's index for A still reaches the same tree
      // node after the moves and rebuilds.
      QCOMPARE(model.NodeOf(model.IndexOf(t)), t);
      QCOMPARE(model.data(model.IndexOf(t), Qt::DisplayRole).toString(), QString("1()"));
      tree.OnDeleteIPNode("C");
      tree.Clear();
      QCOMPARE(model.rowCount(), 0);
      a->Building = "B1";
    }
  }
};

QTEST_MAIN(ProjectTreeModelTest)
#include "project_tree_model_test.moc"
