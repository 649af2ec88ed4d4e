/*
 * Builds a small project in memory, saves it to a file and opens that file in the project view
 * frame, so every test works on the frame's own loaded copy and not on the object built here. The
 * constructor's order matters: buildings and units are added first, the file is saved, the library
 * is loaded, and only then are the view type set and the project loaded and shown. Accessors reach
 * stations, root tree children and the current content frame. The free functions below read grid
 * datasets by a key field's displayed text and enter text through the grid's model.
 */
#pragma once
// A small installation for the building and table frames: three buildings,
// units of every type on 127.73.<n>.x (each test program its own <n>), opened
// in a project view frame with the library loaded and scripted message boxes.
#include <QTest>
#include <string>

#include "dataset/DataSet.h"
#include "i18n/ScriptedMessageBoxes.h"
#include "model/Project.h"
#include "shell/Runtime.h"
#include "ui/project/ProjectViewFrame.h"
#include "ui/widgets/DataSetGrid.h"
#include "UiFixture.h"

// Members are built in declaration order: N comes before Runtime because Runtime's initializer
// calls Addr, and Frame is last, so it is destroyed before the guard and the scripted boxes.
struct TSite {
  // Units: 1 CS (.11: CS 01), 3 DS&IM (.10: DS 01 02, IM 05 128), 4 DS (.12: DS 03),
  // 201 guard unit (.20), all in building "1"; 5 IM (.13: IM 07) in "2"; 9 without type or building.
  TSite(int n, TProjectViewType view)
      : N(n), Runtime(TRuntimeOptions{TNetOptions{Addr(250), "", ""}}) {
    TProject p;
    p.Name = "Site";
    Building(p, "B1", "1", "North");
    Building(p, "B2", "2", "South");
    Building(p, "B9", "9", "Nine");
    TIPNode* cs = Unit(p, "U1", 1, ipntCS, "B1", 11);
    Station<TCSNode>(cs->CSNodes(), "C1", "01");
    TIPNode* dsim = Unit(p, "U3", 3, ipntDSandIM, "B1", 10);
    Station<TDSNode>(dsim->DSNodes(), "D1", "01");
    Station<TDSNode>(dsim->DSNodes(), "D2", "02");
    Station<TIMNode>(dsim->IMNodes(), "M1", "05");
    Station<TIMNode>(dsim->IMNodes(), "M2", "128");
    TIPNode* ds = Unit(p, "U4", 4, ipntDS, "B1", 12);
    Station<TDSNode>(ds->DSNodes(), "D3", "03");
    Unit(p, "U201", 201, ipntGL, "B1", 20);
    TIPNode* im = Unit(p, "U5", 5, IpntIM, "B2", 13);
    Station<TIMNode>(im->IMNodes(), "M3", "07");
    Unit(p, "U9", 9, ipntNone, "", 30);
    // Only the saved file reaches the frame, so changes to p after SaveToFile are not seen by
    // Project().
    File = Inst.Project("site.pf");
    p.SaveToFile(File);
    Runtime.Lib.LoadLibrary(Inst.Paths.LibPath);
    Frame.SetViewType(view);
    Frame.LoadProject(File);
    Frame.resize(1000, 700);
    Frame.show();  // pages load when shown
  }

  std::string Addr(int host) const { return "127.73." + std::to_string(N) + "." + std::to_string(host); }
  TProject& Project() { return *Frame.Project(); }
  // Searches the unit's CS, DS and IM lists in that order, skips any list that is null and returns
  // the first station with the ID, or nullptr when none matches.
  TBaseDeviceNode* Station(const std::string& ipNodeID, const std::string& id) {
    TIPNode* n = Project().IPNodes.GetNodeByID(ipNodeID);
    for (TDeviceNodes* l : {n->CSNodes(), n->DSNodes(), n->IMNodes()})
      if (l)
        if (TBaseDeviceNode* s = l->GetNodeByID(id)) return s;
    return nullptr;
  }
  // The root's child whose label starts with `prefix`.
  TTreeNode* RootChild(const std::string& prefix) {
    TTreeNode* root = Frame.Tree().Root();
    // rfind(prefix, 0) == 0 tests whether the label starts with prefix. The first match in child
    // order wins, so "1" would also match "10-Nine" if that child came first.
    for (int i = 0; i < root->Count(); ++i)
      if (root->Child(i)->Text.rfind(prefix, 0) == 0) return root->Child(i);
    return nullptr;
  }
  template <class F>
  F* Content() {
    // qobject_cast yields nullptr when the current content frame is not an F.
    return qobject_cast<F*>(Frame.ContentFrame());
  }

