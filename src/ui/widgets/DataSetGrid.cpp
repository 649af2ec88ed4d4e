/*
 * The grid creates a TDataSetModel and TDataSetDelegate over one data set and keeps the view's
 * current row and the data set's current row in step in both directions. A move in the data set
 * arrives through DataSetCurrentChanged and goes to SyncViewToDataSet. A move in the view arrives
 * in ViewCurrentChanged and goes to MoveTo, which first posts the row being left through UserPost.
 * FSyncing stops either direction from feeding back into the other. SetDataSet installs BeforePost
 * and AfterPost, which call OnValidate and OnCommit except while the TInternalEdit count FInternal
 * is above zero, as it is in WriteRow, WriteAllRows and internal check ticks.
 */
#include "ui/widgets/DataSetGrid.h"

#include <algorithm>

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <optional>

#include "i18n/Messages.h"
#include "ui/widgets/DataSetDelegate.h"
#include "ui/widgets/QtText.h"

TDataSetGrid::TDataSetGrid(QWidget* parent)
    : QTableView(parent), FModel(new TDataSetModel(this)), FDelegate(new TDataSetDelegate(FModel, this)) {
  setModel(FModel);
  setItemDelegate(FDelegate);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                  QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  // Rows are made 6 pixels taller than the header's minimum section size.
  verticalHeader()->setDefaultSectionSize(verticalHeader()->minimumSectionSize() + 6);
  horizontalHeader()->setHighlightSections(false);
  // Every user edit first moves the data set to its row; a refused post of the row being left
  // makes the edit fail.
  FModel->BeforeUserEdit = [this](int row) { return MoveTo(row); };
  // The model calls this only when the tick started on a browsing row, so the tick is posted at
  // once as a complete change instead of staying pending.
  FModel->AfterCheckToggled = [this](int) {
    TMyADODataSet* ds = DataSet();
    if (ds && (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert))
      RunUserCommand([ds] { ds->Post(); });
  };
  // CheckInternal columns write and post the tick under TInternalEdit, so OnValidate and OnCommit
  // do not run; a failed post cancels the row back to browse before the exception goes on to
  // RunUserCommand.
  FModel->InternalCheck = [this](int, int col, bool on) {
    TMyADODataSet* ds = DataSet();
    TField* f = FModel->ColumnField(col);
    if (!ds || !f) return false;
    TInternalEdit internal(*this);
    return RunUserCommand([&] {
      try {
        ds->Edit();
        f->SetAsBoolean(on);
        ds->Post();
      } catch (...) {
        if (ds->State() != TDataSetState::dsBrowse) ds->Cancel();
        throw;
      }
    });
  };
  // The walk goes up the parents to the first IGridEditListener, but stops at the grid's own
  // window.
  FModel->AfterUserEdit = [this] {
    // Up to the grid's own window: a dialog's ticks are not the project's.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
      if (auto* l = dynamic_cast<IGridEditListener*>(w)) return l->GridEdited(*this);
      if (w->isWindow()) return;
    }
  };
  connect(FModel, &TDataSetModel::DataSetCurrentChanged, this, [this](int row) {
    SyncViewToDataSet(row);
    emit CurrentRowChanged(row);
  });
  connect(FDelegate, &TDataSetDelegate::ButtonClicked, this, [this](int row, int col) {
    const TGridColumn& c = FModel->Column(col);
    // A click on a button in another row first moves there, posting the row being left; if that
    // post is refused, the click is dropped.
    if (row != CurrentRow() && !MoveTo(row)) return;
    emit ButtonClicked(row, Q(c.FieldName.empty() ? c.ButtonText : c.FieldName));
  });
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &TDataSetGrid::ViewCurrentChanged);
}

TDataSetGrid::~TDataSetGrid() {
  // Whoever listens may be half destroyed already (the grid's parent).
  FModel->blockSignals(true);
  blockSignals(true);
  Detach();
}

