/*
 * Shows the project tree beside the content frame of the selected node. FTree owns the selection,
 * and the Qt view follows it through the model's callbacks; FSyncingView keeps those view updates
 * from being fed back into FTree. Before a selection change goes through, the current frame must
 * commit its pending edits, and a refusal vetoes the change by throwing. ShowContent then deletes
 * the old frame and builds one for the new node, deferring to the event loop when the change came
 * from inside a frame's report. CloseView remembers the selected object so ReloadView can select
 * it again.
 */
#include "ui/project/ProjectViewFrame.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <utility>

#include "i18n/Messages.h"
#include "ui/project/ContentFrameFactory.h"
#include "ui/project/ContentFrame.h"
#include "ui/project/ProjectTreeModel.h"
#include "ui/widgets/DataSetGrid.h"

TProjectViewFrame::TProjectViewFrame(QWidget* parent)
    : QWidget(parent),
      FModel(new TProjectTreeModel(FTree, this)),
      FSplitter(new QSplitter(Qt::Horizontal, this)),
      FTreeView(new QTreeView(FSplitter)),
      FContentArea(new QScrollArea(FSplitter)) {
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(FSplitter);

  FTreeView->setModel(FModel);
  FTreeView->setHeaderHidden(true);
  FTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
  FTreeView->setContextMenuPolicy(Qt::NoContextMenu);
  FTreeView->setUniformRowHeights(true);
  // The selection stays plainly visible while the pages have the focus.
  QPalette pal = FTreeView->palette();
  // The inactive highlight colours are copied from the active ones.
  pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
  FTreeView->setPalette(pal);
  FContentArea->setWidgetResizable(true);
  FContentArea->setFrameShape(QFrame::NoFrame);
  FSplitter->setStretchFactor(0, 0);
  FSplitter->setStretchFactor(1, 1);
  FSplitter->setSizes({260, 760});
  FSplitter->setChildrenCollapsible(false);

  FTree.Hooks.ProjectChange = [this] { ProjectChange(); };
  FTree.Hooks.SelectionChanging = [this](TTreeNode*) {
    // A grid that refused its pending row (its box was shown) keeps the
    // selection, so the user can correct the row instead of losing it.
    if (!CommitPendingEdits()) throw EAbort("pending row refused");
  };
  FTree.Hooks.SelectionChanged = [this](TTreeNode*) {
    // A frame whose report moved the selection is still on the call stack:
    // replace it once control is back in the event loop.
    if (FTree.InNotification()) {
      // Several reports within one notification queue a single rebuild, which shows whatever is
      // selected when it runs.
      if (!FContentQueued) {
        FContentQueued = true;
        QTimer::singleShot(0, this, [this] {
          FContentQueued = false;
          ShowContent(FTree.Selected());
        });
      }
      return;
    }
    ShowContent(FTree.Selected());
  };
  FModel->OnExpand = [this](const QModelIndex& i) { FTreeView->expand(i); };
  FModel->OnSelectionMoved = [this](const QModelIndex& i) {
    // Moves the view's current item without feeding the change back into FTree.
    FSyncingView = true;
    FTreeView->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    FSyncingView = false;
    if (i.isValid()) FTreeView->scrollTo(i);
  };
  connect(FTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) {
            // View changes made by the code itself, and those made while the tree is clearing, are
            // ignored.
            if (FSyncingView || FTree.InClear()) return;
            if (!RunUserCommand([&] { FTree.Select(current.isValid() ? FModel->NodeOf(current) : nullptr); }))
              // The selection stayed: put the view back on it once the click is done.
              QTimer::singleShot(0, this, [this] {
                // The index is looked up again when the timer fires, since the tree may have
                // changed by then.
                if (FTree.Selected()) FModel->OnSelectionMoved(FModel->IndexOf(FTree.Selected()));
              });
          });
}

TProjectViewFrame::~TProjectViewFrame() { CloseView(); }

void TProjectViewFrame::LoadProjectTree(const TTreeRef& keep) {
  // Without a project, the tree is left as it is.
  if (FProject) FTree.LoadProjectTree(*FProject, FViewType, keep);
}

void TProjectViewFrame::LoadProject(const std::string& fileName) {
  TBaseProjectFrame::LoadProject(fileName);
  LoadProjectTree();
}

void TProjectViewFrame::NewProject(const std::string& fileName, std::unique_ptr<TProject> project) {
  try {
    TBaseProjectFrame::NewProject(fileName, std::move(project));
  } catch (...) {
    // The tree is still rebuilt when the base class fails, so it shows the project that stayed
    // open; the exception is then passed on.
    LoadProjectTree();  // the project stays open, unsaved
    throw;
  }
  LoadProjectTree();
}

void TProjectViewFrame::DestroyContent() {
  if (!FContentFrame) return;
  TBaseContentFrame* frame = FContentFrame.data();
  // The pointer is cleared before the delete, so calls made while the frame is being torn down see
  // no frame. takeWidget stops the scroll area from deleting the frame itself.
  FContentFrame.clear();
  FContentArea->takeWidget();
  delete frame;  // records its page and commits its property page
}

void TProjectViewFrame::CloseView() {
  // A view switch reloads the tree next: the same node is selected again.
  FKeepRef = FTree.Selected() && FTree.Selected()->Item ? FTree.Selected()->Item->FRefObj : TTreeRef{};
  DestroyContent();
  FTree.Clear();
}

void TProjectViewFrame::ReloadView() {
  // The remembered reference is used once: it is cleared here so a later reload does not reselect
  // it.
  TTreeRef keep = std::exchange(FKeepRef, TTreeRef{});
  LoadProjectTree(keep);
}

void TProjectViewFrame::ApplyLanguage() {
  FTree.ApplyLanguage();
  if (FContentFrame) FContentFrame->ApplyLanguage();
}

bool TProjectViewFrame::CommitPendingEdits() {
  return !FContentFrame || FContentFrame->CommitPendingEdits();
}

void TProjectViewFrame::GridEdited(TDataSetGrid&) {
  // Marks the project changed only on the first grid edit, while it is not yet modified.
  if (!GetModifyed()) ProjectChange();
}

void TProjectViewFrame::SelectNode(TTreeNode* node) {
  FSyncingView = true;
  FTreeView->selectionModel()->setCurrentIndex(FModel->IndexOf(node), QItemSelectionModel::ClearAndSelect);
  FSyncingView = false;
  // The view moves first, then FTree, whose hooks may veto the selection or rebuild the content.
  FTree.Select(node);
}

void TProjectViewFrame::ShowContent(TTreeNode* node) {
  DestroyContent();
  if (!node || !FProject) return;
  // Only IP node and unit pages show the busy cursor while they build.
  const bool device = node->IsIPNode() || node->Kind() == titCS || node->Kind() == titDS || node->Kind() == titIM;
  if (device) QApplication::setOverrideCursor(Qt::BusyCursor);
  // Restores the cursor on every exit, including the early return when no frame is created and any
  // exception.
  struct TRestore {
    bool On;
    ~TRestore() {
      if (On) QApplication::restoreOverrideCursor();
    }
  } restore{device};
  TBaseContentFrame* frame = CreateContentFrame(*node);
  if (!frame) return;
  frame->FProjectFrame = this;
  FContentFrame = frame;
  FContentArea->setWidget(frame);
  // The page is restored before SetProject, so the project frame fills the page in view at once
  // and defers the others.
  frame->RestorePage();
  frame->SetProject(FProject.get());
  frame->show();
}
