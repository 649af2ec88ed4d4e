/*
 * The model adapts a TMyADODataSet to a Qt table model. Each TGridColumn is tied to one field,
 * which SetDataSet looks up once into FFields. data() reads values by view row through ViewValue
 * and renders them by column kind. setData turns user input into field writes through UserSet,
 * which runs the grid's BeforeUserEdit hook, puts the row into edit and then calls AfterUserEdit.
 * As the data set's observer, the model turns row, cell, current-row and state notices into Qt
 * model signals, and falls back to a full reset whenever FRowCount no longer matches the data set.
 */
#include "ui/widgets/DataSetModel.h"

#include <QPainter>
#include <QPixmap>
#include <map>

#include "i18n/Lang.h"
#include "i18n/Messages.h"
#include "ui/widgets/QtText.h"

namespace {
// An empty text and null both stand for "nothing chosen".
bool SameChoice(const TFieldValue& a, const TFieldValue& b) {
  // For example, an empty-text choice value matches a null field, but an empty text does not match
  // 0.
  auto blank = [](const TFieldValue& v) {
    if (IsNullValue(v)) return true;
    auto* s = std::get_if<std::string>(&v);
    return s && s->empty();
  };
  if (blank(a) || blank(b)) return blank(a) && blank(b);
  return a == b;
}

// EditReadOnly fields take changes only while their row is being inserted.
bool EditReadOnlyField(const TField& f) {
  if (auto* s = dynamic_cast<const TMyStringField*>(&f)) return s->EditReadOnly;
  if (auto* i = dynamic_cast<const TMyIntegerField*>(&f)) return i->EditReadOnly;
  if (auto* b = dynamic_cast<const TMyBooleanField*>(&f)) return b->EditReadOnly;
  // Fields of other classes are never treated as EditReadOnly.
  return false;
}

bool IsTrue(const TFieldValue& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<int32_t>(&v)) return *i != 0;
  // Nulls, strings and other types all count as unticked.
  return false;
}
}  // namespace

// A language key, when set, takes precedence over the literal Text.
std::string TChoiceItem::Caption() const { return Key ? LangStr(Key) : Text; }

QIcon StateIcon(int state) {
  // One icon is built per state value on its first request and is reused afterwards.
  static std::map<int, QIcon> cache;
  auto it = cache.find(state);
  if (it != cache.end()) return it->second;
  QColor c;
  switch (state) {
    case 1: c = QColor(0x2e, 0xa0, 0x43); break;  // online
    case 2: c = QColor(0xd0, 0x30, 0x30); break;  // offline
    case 3: c = QColor(0xe8, 0x9a, 0x1c); break;  // updating
    default: c = QColor(0xa0, 0xa0, 0xa0); break;  // unchecked
  }
  QPixmap pm(14, 14);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(c.darker(140));
  p.setBrush(c);
  p.drawEllipse(1, 1, 12, 12);
  p.end();
  return cache[state] = QIcon(pm);
}

TGridColumn GridCol(std::string field, const char* captionKey, TColumnKind kind, int width,
                    std::vector<TChoiceItem> choices, bool visible) {
  TGridColumn c;
  c.FieldName = std::move(field);
  c.CaptionKey = captionKey;
  c.Kind = kind;
  c.Width = width;
  c.Visible = visible;
  c.Choices = std::move(choices);
  return c;
}

TGridColumn HiddenCol(std::string field) {
  TGridColumn c;
  c.FieldName = std::move(field);
  c.Kind = TColumnKind::ckReadOnly;
  c.Visible = false;
  return c;
}

TDataSetModel::TDataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

TDataSetModel::~TDataSetModel() {
  if (FDataSet) FDataSet->RemoveObserver(this);
}

void TDataSetModel::SetDataSet(TMyADODataSet* ds, std::vector<TGridColumn> columns) {
  beginResetModel();
  // The old data set stops reporting to this model before the switch.
  if (FDataSet) FDataSet->RemoveObserver(this);
  FDataSet = ds;
  FColumns = std::move(columns);
  FFields.clear();
  // Columns without a field name, such as button columns, get a null field.
  for (const auto& c : FColumns) FFields.push_back(ds && !c.FieldName.empty() ? &ds->FieldByName(c.FieldName) : nullptr);
  if (FDataSet) FDataSet->AddObserver(this);
  // The row count is taken inside the reset, so the view and FRowCount agree.
  FRowCount = FDataSet ? FDataSet->ViewRowCount() : 0;
  endResetModel();
}

void TDataSetModel::ForgetDataSet() {
  beginResetModel();
  FDataSet = nullptr;
  for (auto& f : FFields) f = nullptr;
  FRowCount = 0;
  endResetModel();
}

void TDataSetModel::DataSetDestroyed() {
  // Usually the owner is being destroyed (a member data set dies before the
  // child grid): its slots must not run, so the model empties silently; an
  // empty model answers every question safely.
  const bool was = blockSignals(true);
  // ForgetDataSet does not call RemoveObserver, because the data set is already going away.
  ForgetDataSet();
  blockSignals(was);
}

