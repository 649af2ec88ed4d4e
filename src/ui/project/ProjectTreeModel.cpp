/*
 * Presents TProjectTree to Qt views as a single-column item model. Each index carries its
 * TTreeNode pointer. The tree's top node stands for the invalid root index, so its children are
 * the top-level rows. The model registers itself as the tree's observer and turns the tree's begin
 * and end insert, remove and move reports into Qt's paired calls. Expand and selection reports are
 * handed to the OnExpand and OnSelectionMoved callbacks.
 */
#include "ui/project/ProjectTreeModel.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

#include "ui/widgets/QtText.h"
#include "ui/widgets/StandardIcons.h"

namespace {

// Kinds that are not listed get an empty icon.
QIcon KindIcon(TTreeItemType kind) {
  switch (kind) {
    case titProject: return StandardIcon(QStyle::SP_DirHomeIcon);
    case titBuilding: return StandardIcon(QStyle::SP_DirIcon);
    case titIPNode_None: return StandardIcon(QStyle::SP_MessageBoxQuestion);
    case titIPNode_GL: return StandardIcon(QStyle::SP_ComputerIcon);
    case titIPNode_CS:
    case titIPNode_DS:
    case titIPNode_IM:
    case titIPNode_DSIM: return StandardIcon(QStyle::SP_DriveNetIcon);
    case titCSGroup:
    case titDSGroup:
    case titIMGroup: return StandardIcon(QStyle::SP_FileDialogListView);
    case titCS:
    case titDS: return StandardIcon(QStyle::SP_MediaVolume);
    case titIM: return StandardIcon(QStyle::SP_DesktopIcon);
    default: return {};
  }
}

}  // namespace

TProjectTreeModel::TProjectTreeModel(TProjectTree& tree, QObject* parent) : QAbstractItemModel(parent), FTree(tree) {
  FTree.SetObserver(this);
}

TProjectTreeModel::~TProjectTreeModel() { FTree.SetObserver(nullptr); }

TTreeNode* TProjectTreeModel::NodeOf(const QModelIndex& index) const {
  // An invalid index means the top node, which is what lets index and rowCount treat the root like
  // any other parent.
  return index.isValid() ? static_cast<TTreeNode*>(index.internalPointer()) : FTree.Top();
}

QModelIndex TProjectTreeModel::IndexOf(const TTreeNode* node) const {
  // The top node, a parentless node and null all map to the invalid root index. Other nodes use
  // their position under their parent as the row.
  if (!node || node == FTree.Top() || !node->Parent()) return {};
  return createIndex(node->Index(), 0, const_cast<TTreeNode*>(node));
}

QModelIndex TProjectTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0) return {};
  TTreeNode* p = NodeOf(parent);
  // A row with no child, or a parent that resolves to null, gives an invalid index.
  TTreeNode* c = p ? p->Child(row) : nullptr;
  return c ? createIndex(row, 0, c) : QModelIndex();
}

QModelIndex TProjectTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  // For a child of the top node this is invalid, which Qt reads as the root.
  return IndexOf(NodeOf(child)->Parent());
}

int TProjectTreeModel::rowCount(const QModelIndex& parent) const {
  // By Qt convention only column 0 has children.
  if (parent.column() > 0) return 0;
  TTreeNode* p = NodeOf(parent);
  return p ? p->Count() : 0;
}

QVariant TProjectTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const TTreeNode* n = NodeOf(index);
  switch (role) {
    case Qt::DisplayRole: return Q(n->Text);
    case Qt::DecorationRole: return KindIcon(n->Kind());
    default: return {};
  }
}

Qt::ItemFlags TProjectTreeModel::flags(const QModelIndex& index) const {
  // Items can be selected but not edited or dragged.
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// Each begin call covers exactly one row, between the row and itself.
void TProjectTreeModel::BeginInsert(TTreeNode* parent, int row) { beginInsertRows(IndexOf(parent), row, row); }

void TProjectTreeModel::BeginRemove(TTreeNode* parent, int row) { beginRemoveRows(IndexOf(parent), row, row); }

void TProjectTreeModel::BeginMove(TTreeNode* srcParent, int srcRow, TTreeNode* dstParent, int dstRow) {
  beginMoveRows(IndexOf(srcParent), srcRow, srcRow, IndexOf(dstParent), dstRow);
}

void TProjectTreeModel::NodeChanged(TTreeNode* node) {
  QModelIndex i = IndexOf(node);
  // Only the text is announced as changed; icons stay as they were first given.
  emit dataChanged(i, i, {Qt::DisplayRole});
}

void TProjectTreeModel::Expand(TTreeNode* node) {
  if (OnExpand) OnExpand(IndexOf(node));
}

void TProjectTreeModel::SelectionMoved(TTreeNode* node) {
  if (OnSelectionMoved) OnSelectionMoved(IndexOf(node));
}
