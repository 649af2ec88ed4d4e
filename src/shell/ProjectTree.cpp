/*
 * Builds and keeps a tree of nodes that mirrors a project. A project root holds either the IP
 * units directly (IP view) or buildings holding units (building view), and each unit holds station
 * groups and their stations. Structural changes go through NewNode, RemoveNode and MoveNode, which
 * bracket each change with observer Begin/End calls. The selection lives in FSelected and is
 * reported through the observer and Hooks. The On… methods apply one model change to the tree and
 * then call Hooks.ProjectChange. Siblings stay ordered: units by node ID, buildings byte-wise by
 * number ahead of the unassigned node, and new stations by address.
 */
#include "shell/ProjectTree.h"

#include <charconv>
#include <cstring>

#include "i18n/Lang.h"

int TTreeNode::Index() const {
  // A node without a parent, the hidden top, counts as row 0; a node missing from its parent's
  // list gives -1.
  if (!FParent) return 0;
  for (int i = 0; i < FParent->Count(); ++i)
    if (FParent->Child(i) == this) return i;
  return -1;
}

bool TTreeNode::IsWithin(const TTreeNode* ancestor) const {
  // A node counts as within itself, so RemoveNode also catches the case where the removed node is
  // itself the selection.
  for (const TTreeNode* n = this; n; n = n->FParent)
    if (n == ancestor) return true;
  return false;
}

namespace {

int NodeIDOf(const TTreeNode* n) {
  const TIPNode* ip = n->Item ? n->Item->Ref<TIPNode>() : nullptr;
  // Nodes with no IP unit ref read as node ID 0.
  return ip ? ip->NodeID : 0;
}

// A station node's bus address (its label adds the name).
std::string StationAddrOf(const TTreeNode* n) {
  const TBaseDeviceNode* s = n->Item ? n->Item->Ref<TBaseDeviceNode>() : nullptr;
  // Nodes with no station ref fall back to their text.
  return s ? s->Addr : n->Text;
}

const std::string* BuildingNoOf(const TTreeNode* n) {
  const TBuilding* b = n->Item ? n->Item->Ref<TBuilding>() : nullptr;
  return b ? &b->BuildingNo : nullptr;
}

// Byte-wise, as 8-bit text: "10" < "9", "100" < "11".
bool TextLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

const char* GroupLabelKey(TTreeItemType kind) {
  // Only group kinds have a translatable label; every other kind gives nullptr, which
  // ApplyLanguage uses to leave data-named nodes alone.
  switch (kind) {
    case titCSGroup: return "DM_LABEL_CSGroup";
    case titDSGroup: return "DM_LABEL_DSGroup";
    case titIMGroup: return "DM_LABEL_IMGroup";
    default: return nullptr;
  }
}

TTreeItemType StationKind(TTreeItemType groupKind) {
  switch (groupKind) {
    case titCSGroup: return titCS;
    case titDSGroup: return titDS;
    case titIMGroup: return titIM;
    default: return titNone;
  }
}

TTreeItemType GroupKindOf(uint8_t deviceNodeType) {
  switch (deviceNodeType) {
    case dntCS: return titCSGroup;
    case dntDS: return titDSGroup;
    case dntIM: return titIMGroup;
    default: return titNone;
  }
}

}  // namespace

// Counts the notification in progress and ends it with ProjectChange.
struct TProjectTree::TNotifyScope {
  // The depth rises for the scope's life and falls on any exit, exceptions included.
  explicit TNotifyScope(TProjectTree& t) : Tree(t) { ++Tree.FNotifyDepth; }
  ~TNotifyScope() { --Tree.FNotifyDepth; }
  TProjectTree& Tree;
};

TProjectTree::TProjectTree() : FTop(std::make_unique<TTreeNode>()) {}
TProjectTree::~TProjectTree() = default;

TTreeItemType TProjectTree::GetIPNodeTreeItemType(uint8_t ipNodeType) {
  switch (ipNodeType) {
    case ipntGL: return titIPNode_GL;
    case ipntCS: return titIPNode_CS;
    case ipntDSandIM: return titIPNode_DSIM;
    case ipntDS: return titIPNode_DS;
    case IpntIM: return titIPNode_IM;
    // Unknown unit types map to titIPNode_None, for which AddGroups adds no station groups.
    default: return titIPNode_None;
  }
}