void TDataSetGrid::SetDataSet(TMyADODataSet* ds, std::vector<TGridColumn> columns) {
  // The old data set's hooks are cleared first, so it no longer calls back into this grid.
  if (TMyADODataSet* old = DataSet()) {
    old->BeforePost = nullptr;
    old->AfterPost = nullptr;
  }
  FModel->SetDataSet(ds, std::move(columns));
  if (ds) {
    ds->BeforePost = [this](TMyADODataSet& d) {
      // The insert flag is recorded here because after the post the state is browse; AfterPost
      // reads the stored flag.
      FPostWasInsert = d.State() == TDataSetState::dsInsert;
      if (!InternalEdit() && OnValidate) OnValidate(d, FPostWasInsert);
    };
    ds->AfterPost = [this](TMyADODataSet& d) {
      if (!InternalEdit() && OnCommit) OnCommit(d, FPostWasInsert);
    };
  }
  // Each column starts at its declared width and visibility; FitColumnWidths then widens a column
  // to its caption where needed.
  for (int c = 0; c < FModel->ColumnCount(); ++c) {
    setColumnWidth(c, FModel->Column(c).Width);
    setColumnHidden(c, !FModel->Column(c).Visible);
  }
  FitColumnWidths();
  // A row of -1 clears the view's current index.
  SyncViewToDataSet(ds ? ds->ViewCurrentRow() : -1);
}

void TDataSetGrid::SetColumnVisible(const std::string& fieldName, bool visible) {
  int c = ColumnOf(fieldName);
  if (c < 0) return;
  FModel->Column(c).Visible = visible;
  setColumnHidden(c, !visible);
  // Hiding a column does not re-fit the others.
  if (visible) FitColumnWidths();
}

void TDataSetGrid::SetChoices(const std::string& fieldName, std::vector<TChoiceItem> items) {
  int c = ColumnOf(fieldName);
  if (c >= 0) FModel->SetChoices(c, std::move(items));
}

void TDataSetGrid::ApplyLanguage() {
  FModel->RefreshCaptions();
  FitColumnWidths();
}

void TDataSetGrid::FitColumnWidths() {
  // A column is at least as wide as its caption in the current language.
  QHeaderView* h = horizontalHeader();
  for (int c = 0; c < FModel->ColumnCount(); ++c)
    if (FModel->Column(c).Visible) setColumnWidth(c, std::max(FModel->Column(c).Width, h->sectionSizeHint(c)));
}

void TDataSetGrid::GrowTextColumnsToContents(int cap) {
  for (int c = 0; c < FModel->ColumnCount(); ++c) {
    const TGridColumn& col = FModel->Column(c);
    const bool words = col.Kind == TColumnKind::ckText || col.Kind == TColumnKind::ckChoice ||
                       col.Kind == TColumnKind::ckReadOnly;
    if (!col.Visible || !words) continue;
    // sizeHintForColumn measures the rows in view. For example, a hint of 500 with a cap of 360
    // gives 360, which is applied only if the column is narrower than that now.
    const int want = std::min(sizeHintForColumn(c), cap);
    if (want > columnWidth(c)) setColumnWidth(c, want);
  }
}

void TDataSetGrid::changeEvent(QEvent* e) {
  // The main window sends this to every open window on a language switch.
  if (e->type() == QEvent::LanguageChange) ApplyLanguage();
  QTableView::changeEvent(e);
}

int TDataSetGrid::CurrentRow() const {
  TMyADODataSet* ds = DataSet();
  return ds && ds->Active() ? ds->ViewCurrentRow() : -1;
}

