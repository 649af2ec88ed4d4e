#pragma once
// The project view frame: the project tree on the left, a splitter, and the
// content frame of the selected node on the right. It owns the open project
// (through TBaseProjectFrame) and the tree logic, and passes the content
// frames' change reports to the tree.
#include <QPointer>
#include <QWidget>
#include <memory>

#include "shell/ProjectFrame.h"
#include "shell/ProjectTree.h"
#include "ui/project/ContentFrame.h"
#include "ui/widgets/DataSetGrid.h"

class QScrollArea;
class QSplitter;
class QTreeView;

class TProjectTreeModel;

class TProjectViewFrame : public QWidget, public TBaseProjectFrame, public IGridEditListener {
  Q_OBJECT
public:
  explicit TProjectViewFrame(QWidget* parent = nullptr);
  ~TProjectViewFrame() override;

  void LoadProject(const std::string& fileName) override;
  void NewProject(const std::string& fileName, std::unique_ptr<TProject> project) override;
  void CloseView() override;
  void ReloadView() override;
  void ApplyLanguage() override;
  bool CommitPendingEdits() override;
  // The first typed cell marks the project modified (Save is offered at once).
  void GridEdited(TDataSetGrid& grid) override;

  TProjectTree& Tree() { return FTree; }
  TBaseContentFrame* ContentFrame() const { return FContentFrame.data(); }
  QTreeView* TreeView() const { return FTreeView; }
  TProjectTreeModel* TreeModel() const { return FModel; }
  // Selects a node as a click would (tests, and the frames' own navigation).
  void SelectNode(TTreeNode* node);

private:
  void LoadProjectTree(const TTreeRef& keep = {});
  void ShowContent(TTreeNode* node);
  void DestroyContent();

  TProjectTree FTree;
  TProjectTreeModel* FModel;
  QSplitter* FSplitter;
  QTreeView* FTreeView;
  QScrollArea* FContentArea;
  QPointer<TBaseContentFrame> FContentFrame;
  bool FSyncingView = false;
  bool FContentQueued = false;
  TTreeRef FKeepRef;  // the selection across a view switch
};
