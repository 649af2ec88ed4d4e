/*
 * Presents the targets of a TBulkApplyChoice as a checkable table without copying them. Each cell
 * is read from choice.Targets() when asked for, and a tick made through setData goes straight into
 * that target's Selected. FRows is the row count the view was last told. Refresh compares it with
 * the choice to decide between a reset and a repaint. A target whose Fits is zero is shown
 * disabled and cannot be ticked.
 */
#include "ui/device/ApplyTargetModel.h"

#include "i18n/Lang.h"
#include "i18n/TextFill.h"
#include "shell/BulkApplyChoice.h"
#include "ui/widgets/QtText.h"

TApplyTargetModel::TApplyTargetModel(TBulkApplyChoice& choice, QObject* parent)
    : QAbstractTableModel(parent), FChoice(choice), FRows(static_cast<int>(choice.Targets().size())) {}

int TApplyTargetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FRows; }

int TApplyTargetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant TApplyTargetModel::data(const QModelIndex& index, int role) const {
  // The bound is checked against the choice rather than FRows, so a row beyond a shrunken list
  // yields nothing until Refresh runs.
  if (!index.isValid() || index.row() >= static_cast<int>(FChoice.Targets().size())) return {};
  const TApplyChoiceTarget& t = FChoice.Targets()[static_cast<size_t>(index.row())];
  if (role == Qt::CheckStateRole && index.column() == colName) return t.Selected ? Qt::Checked : Qt::Unchecked;
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case colName: return Q(t.Name);
    case colNodeID: return QString::number(t.Target.NodeID);
    // An address is shown only for stations; units leave the cell empty.
    case colAddr: return t.Station ? QString::number(t.Target.Addr) : QString();
    case colIP: return Q(t.Target.IP);
    // Shows the reason a device was left out or, when there is none, the number of items that fit,
    // filled into the language's text.
    case colNote: return t.Skip.empty() ? Q(FillText(LangStr("DM_FLT_ItemsFit"), {std::to_string(t.Fits)})) : Q(t.Skip);
    default: return {};
  }
}

bool TApplyTargetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Refuses anything but a tick on a name cell that flags made checkable, which needs Fits > 0, so
  // a device left out can never become selected.
  if (role != Qt::CheckStateRole || index.column() != colName || !(flags(index) & Qt::ItemIsUserCheckable))
    return false;
  // Any value other than Checked unticks, PartiallyChecked included.
  FChoice.Targets()[static_cast<size_t>(index.row())].Selected = value.toInt() == Qt::Checked;
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags TApplyTargetModel::flags(const QModelIndex& index) const {
  if (!index.isValid() || index.row() >= static_cast<int>(FChoice.Targets().size())) return Qt::NoItemFlags;
  // A device left out cannot be ticked; its note says why.
  const bool fits = FChoice.Targets()[static_cast<size_t>(index.row())].Fits > 0;
  // A device that does not fit stays selectable, so a range selection can pass over it, though
  // setData refuses to tick it.
  Qt::ItemFlags f = Qt::ItemIsSelectable;
  if (fits) f |= Qt::ItemIsEnabled;
  if (fits && index.column() == colName) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant TApplyTargetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  static const char* const keys[kColumns] = {"DM_LABEL_Name", "DM_LABEL_NodeID", "DM_LABEL_Addr", "DM_LABEL_IP",
                                             "DM_LABEL_Brief"};
  return section >= 0 && section < kColumns ? L(keys[section]) : QVariant();
}

void TApplyTargetModel::Refresh() {
  const int n = static_cast<int>(FChoice.Targets().size());
  // A new count needs a reset. With the same count, one dataChanged over all cells keeps the rows
  // and the scroll position.
  if (n != FRows) {
    beginResetModel();
    FRows = n;
    endResetModel();
  } else if (n > 0) {
    emit dataChanged(index(0, 0), index(n - 1, kColumns - 1));
  }
}

void TApplyTargetModel::ApplyLanguage() {
  emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
  // Only the note column's text depends on the language.
  if (FRows > 0) emit dataChanged(index(0, colNote), index(FRows - 1, colNote));
}
