/*
 * Lists the findings of ValidateProject in a read-only four-column table. Check Project runs the
 * validation again, and a double-click passes the finding to OnLocate. OpenProjectCheck builds a
 * modal window that deletes itself on close, and wires OnLocate to LocateFinding on the project
 * view found above the calling widget.
 */
#include "ui/project/ProjectCheckForm.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "i18n/Lang.h"
#include "shell/ProjectTree.h"
#include "ui/project/ContentFrame.h"
#include "ui/project/ProjectViewFrame.h"
#include "ui/widgets/ButtonRow.h"
#include "ui/widgets/QtText.h"

namespace {

// Background of the severity cell. Error and Warning each have a colour, and any other severity
// shares a third.
QColor SeverityColour(TFindingSeverity s) {
  switch (s) {
    case TFindingSeverity::Error: return QColor(0xf8, 0xd7, 0xda);
    case TFindingSeverity::Warning: return QColor(0xff, 0xf3, 0xcd);
    default: return QColor(0xe2, 0xe3, 0xe5);
  }
}

}  // namespace

TProjectCheckForm::TProjectCheckForm(QWidget* parent)
    : QDialog(parent), FGrid(new QTableWidget(this)), FSummary(new QLabel(this)) {
  setObjectName("ProjectCheckForm");
  FGrid->setColumnCount(4);
  FGrid->verticalHeader()->hide();
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->horizontalHeader()->setStretchLastSection(true);
  connect(FGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { Locate(row); });
  FButtons = new TButtonRow(this, {"DM_VAL_CheckProject", "DM_Btn_Close"}, "DM_Btn_Close");
  connect(FButtons->Button("DM_VAL_CheckProject"), &QPushButton::clicked, this, [this] { Refresh(); });
  connect(FButtons->Button("DM_Btn_Close"), &QPushButton::clicked, this, [this] { close(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FSummary);
  layout->addWidget(FGrid);
  layout->addLayout(FButtons);
  resize(900, 420);
  ApplyLanguage();
}

QPushButton* TProjectCheckForm::Button(const char* captionKey) const { return FButtons->Button(captionKey); }

void TProjectCheckForm::ApplyLanguage() {
  setWindowTitle(L("DM_VAL_Caption"));
  FGrid->setHorizontalHeaderLabels(
      {L("DM_VAL_ColSeverity"), L("DM_VAL_ColCode"), L("DM_VAL_ColNode"), L("DM_VAL_ColMessage")});
  FButtons->ApplyLanguage();
}

void TProjectCheckForm::SetProject(const TProject* project) {
  FProject = project;
  Refresh();
}

void TProjectCheckForm::Refresh() {
  // Without a project the list is empty, and the table is cleared to zero rows.
  FFindings = FProject ? ValidateProject(*FProject) : std::vector<TFinding>();
  FGrid->setRowCount(static_cast<int>(FFindings.size()));
  for (int i = 0; i < static_cast<int>(FFindings.size()); ++i) {
    const TFinding& f = FFindings[static_cast<size_t>(i)];
    const QString cells[] = {Q(SeverityText(f.Severity)), Q(f.Code), Q(FindingNodeText(f)), Q(f.Message)};
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      // Only the severity cell is coloured.
      if (c == colSeverity) item->setBackground(SeverityColour(f.Severity));
      FGrid->setItem(i, c, item);
    }
  }
  // The summary label appears only when there are no findings.
  FSummary->setText(FFindings.empty() ? L("DM_VAL_NoFindings") : QString());
  FSummary->setVisible(FFindings.empty());
  FGrid->resizeColumnsToContents();
}

void TProjectCheckForm::Locate(int row) {
  // Rows outside the findings list are ignored, and so is a double-click when OnLocate is not set.
  if (row < 0 || row >= static_cast<int>(FFindings.size()) || !OnLocate) return;
  OnLocate(FFindings[static_cast<size_t>(row)]);
}

// Findings without a UnitID are ignored. A unit finding selects the tree root and Page_IPNode,
// while node and video findings select the unit's tree node and their own page. Any other target
// returns without moving.
void LocateFinding(TProjectViewFrame& view, const TFinding& f) {
  if (f.UnitID.empty()) return;
  TProjectTree& tree = view.Tree();
  std::string page;
  TTreeNode* node = nullptr;
  switch (f.Target) {
    case TFindingTarget::Unit:
      node = tree.Root();  // units are edited in the project's IP node grid
      page = "Page_IPNode";
      break;
    case TFindingTarget::CSNode: page = "Page_CSConfig"; break;
    case TFindingTarget::DSNode: page = "Page_DSConfig"; break;
    case TFindingTarget::IMNode: page = "Page_IMConfig"; break;
    case TFindingTarget::Video: page = "Page_VRes"; break;
    default: return;
  }
  if (!node) node = tree.FindIPNode(f.UnitID);
  if (!node) return;
  view.SelectNode(node);  // the tree view follows
  // The page switches only when the content frame is a TPagedContentFrame.
  if (auto* paged = qobject_cast<TPagedContentFrame*>(view.ContentFrame())) paged->SetActivePage(page);
}

// Climbs the parent chain to the first TBaseContentFrame, and returns null if there is none.
static TProjectViewFrame* ProjectViewOf(QWidget* w) {
  for (; w; w = w->parentWidget())
    if (auto* frame = qobject_cast<TBaseContentFrame*>(w)) return frame->FProjectFrame;
  return nullptr;
}

void OpenProjectCheck(QWidget* from, const TProject* project) {
  if (!project) return;
  auto* form = new TProjectCheckForm(from ? from->window() : nullptr);
  form->setAttribute(Qt::WA_DeleteOnClose);
  // If the view is destroyed while the list is open, the QPointer becomes null and double-clicks
  // do nothing.
  QPointer<TProjectViewFrame> view = ProjectViewOf(from);
  form->OnLocate = [view](const TFinding& f) {
    if (view) LocateFinding(*view, f);
  };
  form->SetProject(project);
  form->setModal(true);  // the project stays open while the list points into it
  form->show();
}