int TDataSetModel::ColumnOf(const std::string& fieldName) const {
  // Both sides are folded with LangKeyFold, and the first matching column wins.
  std::string key = LangKeyFold(fieldName);
  for (size_t i = 0; i < FColumns.size(); ++i)
    if (!FColumns[i].FieldName.empty() && LangKeyFold(FColumns[i].FieldName) == key) return static_cast<int>(i);
  return -1;
}

TField* TDataSetModel::ColumnField(int col) const {
  return col >= 0 && col < static_cast<int>(FFields.size()) ? FFields[col] : nullptr;
}

void TDataSetModel::SetChoices(int col, std::vector<TChoiceItem> items) {
  FColumns.at(col).Choices = std::move(items);
  // Only that column is repainted, and nothing is emitted when there are no rows.
  if (FRowCount > 0) emit dataChanged(index(0, col), index(FRowCount - 1, col));
}

void TDataSetModel::RefreshCaptions() {
  if (!FColumns.empty()) emit headerDataChanged(Qt::Horizontal, 0, ColumnCount() - 1);
  // All cells are reported changed, so choice captions are read again in the new language.
  if (FRowCount > 0 && !FColumns.empty()) emit dataChanged(index(0, 0), index(FRowCount - 1, ColumnCount() - 1));
}

int TDataSetModel::ChoiceIndex(int col, const TFieldValue& v) const {
  const auto& items = FColumns.at(col).Choices;
  // The first matching item wins; no match gives -1.
  for (size_t i = 0; i < items.size(); ++i)
    if (SameChoice(items[i].Value, v)) return static_cast<int>(i);
  return -1;
}

int TDataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FRowCount; }

int TDataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount(); }

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
  if (!FDataSet || !index.isValid()) return {};
  const int row = index.row(), col = index.column();
  const TGridColumn& c = FColumns.at(col);
  TField* f = FFields.at(col);
  // A column without a field shows only a button column's ButtonText.
  if (!f) return (role == Qt::DisplayRole && c.Kind == TColumnKind::ckButton) ? Q(c.ButtonText) : QVariant();
  const TFieldValue& v = FDataSet->ViewValue(row, f->Index());
  switch (c.Kind) {
    case TColumnKind::ckCheck:
      // Check columns answer only the check state and show no text.
      if (role == Qt::CheckStateRole) return IsTrue(v) ? Qt::Checked : Qt::Unchecked;
      return {};
    case TColumnKind::ckChoice:
    case TColumnKind::ckState: {
      int i = ChoiceIndex(col, v);
      if (role == ChoiceIndexRole) return i;
      if (role == Qt::DecorationRole && c.Kind == TColumnKind::ckState) {
        auto* n = std::get_if<int32_t>(&v);
        // A value that is not an integer gets the icon for state 0.
        return StateIcon(n ? *n : 0);
      }
      if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (c.Kind == TColumnKind::ckState && c.StateIconOnly) return {};
        // A value that matches no choice is shown in the field's own display format.
        return i >= 0 ? Q(c.Choices[i].Caption()) : Q(f->FormatDisplay(v));
      }
      return {};
    }
    default:
      if (role == Qt::DisplayRole) return Q(f->FormatDisplay(v));
      // This EditRole text is what setData compares typed text against.
      if (role == Qt::EditRole) return Q(f->FormatText(v));
      return {};
  }
}

bool TDataSetModel::CellEditable(int row, int col) const {
  if (!FDataSet || col < 0 || col >= ColumnCount()) return false;
  TColumnKind k = FColumns[col].Kind;
  if (k == TColumnKind::ckReadOnly || k == TColumnKind::ckState || k == TColumnKind::ckButton) return false;
  TField* f = FFields[col];
  if (!f || f->ReadOnly) return false;
  if (EditReadOnlyField(*f))
    return FDataSet->State() == TDataSetState::dsInsert && row == FDataSet->ViewCurrentRow();
  return true;
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Cells that cannot be edited stay enabled and selectable.
  if (!CellEditable(index.row(), index.column())) return fl;
  // Check cells are user-checkable rather than editable, so a click toggles them without opening
  // an editor.
  if (FColumns[index.column()].Kind == TColumnKind::ckCheck) return fl | Qt::ItemIsUserCheckable;
  return fl | Qt::ItemIsEditable;
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount()) return {};
  const TGridColumn& c = FColumns[section];
  // A caption key takes precedence over the field's display label.
  if (c.CaptionKey) return L(c.CaptionKey);
  if (TField* f = FFields[section]) return Q(f->DisplayLabel());
  return {};
}

