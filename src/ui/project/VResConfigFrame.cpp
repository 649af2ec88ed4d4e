/*
 * Shows a unit's video resources in a data-set grid over a TVResConfig, and paints two buttons
 * into each of the two mapping-name cells. A click on one of these buttons first makes its row
 * current, then runs MapButtonClick as a user command, which either opens the selection window or
 * clears the mapping. Resource change notifications from the config are passed on through
 * FOnResChange. The config must outlive the grid, and the destructor makes sure of that.
 */
#include "ui/project/VResConfigFrame.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "i18n/Messages.h"
#include "ui/project/SelectVResForm.h"
#include "ui/widgets/DataSetGrid.h"
#include "ui/widgets/QtText.h"

namespace {



// The two mapping buttons at the right of a read-only text cell.
class TMapButtonsDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Called with the clicked row and kSelectButton or kClearButton; when unset, clicks are still
  // consumed but do nothing.
  std::function<void(int row, int button)> OnButton;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem text(option);
    // The text is clipped to end one pixel left of the select button, so it never runs under
    // either button.
    text.rect.setRight(TVResConfigFrame::MapButtonRect(option.rect, TVResConfigFrame::kSelectButton).left() - 1);
    QStyledItemDelegate::paint(painter, text, index);
    const QWidget* w = option.widget;
    // Uses the view's own style when there is one, so the buttons match the grid.
    QStyle* style = w ? w->style() : QApplication::style();
    for (int b : {TVResConfigFrame::kSelectButton, TVResConfigFrame::kClearButton}) {
      QStyleOptionButton o;
      o.rect = TVResConfigFrame::MapButtonRect(option.rect, b);
      o.text = b == TVResConfigFrame::kSelectButton ? QStringLiteral("...") : QStringLiteral("X");
      o.state = QStyle::State_Enabled | QStyle::State_Raised;
      style->drawControl(QStyle::CE_PushButton, &o, painter, w);
    }
  }

  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    if (event->type() == QEvent::MouseButtonRelease) {
      auto* m = static_cast<QMouseEvent*>(event);
      for (int b : {TVResConfigFrame::kSelectButton, TVResConfigFrame::kClearButton})
        if (m->button() == Qt::LeftButton && TVResConfigFrame::MapButtonRect(option.rect, b).contains(m->position().toPoint())) {
          if (OnButton) OnButton(index.row(), b);
          return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  }
};

}  // namespace

// Example: a cell spanning x 0..159 gives w = min(22, 160/3 = 53) = 22. The clear button then
// covers 138..159 and the select button 116..137. A 30-pixel cell shrinks w to 10, so the two
// buttons never take more than two thirds of the cell. Each button is inset one pixel from the top
// and bottom.
QRect TVResConfigFrame::MapButtonRect(const QRect& cell, int button) {
  const int w = std::min(22, cell.width() / 3);
  // Select, then clear, at the right edge.
  const int right = button == kClearButton ? cell.right() : cell.right() - w;
  return QRect(right - w + 1, cell.top() + 1, w, cell.height() - 2);
}

TVResConfigFrame::TVResConfigFrame(QWidget* parent)
    : TContentPage(parent), FConfig(std::make_unique<TVResConfig>()), FGrid(new TDataSetGrid(this)) {
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(FGrid, 1);

  std::vector<TGridColumn> cols;
  cols.push_back(GridCol("Enabled", "DM_LABEL_Enabled", TColumnKind::ckCheck, 60));
  cols.push_back(GridCol("ResID", "DM_LABEL_ResID", TColumnKind::ckReadOnly, 60));
  cols.push_back(GridCol("Name", "DM_LABEL_Name", TColumnKind::ckText, 160));
  cols.push_back(GridCol("MapNodeName", "DM_LABEL_MapNodeName", TColumnKind::ckReadOnly, 160));
  cols.push_back(GridCol("MapVResName", "DM_LABEL_MapVResName", TColumnKind::ckReadOnly, 160));
  cols.push_back(GridCol("ResProp", "DM_LABEL_ResProp", TColumnKind::ckChoice, 100, {{int32_t(rpNone), "", nullptr},
                         {int32_t(rpPrivate), "", "DM_LABEL_ResProp_Private"},
                         {int32_t(rpPublic), "", "DM_LABEL_ResProp_Public"},
                         {int32_t(rpMap), "", "DM_LABEL_ResProp_Map"}}));
  for (const char* hidden : {"MapNodeID", "MapVResID", "ResType"})
    cols.push_back(HiddenCol(hidden));
  FGrid->SetDataSet(&FConfig->DataSet(), std::move(cols));
  FConfig->HookDataSet();
  // The host's FOnResChange is read when each event fires, so it may be set after construction.
  FConfig->FOnResChange = [this](TVideoResource& r, TVResNotifyEventType e) {
    if (FOnResChange) FOnResChange(r, e);
  };
  auto* buttons = new TMapButtonsDelegate(FGrid);
  buttons->OnButton = [this](int row, int button) {
    // A click on a row first makes it current; a refused move ends here.
    if (row != FGrid->CurrentRow() && !FGrid->MoveTo(row)) return;
    RunUserCommand([&] { MapButtonClick(button); });
  };
  // One delegate instance serves both columns; the click is told apart only by the row and the
  // button, not by the column.
  FGrid->setItemDelegateForColumn(FGrid->ColumnOf("MapNodeName"), buttons);
  FGrid->setItemDelegateForColumn(FGrid->ColumnOf("MapVResName"), buttons);
  ApplyLanguage();
}

TVResConfigFrame::~TVResConfigFrame() {
  // Without this, the grid, as a Qt child, would be deleted by the QWidget base only after FConfig
  // had already been destroyed.
  delete FGrid;  // it unhooks the data set, which must still be there
  FGrid = nullptr;
}

void TVResConfigFrame::SetIPNode(TIPNode* node) {
  FConfig->FIPNode = node;
  // A null node clears the resource list pointer as well, so the config never keeps a list from a
  // previous unit.
  FConfig->FVideoResources = node ? &node->VideoResources : nullptr;
}

void TVResConfigFrame::SetProject(TProject* project) { FConfig->SetProject(project); }

void TVResConfigFrame::QueryLeave() { FGrid->PostPending(); }

void TVResConfigFrame::PostPendingEdit() { FGrid->PostPendingEdit(); }

void TVResConfigFrame::ReloadData() {
  // The rows are read anew inside the grid's reload, and the ResID column is used to return to the
  // same record afterwards.
  FGrid->ReloadKeepingPlace([this] { FConfig->ReloadRows(); }, "ResID");
}

void TVResConfigFrame::ApplyLanguage() { FGrid->ApplyLanguage(); }

void TVResConfigFrame::MapButtonClick(int button) {
  // Any value other than 1 clears, matching kSelectButton = 1.
  if (button == 1) SelectVRes();
  else FConfig->ClearMap();
}

void TVResConfigFrame::SelectVRes() {
  // Without a project there is nothing to choose from, so the click is ignored without a message.
  if (!FConfig->Project()) return;
  TSelectVResForm form(this);
  form.SetProject(FConfig->Project());
  // Cancel leaves the current mapping unchanged.
  if (form.exec() != QDialog::Accepted) return;
  FConfig->SetMap(form.GetSelID());
}