  int N;
  TUiInstall Inst;
  TRuntime Runtime;
  TScriptedMessageBoxes Boxes;
  TMessageBoxesGuard Guard{Boxes};
  std::string File;
  TProjectViewFrame Frame;

private:
  static void Building(TProject& p, const std::string& id, const std::string& no, const std::string& name) {
    auto b = std::make_unique<TBuilding>();
    b->ID = id;
    b->BuildingNo = no;
    b->Name = name;
    p.Buildings.SortAdd(std::move(b));
  }
  // Not static, because the IP comes from Addr and so depends on N. The name is "Unit" plus the
  // node ID, for example "Unit201". An empty building string leaves the unit without a building.
  TIPNode* Unit(TProject& p, const std::string& id, int nodeID, uint8_t type, const std::string& building, int host) {
    auto n = std::make_unique<TIPNode>();
    n->ID = id;
    n->NodeID = nodeID;
    n->Name = "Unit" + std::to_string(nodeID);
    n->IP = Addr(host);
    n->Building = building;
    n->SetIPNodeType(type);
    // The project's list takes ownership; the returned pointer is what the constructor uses to add
    // stations.
    return p.IPNodes.SortAdd(std::move(n));
  }
  template <class T>
  static void Station(TDeviceNodes* list, const std::string& id, const std::string& addr) {
    auto s = std::make_unique<T>();
    s->ID = id;
    s->Addr = addr;
    s->Name = "St" + id;
    list->SortAdd(std::move(s));
  }
};

// Grid helpers: rows found by a key field's text, cells read as text, and a
// user's typing into a cell.
inline int RowOf(TMyADODataSet& d, const std::string& field, const std::string& value) {
  const int f = d.FieldByName(field).Index();
  for (int r = 0; r < d.ViewRowCount(); ++r)
    if (d.Fields(f).FormatText(d.ViewValue(r, f)) == value) return r;
  return -1;
}
inline std::string Cell(TMyADODataSet& d, const std::string& keyField, const std::string& key, const std::string& field) {
  const int r = RowOf(d, keyField, key);
  // A missing row gives a marker text, so a comparison fails with a readable value instead of
  // indexing row -1.
  if (r < 0) return "<no row>";
  TField& f = d.FieldByName(field);
  return f.FormatText(d.ViewValue(r, f.Index()));
}
inline std::vector<std::string> Column(TMyADODataSet& d, const std::string& field) {
  std::vector<std::string> v;
  TField& f = d.FieldByName(field);
  for (int r = 0; r < d.ViewRowCount(); ++r) v.push_back(f.FormatText(d.ViewValue(r, f.Index())));
  return v;
}
inline bool Type(TDataSetGrid* g, int row, const std::string& field, const QString& text) {
  // Goes through the model's setData with EditRole, as typing would, and returns whether the model
  // accepted it. Nothing is posted here; callers post with PostPending.
  return g->Model()->setData(g->Model()->index(row, g->ColumnOf(field)), text, Qt::EditRole);
}
inline std::vector<std::string> Labels(const TTreeNode* parent) {
  std::vector<std::string> v;
  // A null parent gives an empty list.
  for (int i = 0; parent && i < parent->Count(); ++i) v.push_back(parent->Child(i)->Text);
  return v;
}