bool TDataSetGrid::UserPost(bool includeInsert) {
  TMyADODataSet* ds = DataSet();
  // With nothing to post to, the call counts as success.
  if (!ds || !ds->Active()) return true;
  // An open cell editor holds the latest text: hand it over first (its first
  // typed text is what puts an untouched row into edit).
  CommitEditor();
  TDataSetState s = ds->State();
  // A browsing row, or a new row when includeInsert is false, has nothing to post and counts as
  // success.
  if (s != TDataSetState::dsEdit && !(includeInsert && s == TDataSetState::dsInsert)) return true;
  bool ok = RunUserCommand([ds] { ds->CheckBrowseMode(); });
  // The refusal is remembered for PendingRefused; the next successful user post clears it.
  FRefused = !ok;
  // The view may have moved off the pending row before the refusal, so it is put back on that row.
  if (!ok) SyncViewToDataSet(ds->ViewCurrentRow());
  return ok;
}

void TDataSetGrid::CommitEditor() {
  if (state() != QAbstractItemView::EditingState) return;
  // commitData makes the delegate's setModelData write the text, and closeEditor with NoHint
  // closes the editor without moving to another cell.
  if (QWidget* ed = indexWidget(currentIndex())) {
    commitData(ed);
    closeEditor(ed, QAbstractItemDelegate::NoHint);
  }
}

bool TDataSetGrid::PendingRefused() const {
  TMyADODataSet* ds = DataSet();
  // A remembered refusal counts only while the data set is still in edit or insert; a later cancel
  // ends it.
  return FRefused && ds && (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert);
}

bool TDataSetGrid::RefusedPendingIn(const QWidget* root) {
  if (!root) return false;
  for (const TDataSetGrid* g : root->findChildren<TDataSetGrid*>())
    if (g->PendingRefused()) return true;
  return false;
}

bool TDataSetGrid::PostPending() { return UserPost(true); }

bool TDataSetGrid::PostPendingEdit() { return UserPost(false); }

bool TDataSetGrid::MoveTo(int row) {
  TMyADODataSet* ds = DataSet();
  if (!ds || !ds->Active()) return false;
  // Staying on the current row posts nothing.
  if (row == ds->ViewCurrentRow()) return true;
  // The state, position and modified flag are read before UserPost, because the post changes them.
  bool wasInsert = ds->State() == TDataSetState::dsInsert;
  int insertPos = ds->ViewCurrentRow();
  bool modified = ds->Modified();
  if (!UserPost(true)) return false;
  // An untouched new row is dropped on leaving it: the rows below move up.
  int target = (wasInsert && !modified && row > insertPos) ? row - 1 : row;
  if (target < 0 || target >= ds->GetRecordCount()) {
    // The target may be outside the remaining rows, for example the dropped blank row itself; the
    // view is then put back on the data set's row.
    SyncViewToDataSet(ds->ViewCurrentRow());
    return false;
  }
  // SetRecNo counts from 1 while view rows count from 0.
  ds->SetRecNo(target + 1);
  return true;
}

void TDataSetGrid::ViewCurrentChanged(const QModelIndex& current, const QModelIndex&) {
  // Changes made by SyncViewToDataSet itself are ignored here.
  if (FSyncing || !current.isValid()) return;
  TMyADODataSet* ds = DataSet();
  if (!ds || !ds->Active() || current.row() == ds->ViewCurrentRow()) return;
  if (!MoveTo(current.row())) {
    // The press that moved the view goes on to select the clicked row: put
    // the view back on the pending row once it is done.
    QTimer::singleShot(0, this, [this] { SyncViewToDataSet(CurrentRow()); });
  }
}

void TDataSetGrid::SyncViewToDataSet(int row) {
  // The guard keeps this from re-entering through the currentChanged signal that setCurrentIndex
  // emits.
  if (FSyncing) return;
  FSyncing = true;
  if (row < 0 || row >= FModel->rowCount()) {
    selectionModel()->clearCurrentIndex();
  } else if (currentIndex().row() != row || !selectionModel()->isRowSelected(row, {})) {
    int col = currentIndex().isValid() ? currentIndex().column() : 0;
    while (col < FModel->ColumnCount() - 1 && isColumnHidden(col)) ++col;
    QModelIndex idx = FModel->index(row, col);
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(idx);
  }
  FSyncing = false;
}