namespace {
// The label's fixed part, then the name the installer gave, when there is one.
std::string WithName(std::string label, const std::string& name) {
  if (!name.empty()) label += " " + name;
  return label;
}
}  // namespace

std::string TProjectTree::IPNodeLabel(const TIPNode& node) {
  // The node ID, then the IP in parentheses, then the name when there is one.
  return WithName(std::to_string(node.NodeID) + "(" + node.IP + ")", node.Name);
}

std::string TProjectTree::StationLabel(const TBaseDeviceNode& station) {
  // A new station is named after its address: "03", not "03 03".
  return station.Name == station.Addr ? station.Addr : WithName(station.Addr, station.Name);
}

std::string TProjectTree::BuildingLabel(const TBuilding& building) {
  // The dash is always added, so an empty name leaves a trailing dash.
  return building.BuildingNo + "-" + building.Name;
}

// ---- node primitives --------------------------------------------------------

TTreeNode* TProjectTree::NewNode(TTreeNode* parent, int row, std::string text, TTreeItemType kind, TTreeRef ref) {
  // An out-of-range row, -1 included, appends the node at the end.
  if (row < 0 || row > parent->Count()) row = parent->Count();
  auto node = std::make_unique<TTreeNode>();
  node->Text = std::move(text);
  node->Item = std::make_unique<TTreeItem>();
  node->Item->FItemType = kind;
  node->Item->FRefObj = ref;
  node->FParent = parent;
  // The observer hears Begin before and End after the child list changes, so it sees first the old
  // list and then the new one.
  if (FObserver) FObserver->BeginInsert(parent, row);
  TTreeNode* raw = node.get();
  parent->FChildren.insert(parent->FChildren.begin() + row, std::move(node));
  if (FObserver) FObserver->EndInsert();
  return raw;
}

void TProjectTree::RemoveNode(TTreeNode* node) {
  TTreeNode* parent = node->FParent;
  if (!parent) return;
  // The pointer would dangle once the node is destroyed.
  if (node == FUnknownBuildingNode) FUnknownBuildingNode = nullptr;
  // This is checked before erasing, since erase destroys the node and its subtree; Clear turns it
  // off because it nulls the selection itself.
  bool selectionGoes = !FInClear && FSelected && FSelected->IsWithin(node);
  int row = node->Index();
  if (FObserver) FObserver->BeginRemove(parent, row);
  parent->FChildren.erase(parent->FChildren.begin() + row);
  if (FObserver) FObserver->EndRemove();
  if (selectionGoes && !FInClear) {
    // The selection falls back to the parent; its content follows.
    FSelected = parent == FTop.get() ? nullptr : parent;
    if (FObserver) FObserver->SelectionMoved(FSelected);
    if (Hooks.SelectionChanged) Hooks.SelectionChanged(FSelected);
  }
}

void TProjectTree::MoveNode(TTreeNode* node, TTreeNode* newParent, int row) {
  TTreeNode* oldParent = node->FParent;
  int from = node->Index();
  if (row < 0 || row > newParent->Count()) row = newParent->Count();
  // Inserting at the node's own row, or at the row after it, leaves it where it is.
  if (oldParent == newParent && (row == from || row == from + 1)) return;
  // The observer gets the target row as counted in the list before the removal.
  if (FObserver) FObserver->BeginMove(oldParent, from, newParent, row);
  auto owned = std::move(oldParent->FChildren[static_cast<size_t>(from)]);
  oldParent->FChildren.erase(oldParent->FChildren.begin() + from);
  // The removal moved the later siblings up by one: moving row 1 to row 4 of the same parent lands
  // the node at index 3.
  if (oldParent == newParent && row > from) --row;
  owned->FParent = newParent;
  newParent->FChildren.insert(newParent->FChildren.begin() + row, std::move(owned));
  if (FObserver) FObserver->EndMove();
}

