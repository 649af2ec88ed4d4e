/*
 * Builds a two-column tree from a page's row list. Group rows become bold spanning category items.
 * Each item row gets a caption and, in column 1, an editor widget from CreateRowEditor, which is
 * handed back through ReleaseRowEditor. Three parallel vectors hold the page row, the tree item
 * and the editor of each row at the same index, and the index getters and EditorOf rely on that.
 * Editors are released before the tree, and the editors with it, is cleared.
 */
#include "ui/device/PropertyGrid.h"

#include <QComboBox>
#include <QHeaderView>

#include "library/DeviceDefine.h"
#include "library/DevicePage.h"
#include "ui/device/RowEditors.h"
#include "ui/widgets/QtText.h"

TPropertyGrid::TPropertyGrid(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(2);
  setHeaderHidden(true);
  // Captions sit in column 0 at the fixed width set by SetCaptionWidth; the value column takes the
  // rest.
  header()->setSectionResizeMode(0, QHeaderView::Fixed);
  header()->setStretchLastSection(true);
  setRootIsDecorated(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);  // the editors take the focus, row by row
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setSortingEnabled(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAlternatingRowColors(false);
  setUniformRowHeights(false);
  setIndentation(14);
}

TPropertyGrid::~TPropertyGrid() { Release(); }

void TPropertyGrid::Release() {
  // Runs over every row, groups included, whose stored editor is null.
  for (size_t i = 0; i < FRows.size(); ++i) ReleaseRowEditor(*FRows[i], FEditors[i]);
}

void TPropertyGrid::SetCaptionWidth(int px) { header()->resizeSection(0, px); }

int TPropertyGrid::CaptionWidth() const { return header()->sectionSize(0); }

void TPropertyGrid::Clear() {
  Release();
  // The vectors are emptied before clear(), so no index is left pointing at a deleted item.
  FRows.clear();
  FItems.clear();
  FEditors.clear();
  clear();  // deletes the items and their editors
}

void TPropertyGrid::Build(const std::vector<std::unique_ptr<TPageRow>>& rows) {
  Clear();
  // Painting is held off while rows are added, so the tree is laid out once at the end.
  setUpdatesEnabled(false);
  QTreeWidgetItem* category = nullptr;
  QWidget* previous = nullptr;
  TRowEditorOptions options;
  options.EnterMovesToNextRow = FEnterMoves;
  for (const auto& row : rows) {
    TPageRow& r = *row;
    QTreeWidgetItem* item;
    QWidget* editor = nullptr;
    if (r.IsGroup) {
      item = new QTreeWidgetItem(this);
      item->setFirstColumnSpanned(true);
      QFont f = font();
      f.setBold(true);
      item->setFont(0, f);
      item->setBackground(0, palette().alternateBase());
      item->setFlags(Qt::ItemIsEnabled);
      category = item;
    } else {
      // Item rows that come before any group sit at the top level.
      item = category ? new QTreeWidgetItem(category) : new QTreeWidgetItem(this);
      item->setFlags(Qt::ItemIsEnabled);
      editor = CreateRowEditor(r, options, nullptr);
      setItemWidget(item, 1, editor);
      // Row height is the editor's hint capped by its maximum, but never less than a text line
      // plus 8 px; for example, a 14 px font gives at least 22 px.
      const int h = std::min(editor->sizeHint().height(), editor->maximumHeight());
      item->setSizeHint(1, QSize(0, std::max(h, fontMetrics().height() + 8)));
      if (r.Editable) {
        // Tab goes down the rows in grid order.
        if (previous) setTabOrder(previous, editor);
        previous = editor;
      }
    }
    // Rows without a definition get an empty caption.
    item->setText(0, Q(r.Row ? r.Row->Caption : std::string()));
    if (r.Item && !r.Item->FDesc.empty()) item->setToolTip(0, Q(r.Item->FDesc));
    FRows.push_back(&r);
    FItems.push_back(item);
    FEditors.push_back(editor);
  }
  expandAll();
  setUpdatesEnabled(true);
}

void TPropertyGrid::ApplyRowLanguage() {
  for (size_t i = 0; i < FRows.size(); ++i) {
    if (FRows[i]->Row) FItems[i]->setText(0, Q(FRows[i]->Row->Caption));
    // A choice list was filled from the item's values in that order: its texts follow the language too.
    auto* box = qobject_cast<QComboBox*>(FEditors[i]);
    if (!box || !FRows[i]->Item) continue;
    const auto& values = FRows[i]->Item->FValueList;
    // Combo index k matches value index k; the loop stops at the shorter of the two.
    for (int k = 0; k < box->count() && k < values.ValueCount(); ++k)
      box->setItemText(k, Q(values.GetValues(k)->FPCLabel.CurrLangLabel()));
  }
}

bool TPropertyGrid::IsCategory(int i) const { return FRows[static_cast<size_t>(i)]->IsGroup; }

QString TPropertyGrid::Caption(int i) const { return FItems[static_cast<size_t>(i)]->text(0); }

QWidget* TPropertyGrid::Editor(int i) const { return FEditors[static_cast<size_t>(i)]; }

QWidget* TPropertyGrid::EditorOf(int32_t itemID) const {
  for (size_t i = 0; i < FRows.size(); ++i)
    if (!FRows[i]->IsGroup && FRows[i]->Item && FRows[i]->Item->FID == itemID) return FEditors[i];
  return nullptr;
}