bool TDataSetGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // Only the data set's current row is edited; moving there is the view's
  // current-row change, which may have been refused.
  if (index.isValid() && index.row() != CurrentRow()) return false;
  return QTableView::edit(index, trigger, event);
}

void TDataSetGrid::keyPressEvent(QKeyEvent* e) {
  TMyADODataSet* ds = DataSet();
  // Escape with no editor open cancels the pending row; with an editor open, the key goes on to
  // the base class.
  if (e->key() == Qt::Key_Escape && state() != QAbstractItemView::EditingState && ds && ds->Active() &&
      (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert)) {
    ds->Cancel();
    return;
  }
  QTableView::keyPressEvent(e);
}

bool TDataSetGrid::WriteRow(const std::string& keyField, const TFieldValue& key,
                            const std::function<void(TMyADODataSet&)>& write) {
  TMyADODataSet* ds = DataSet();
  if (!ds || !ds->Active()) return false;
  TInternalEdit internal(*this);
  // FindRow's result goes straight to WriteStoredRow, whose result is returned.
  return ds->WriteStoredRow(ds->FindRow(keyField, key), [&] { write(*ds); });
}

bool TDataSetGrid::WriteAllRows(const std::function<void(TMyADODataSet&)>& write) {
  TMyADODataSet* ds = DataSet();
  if (!ds || !ds->Active()) return false;
  TInternalEdit internal(*this);
  // The result of each row's write is not checked; any active data set gives true.
  for (TBookmark b : ds->Bookmarks()) ds->WriteStoredRow(b, [&] { write(*ds); });
  return true;
}

void TDataSetGrid::ReloadKeepingPlace(const std::function<void()>& reload, const std::string& keyField) {
  TMyADODataSet* ds = DataSet();
  std::optional<TFieldValue> key;
  // A key is taken only when keyField is given and there is a current row to read it from.
  if (ds && ds->Active() && !ds->IsEmpty() && !keyField.empty()) key = ds->FieldByName(keyField).Value();
  // The scroll positions are saved now and restored after the reload, which may scroll.
  const int top = verticalScrollBar()->value(), left = horizontalScrollBar()->value();
  // The open editor: its column and what it holds now.
  int editColumn = -1;
  QString editText;
  int editChoice = -1;
  if (state() == QAbstractItemView::EditingState)
    if (QWidget* ed = indexWidget(currentIndex())) {
      editColumn = currentIndex().column();
      if (auto* line = qobject_cast<QLineEdit*>(ed)) editText = line->text();
      else if (auto* box = qobject_cast<QComboBox*>(ed)) editChoice = box->currentIndex();
      else editColumn = -1;
    }
  reload();
  executeDelayedItemsLayout();  // the scroll ranges of the new rows
  // The reload may rebind or reopen the data set, so it is read again.
  ds = DataSet();
  bool sameRow = ds && ds->Active() && !ds->IsEmpty();
  // If the key is not found, no editor is reopened.
  if (sameRow && key) sameRow = ds->Locate(keyField, {*key});
  if (sameRow && editColumn >= 0 && editColumn < FModel->ColumnCount()) {
    const QModelIndex at = FModel->index(ds->ViewCurrentRow(), editColumn);
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The edit override accepts only the current row, and the cell must still be editable after
    // the reload.
    if (FModel->CellEditable(at.row(), at.column()) && edit(at, QAbstractItemView::AllEditTriggers, nullptr)) {
      if (auto* line = qobject_cast<QLineEdit*>(indexWidget(at))) line->setText(editText);
      else if (auto* box = qobject_cast<QComboBox*>(indexWidget(at)); box && editChoice >= 0) box->setCurrentIndex(editChoice);
    }
  }
  // After the row is found again, which scrolls to it.
  verticalScrollBar()->setValue(top);
  horizontalScrollBar()->setValue(left);
}