void TProjectTree::SetText(TTreeNode* node, const std::string& text) {
  // Unchanged text raises no NodeChanged.
  if (node->Text == text) return;
  node->Text = text;
  if (FObserver) FObserver->NodeChanged(node);
}

void TProjectTree::SwapNode(TTreeNode* a, TTreeNode* b) {
  if (!a || !b || a->FParent != b->FParent || a == b) return;
  int ia = a->Index(), ib = b->Index();
  if (ia > ib) std::swap(ia, ib);
  if (ib != ia + 1) return;  // neighbours only
  // Moving the lower one up exchanges the pair; no node is created or destroyed.
  MoveNode(a->FParent->Child(ib), a->FParent, ia);
}

// ---- loading and clearing ------------------------------------------------------

void TProjectTree::LoadProjectTree(TProject& project, TProjectViewType viewType, const TTreeRef& keep) {
  // Clear empties the tree and nulls the selection before the rebuild.
  Clear();
  FProject = &project;
  FViewType = viewType;
  TTreeNode* root = NewNode(FTop.get(), 0, project.Name, titProject, &project);
  if (viewType == TProjectViewType::pvtBuilding) {
    // Buildings come first, so FindBuildingParent finds each unit's building as the units are
    // added.
    for (auto& b : project.Buildings) NewNode(root, -1, BuildingLabel(*b), titBuilding, b.get());
  }
  for (auto& n : project.IPNodes) {
    if (viewType == TProjectViewType::pvtIP) {
      TTreeNode* t = NewNode(root, -1, IPNodeLabel(*n), GetIPNodeTreeItemType(n->IPNodeType), n.get());
      AddGroups(t, *n);
    } else {
      // AddIPNode places each unit by node ID and files units with no known building under the
      // unassigned node.
      AddIPNode(*n);
    }
  }
  // A kept ref, such as the object selected before a reload, is searched for among the new nodes;
  // when it is gone, the root is selected.
  TTreeNode* target = std::holds_alternative<std::monostate>(keep) ? nullptr : FindByRef(keep);
  Select(target ? target : root);
  if (FObserver) FObserver->Expand(root);
  if (target && FObserver) {
    // The kept node is shown opened up to it and scrolled into view.
    for (TTreeNode* p = target->FParent; p && p != root && p != FTop.get(); p = p->FParent) FObserver->Expand(p);
    FObserver->SelectionMoved(target);
  }
}

TTreeNode* TProjectTree::FindByRef(const TTreeRef& ref) const {
  std::function<TTreeNode*(TTreeNode*)> walk = [&](TTreeNode* n) -> TTreeNode* {
    // Preorder and depth first, so the first matching node wins; variant equality needs the same
    // alternative and the same pointer.
    if (n->Item && n->Item->FRefObj == ref) return n;
    for (int i = 0; i < n->Count(); ++i)
      if (TTreeNode* f = walk(n->Child(i))) return f;
    return nullptr;
  };
  // Only the root's subtree is searched, never the hidden top itself.
  return Root() ? walk(Root()) : nullptr;
}

void TProjectTree::Clear() {
  // Set first, so RemoveNode neither moves nor reports the selection while everything goes.
  FInClear = true;
  FSelected = nullptr;  // its node goes with the rest
  // Last to first, each with its subtree.
  while (TTreeNode* last = FTop->Child(FTop->Count() - 1)) {
    while (last->Count() > 0) last = last->Child(last->Count() - 1);
    // Descending to the last child each time always reaches a leaf, so nodes go one at a time,
    // deepest first, each with its own observer notice.
    RemoveNode(last);
  }
  // Any unassigned node was removed with the rest.
  FUnknownBuildingNode = nullptr;
  FInClear = false;
}

void TProjectTree::ApplyLanguage() {
  std::function<void(TTreeNode*)> walk = [&](TTreeNode* n) {
    // Only group nodes and the unassigned building take translated text; units, buildings and
    // stations keep labels built from their data.
    if (const char* key = GroupLabelKey(n->Kind())) SetText(n, LangStr(key));
    for (int i = 0; i < n->Count(); ++i) walk(n->Child(i));
  };
  if (Root()) walk(Root());
  if (FUnknownBuildingNode) SetText(FUnknownBuildingNode, LangStr("DM_LABEL_UnAssigned"));
}

