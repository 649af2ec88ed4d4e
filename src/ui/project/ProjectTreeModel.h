/*
 * Qt item model over TProjectTree. It registers itself as the tree's observer for its lifetime, so
 * every structural change in the tree reaches attached views through Qt's begin and end calls.
 */
#pragma once
// The project tree as a Qt item model: a read-only view of TProjectTree that
// follows its insert, remove and move events.
#include <QAbstractItemModel>
#include <functional>

#include "shell/ProjectTree.h"

class TProjectTreeModel : public QAbstractItemModel, public ITreeObserver {
  Q_OBJECT
public:
  explicit TProjectTreeModel(TProjectTree& tree, QObject* parent = nullptr);
  ~TProjectTreeModel() override;

  QModelIndex IndexOf(const TTreeNode* node) const;
  TTreeNode* NodeOf(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& = {}) const override { return 1; }
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // ITreeObserver
  void BeginInsert(TTreeNode* parent, int row) override;
  void EndInsert() override { endInsertRows(); }
  void BeginRemove(TTreeNode* parent, int row) override;
  void EndRemove() override { endRemoveRows(); }
  void BeginMove(TTreeNode* srcParent, int srcRow, TTreeNode* dstParent, int dstRow) override;
  void EndMove() override { endMoveRows(); }
  void NodeChanged(TTreeNode* node) override;
  void Expand(TTreeNode* node) override;
  void SelectionMoved(TTreeNode* node) override;

  // Called with the index a tree report names. The invalid index stands for the top node. Either
  // may be unset.
  std::function<void(const QModelIndex&)> OnExpand;
  std::function<void(const QModelIndex&)> OnSelectionMoved;

private:
  // A reference, so the tree must outlive the model; the destructor still unregisters from it.
  TProjectTree& FTree;
};