bool TDataSetModel::UserSet(int row, int col, const std::function<void(TField&)>& set) {
  if (!CellEditable(row, col)) return false;
  if (BeforeUserEdit && !BeforeUserEdit(row)) return false;
  // The move may have shifted rows, for example when an untouched new row is dropped, so the edit
  // goes ahead only if the row is now current.
  if (row != FDataSet->ViewCurrentRow()) return false;
  TField& f = *FFields[col];
  const bool ok = RunUserCommand([&] {
    // A row already in edit or insert keeps its state.
    if (FDataSet->State() == TDataSetState::dsBrowse) FDataSet->Edit();
    set(f);
  });
  // CheckInternal columns do not notify the listener.
  if (ok && AfterUserEdit && !FColumns[col].CheckInternal) AfterUserEdit();
  return ok;
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!FDataSet || !index.isValid()) return false;
  const int row = index.row(), col = index.column();
  const TGridColumn& c = FColumns.at(col);
  switch (c.Kind) {
    case TColumnKind::ckCheck: {
      if (role != Qt::CheckStateRole) return false;
      // A tick on a row other than the current one also counts as browsing, because moving there
      // posts the row being left.
      bool wasBrowsing = FDataSet->State() == TDataSetState::dsBrowse || row != FDataSet->ViewCurrentRow();
      bool on = value.toInt() == Qt::Checked;
      if (c.CheckInternal && wasBrowsing && InternalCheck) {
        if (!CellEditable(row, col) || (BeforeUserEdit && !BeforeUserEdit(row))) return false;
        // The internal path is taken only if the data set is still browsing after the move.
        if (FDataSet->State() == TDataSetState::dsBrowse) return InternalCheck(row, col, on);
      }
      if (!UserSet(row, col, [on](TField& f) { f.SetAsBoolean(on); })) return false;
      if (wasBrowsing && AfterCheckToggled) AfterCheckToggled(FDataSet->ViewCurrentRow());
      return true;
    }
    case TColumnKind::ckChoice: {
      // The delegate sends ChoiceIndexRole positions; EditRole text is matched against the
      // captions, and the first match wins.
      int i = role == ChoiceIndexRole ? value.toInt() : -1;
      if (role == Qt::EditRole) {
        QString text = value.toString();
        for (size_t k = 0; k < c.Choices.size() && i < 0; ++k)
          if (Q(c.Choices[k].Caption()) == text) i = static_cast<int>(k);
      }
      if (i < 0 || i >= static_cast<int>(c.Choices.size())) return false;
      TFieldValue v = c.Choices[i].Value;
      return UserSet(row, col, [&v](TField& f) {
        // The exception is thrown inside UserSet's RunUserCommand.
        if (!f.CanModify()) throw EDataSetError("Field '" + f.DisplayLabel() + "' cannot be modified");
        f.SetValue(v);
      });
    }
    case TColumnKind::ckText:
    case TColumnKind::ckInteger: {
      if (role != Qt::EditRole) return false;
      std::string text = S(value.toString());
      TField* f = FFields[col];
      // Unchanged text succeeds without calling Edit, so opening and closing an editor leaves the
      // row in browse.
      if (f && text == f->FormatText(FDataSet->ViewValue(row, f->Index()))) return true;  // nothing typed
      return UserSet(row, col, [&text](TField& fld) { fld.SetText(text); });
    }
    // Other column kinds cannot be written through setData.
    default: return false;
  }
}

// ---- observer ----------------------------------------------------------------
// The data set reports after the fact; FRowCount keeps what the view was told
// so every begin/end pair is consistent.

void TDataSetModel::DataSetChanged() {
  beginResetModel();
  FRowCount = FDataSet ? FDataSet->ViewRowCount() : 0;
  endResetModel();
  emit DataSetCurrentChanged(FDataSet ? FDataSet->ViewCurrentRow() : -1);
}

void TDataSetModel::RowInserted(int row) {
  // A position outside the known rows falls back to a full reset.
  if (row < 0 || row > FRowCount) return DataSetChanged();
  beginInsertRows({}, row, row);
  ++FRowCount;
  endInsertRows();
}

void TDataSetModel::RowRemoved(int row) {
  if (row < 0 || row >= FRowCount) return DataSetChanged();
  beginRemoveRows({}, row, row);
  --FRowCount;
  endRemoveRows();
}

void TDataSetModel::RowChanged(int row) {
  // A row count that no longer matches falls back to a full reset.
  if (FRowCount != FDataSet->ViewRowCount()) return DataSetChanged();
  if (row >= 0 && row < FRowCount && ColumnCount() > 0) emit dataChanged(index(row, 0), index(row, ColumnCount() - 1));
}

void TDataSetModel::CellChanged(int row, int field) {
  if (FRowCount != FDataSet->ViewRowCount()) return DataSetChanged();
  if (row < 0 || row >= FRowCount) return;
  // Only that cell: an editor open in another cell of the row keeps its text.
  for (int c = 0; c < ColumnCount(); ++c)
    if (FFields[c] && FFields[c]->Index() == field) emit dataChanged(index(row, c), index(row, c));
}

// The current-row notice is passed on to the grid, which syncs its view.
void TDataSetModel::CurrentChanged(int row) { emit DataSetCurrentChanged(row); }

void TDataSetModel::StateChanged(TDataSetState) {
  // EditReadOnly cells change their flags with the state.
  if (FRowCount > 0 && ColumnCount() > 0) emit dataChanged(index(0, 0), index(FRowCount - 1, ColumnCount() - 1));
  // This is emitted after the repaint request.
  emit DataSetStateChanged();
}