// ---- selection -------------------------------------------------------------------

void TProjectTree::Select(TTreeNode* node) {
  // Selecting the node that is already selected raises no hooks.
  if (node == FSelected) return;
  // SelectionChanging gets the old node before FSelected moves, so it can still act on it.
  if (FSelected && Hooks.SelectionChanging) Hooks.SelectionChanging(FSelected);
  FSelected = node;
  if (FObserver) FObserver->SelectionMoved(node);
  // During Clear only the observer hears of the change.
  if (!FInClear && Hooks.SelectionChanged) Hooks.SelectionChanged(node);
}

TTreeNode* TProjectTree::StationGroup(uint8_t deviceNodeType) const {
  TTreeNode* sel = FSelected;
  if (!sel) return nullptr;
  // A selected group node is used as it is; every other selection is checked by kind below.
  TTreeNode* group = sel;
  switch (deviceNodeType) {
    case dntCS:
      if (sel->Kind() == titIPNode_CS) group = sel->Child(0);
      break;
    case dntDS:
      // A DS and IM unit holds the DS group at row 0 and the IM group at row 1, as AddGroups
      // builds them.
      if (sel->Kind() == titIPNode_DS || sel->Kind() == titIPNode_DSIM) group = sel->Child(0);
      break;
    case dntIM:
      if (sel->Kind() == titIPNode_IM) group = sel->Child(0);
      else if (sel->Kind() == titIPNode_DSIM) group = sel->Child(1);
      break;
    default:
      return nullptr;
  }
  // A selection that leads elsewhere must not get stations of another kind.
  if (!group || group->Kind() != GroupKindOf(deviceNodeType)) return nullptr;
  return group;
}

// ---- lookups -----------------------------------------------------------------------

std::vector<TTreeNode*> TProjectTree::IPNodeParents() const {
  std::vector<TTreeNode*> parents;
  TTreeNode* root = Root();
  if (!root) return parents;
  if (FViewType == TProjectViewType::pvtIP) {
    // In the IP view units hang under the root; in the building view they hang under each
    // building, the unassigned node included.
    parents.push_back(root);
  } else {
    for (int i = 0; i < root->Count(); ++i) parents.push_back(root->Child(i));
  }
  return parents;
}

TTreeNode* TProjectTree::FindIPNode(const std::string& id) const {
  for (TTreeNode* p : IPNodeParents())
    for (int i = 0; i < p->Count(); ++i) {
      TTreeNode* c = p->Child(i);
      // Only direct children of the parents are searched, since units sit nowhere deeper.
      const TIPNode* ip = c->Item->Ref<TIPNode>();
      if (c->IsIPNode() && ip && ip->ID == id) return c;
    }
  return nullptr;
}

TTreeNode* TProjectTree::FindBuildingNode(const std::string& id) const {
  TTreeNode* root = Root();
  // Buildings have nodes only in the building view.
  if (!root || FViewType != TProjectViewType::pvtBuilding) return nullptr;
  for (int i = 0; i < root->Count(); ++i) {
    TTreeNode* c = root->Child(i);
    const TBuilding* b = c->Item->Ref<TBuilding>();
    if (c->Kind() == titBuilding && b && b->ID == id) return c;
  }
  return nullptr;
}

TTreeNode* TProjectTree::EnsureUnknownBuildingNode() {
  // Created on first need and appended last; its ref is empty, so no building backs it.
  if (!FUnknownBuildingNode)
    FUnknownBuildingNode = NewNode(Root(), -1, LangStr("DM_LABEL_UnAssigned"), titBuilding, std::monostate{});
  return FUnknownBuildingNode;
}

TTreeNode* TProjectTree::FindBuildingParent(const TIPNode& node) {
  // An empty or unknown building ID sends the unit to the unassigned node.
  if (!node.Building.empty())
    if (TTreeNode* b = FindBuildingNode(node.Building)) return b;
  return EnsureUnknownBuildingNode();
}

int TProjectTree::IPNodeInsertRow(const TTreeNode* parent, const TIPNode& node) const {
  for (int i = 0; i < parent->Count(); ++i) {
    const TTreeNode* c = parent->Child(i);
    // The unit goes before the first unit with a larger ID, so a unit whose ID is already present
    // goes after those.
    if (c->IsIPNode() && NodeIDOf(c) > node.NodeID) return i;
  }
  return parent->Count();
}

// ---- IP nodes -------------------------------------------------------------------

TTreeNode* TProjectTree::AddGroup(TTreeNode* ipTreeNode, TTreeItemType groupKind, TDeviceNodes* list) {
  TTreeNode* g = NewNode(ipTreeNode, -1, LangStr(GroupLabelKey(groupKind)), groupKind, list);
  // A null list gives an empty group; stations follow the list's own order.
  if (list)
    for (auto& s : *list) NewNode(g, -1, StationLabel(*s), StationKind(groupKind), s.get());
  return g;
}

void TProjectTree::AddGroups(TTreeNode* t, TIPNode& node) {
  switch (t->Kind()) {
    case titIPNode_CS: AddGroup(t, titCSGroup, node.CSNodes()); break;
    case titIPNode_DS: AddGroup(t, titDSGroup, node.DSNodes()); break;
    case titIPNode_IM: AddGroup(t, titIMGroup, node.IMNodes()); break;
    case titIPNode_DSIM:
      AddGroup(t, titDSGroup, node.DSNodes());
      AddGroup(t, titIMGroup, node.IMNodes());
      break;
    default: break;
  }
}

TTreeNode* TProjectTree::AddIPNode(TIPNode& node) {
  // Nothing is added before a project is loaded.
  if (!Root()) return nullptr;
  TTreeNode* parent = FViewType == TProjectViewType::pvtIP ? Root() : FindBuildingParent(node);
  TTreeNode* t = NewNode(parent, IPNodeInsertRow(parent, node), IPNodeLabel(node),
                         GetIPNodeTreeItemType(node.IPNodeType), &node);
  AddGroups(t, node);
  return t;
}

void TProjectTree::ResortIPNode(TTreeNode* node) {
  TTreeNode* p = node ? node->FParent : nullptr;
  if (!p) return;
  const int id = NodeIDOf(node);
  for (;;) {
    TTreeNode* prev = p->Child(node->Index() - 1);
    // Moves the node up while the previous sibling is a unit with a larger ID.
    if (!prev || !prev->IsIPNode() || NodeIDOf(prev) <= id) break;
    SwapNode(prev, node);
  }
  // Then down: e.g. IDs 1, 5, 7, with 5 renumbered to 8, give 1, 7, 8.
  for (;;) {
    TTreeNode* next = p->Child(node->Index() + 1);
    // Past equal IDs too: a renumbered node goes after the ones it now equals.
    if (!next || !next->IsIPNode() || NodeIDOf(next) > id) break;
    SwapNode(node, next);
  }
}

void TProjectTree::UpdateIPNode(TIPNode& node) {
  TTreeNode* t = FindIPNode(node.ID);
  if (!t) {
    AddIPNode(node);
    return;
  }
  if (t->Kind() != GetIPNodeTreeItemType(node.IPNodeType)) {
    // Another type holds other station lists: rebuild the node.
    bool wasSelected = FSelected == t;
    RemoveNode(t);
    TTreeNode* added = AddIPNode(node);
    if (wasSelected && added) Select(added);
    return;
  }
  if (FViewType == TProjectViewType::pvtBuilding) {
    TTreeNode* parent = FindBuildingParent(node);
    // A unit whose building changed goes to the end of its new parent first; the resort below then
    // places it by ID.
    if (parent != t->FParent) MoveNode(t, parent, parent->Count());
    SetText(t, IPNodeLabel(node));
    ResortIPNode(t);
  } else {
    // In the IP view the label carries the node ID, so an unchanged label means no reordering is
    // needed.
    std::string label = IPNodeLabel(node);
    if (label != t->Text) {
      SetText(t, label);
      ResortIPNode(t);
    }
  }
}

void TProjectTree::DeleteIPNodeByID(const std::string& id) {
  for (TTreeNode* p : IPNodeParents())
    for (int i = 0; i < p->Count(); ++i) {
      TTreeNode* c = p->Child(i);
      const TIPNode* ip = c->Item->Ref<TIPNode>();
      // break ends only this parent's scan; the other parents are still searched.
      if (c->IsIPNode() && ip && ip->ID == id) {
        RemoveNode(c);
        break;
      }
    }
}

// ---- buildings ------------------------------------------------------------------

TTreeNode* TProjectTree::AddBuildingNode(TBuilding& building) {
  TTreeNode* root = Root();
  // Returns null outside the building view.
  if (!root || FViewType != TProjectViewType::pvtBuilding) return nullptr;
  int row = root->Count();
  for (int i = 0; i < root->Count(); ++i) {
    TTreeNode* c = root->Child(i);
    const std::string* no = BuildingNoOf(c);
    // A new building goes before the first one whose number is larger by bytes, and always before
    // the unassigned node: among 1, 10, 2, number 15 lands before 2.
    if (c->IsUnassigned() || (no && TextLess(building.BuildingNo, *no))) {
      row = i;
      break;
    }
  }
  return NewNode(root, row, BuildingLabel(building), titBuilding, &building);
}

void TProjectTree::ResortBuildingNode(TTreeNode* node) {
  TTreeNode* p = node ? node->FParent : nullptr;
  const std::string* own = node ? BuildingNoOf(node) : nullptr;
  if (!p || !own) return;
  for (;;) {
    TTreeNode* prev = p->Child(node->Index() - 1);
    const std::string* no = prev ? BuildingNoOf(prev) : nullptr;
    // BuildingNoOf is null for the unassigned node, so the moving stops there.
    if (!no || !TextLess(*own, *no)) break;
    SwapNode(prev, node);
  }
  for (;;) {
    TTreeNode* next = p->Child(node->Index() + 1);
    const std::string* no = next ? BuildingNoOf(next) : nullptr;  // never passes Unassigned
    if (!no || !TextLess(*no, *own)) break;
    SwapNode(node, next);
  }
}

void TProjectTree::UpdateBuildingNode(TBuilding& building) {
  TTreeNode* t = FindBuildingNode(building.ID);
  if (!t) return;
  std::string label = BuildingLabel(building);
  // An unchanged label leaves the order unchanged too.
  if (label == t->Text) return;
  SetText(t, label);
  ResortBuildingNode(t);
}

void TProjectTree::DeleteBuildingNodeByID(const std::string& id) {
  TTreeNode* t = FindBuildingNode(id);
  if (!t) return;
  // Made before the move, so the units have somewhere to go even when no unit was unassigned yet.
  TTreeNode* unknown = EnsureUnknownBuildingNode();
  while (t->Count() > 0) {
    TTreeNode* c = t->Child(0);
    MoveNode(c, unknown, unknown->Count());
    // Each moved unit is placed by node ID among the units already unassigned.
    ResortIPNode(c);
  }
  // The building is empty now, so only its own node goes; if it was selected, the selection falls
  // to the root.
  RemoveNode(t);
}

// ---- stations ------------------------------------------------------------------

TTreeNode* TProjectTree::AddDeviceNode(TTreeNode* group, TBaseDeviceNode& station) {
  if (!group) return nullptr;
  int row = group->Count();
  // Byte-wise, so address "10" goes before "9".
  for (int i = 0; i < group->Count(); ++i)
    if (TextLess(station.Addr, StationAddrOf(group->Child(i)))) {
      row = i;
      break;
    }
  return NewNode(group, row, StationLabel(station), StationKind(group->Kind()), &station);
}

void TProjectTree::DeleteDeviceNode(TTreeNode* group, const TBaseDeviceNode& station) {
  if (!group) return;
  // Matched by address, not by object, so the first child with the same address is removed.
  for (int i = 0; i < group->Count(); ++i)
    if (StationAddrOf(group->Child(i)) == station.Addr) {
      RemoveNode(group->Child(i));
      return;
    }
}

void TProjectTree::UpdateDeviceNode(TTreeNode* group, const TBaseDeviceNode& station) {
  if (!group) return;
  // Matched by object, so an address change keeps the node in place and only relabels it.
  for (int i = 0; i < group->Count(); ++i)
    if (group->Child(i)->Item->Ref<TBaseDeviceNode>() == &station) SetText(group->Child(i), StationLabel(station));
}

// ---- notifications ---------------------------------------------------------------

void TProjectTree::NotifyDone() {
  // This is the one change report each notification gives, after the tree has been updated.
  if (Hooks.ProjectChange) Hooks.ProjectChange();
}

void TProjectTree::OnAddIPNode(TIPNode& node) {
  TNotifyScope scope(*this);
  AddIPNode(node);
  NotifyDone();
}

void TProjectTree::OnUpdateIPNode(TIPNode& node) {
  TNotifyScope scope(*this);
  UpdateIPNode(node);
  NotifyDone();
}

void TProjectTree::OnDeleteIPNode(const std::string& id) {
  TNotifyScope scope(*this);
  DeleteIPNodeByID(id);
  // The project's RemoveVResIPMap then runs with the removed unit's ID.
  if (FProject) FProject->RemoveVResIPMap(id);
  NotifyDone();
}

void TProjectTree::OnAddBuilding(TBuilding& building) {
  TNotifyScope scope(*this);
  // In the IP view buildings have no nodes, but the change is still reported.
  if (FViewType == TProjectViewType::pvtBuilding) AddBuildingNode(building);
  NotifyDone();
}

void TProjectTree::OnUpdateBuilding(TBuilding& building) {
  TNotifyScope scope(*this);
  if (FViewType == TProjectViewType::pvtBuilding) UpdateBuildingNode(building);
  NotifyDone();
}

void TProjectTree::OnDeleteBuilding(const std::string& id) {
  TNotifyScope scope(*this);
  if (FViewType == TProjectViewType::pvtBuilding) DeleteBuildingNodeByID(id);
  NotifyDone();
}

void TProjectTree::OnAddStation(uint8_t type, TBaseDeviceNode& node) {
  TNotifyScope scope(*this);
  // StationGroup goes by the current selection; when it leads to no fitting group, nothing is
  // added but the change is still reported.
  AddDeviceNode(StationGroup(type), node);
  NotifyDone();
}

void TProjectTree::OnDeleteStation(uint8_t type, const TBaseDeviceNode& node) {
  TNotifyScope scope(*this);
  TTreeNode* group = StationGroup(type);
  DeleteDeviceNode(group, node);
  if (group && (type == dntCS || type == dntDS)) {
    // The station's video source on its unit goes with it, and so do the
    // other units' mappings to that source.
    TIPNode* owner = group->Parent() && group->Parent()->Item ? group->Parent()->Item->Ref<TIPNode>() : nullptr;
    int32_t resID = 0;
    const std::string& a = node.Addr;
    // The address must be a whole decimal number: "03" gives resource 3, while "3A" is not used.
    auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), resID);
    if (owner && ec == std::errc() && end == a.data() + a.size()) {
      // Only a unit with a video resource of that number is touched, and the resource's ID is
      // copied before it is disabled.
      if (TVideoResource* r = owner->VideoResources.FindByResID(resID)) {
        std::string vresID = r->ID;
        owner->VideoResources.DisableByResID(resID);
        if (FProject) FProject->RemoveVResMap(owner->ID, vresID);
      }
    }
  }
  NotifyDone();
}

void TProjectTree::OnUpdateStation(uint8_t type, TBaseDeviceNode& node) {
  TNotifyScope scope(*this);
  UpdateDeviceNode(StationGroup(type), node);
  NotifyDone();
}

void TProjectTree::OnDeviceNodeNotify(uint8_t type, TDeviceNodeNotifyEventType event, TBaseDeviceNode& node) {
  // Events other than the three handled kinds do nothing.
  switch (event) {
    case dnnetAdd: OnAddStation(type, node); break;
    case dnnetUpdate: OnUpdateStation(type, node); break;
    case dnnetDelete: OnDeleteStation(type, node); break;
  }
}
