/*
 * Shows a TBulkParamApply run as a Qt table and reads each cell straight from the run's rows.
 * FShown keeps what each row last showed: its state, counts, message and number skipped. SetRun
 * fills FShown and resets the view. Update, called on each tick, compares FShown with the run and
 * tells the view which rows moved. Device names come from SetRun in row order, and the run must
 * stay alive until SetRun(nullptr, {}) detaches it.
 */
#include "ui/device/ApplyRunModel.h"

#include <algorithm>

#include "engines/ResRun.h"
#include "shell/BulkParamApply.h"
#include "ui/download/ProgressDelegate.h"
#include "ui/widgets/QtText.h"

namespace {

// A row counts as ended in any state other than Waiting or Running; only then does it get a result
// text and a green or red bar.
bool Ended(const TApplyRow& r) { return r.State != TApplyRowState::Waiting && r.State != TApplyRowState::Running; }

// Whether `shown` still matches the row; brought up to date when it does not.
template <class TShown>
bool Follow(TShown& shown, const TApplyRow& r) {
  // Returns true when nothing moved. Otherwise it overwrites `shown` with the row's values and
  // returns false, so each change is reported once.
  if (shown.State == static_cast<int>(r.State) && shown.Done == r.Done && shown.Total == r.Total &&
      shown.Skipped == r.Skipped.size() && shown.Message == r.Message)
    return true;
  shown = {static_cast<int>(r.State), r.Done, r.Total, r.Message, r.Skipped.size()};
  return false;
}

}  // namespace

void TApplyRunModel::SetRun(const TBulkParamApply* run, std::vector<std::string> names) {
  beginResetModel();
  FRun = run;
  FNames = std::move(names);
  FShown.clear();
  if (FRun)
    for (const TApplyRow& r : FRun->Rows()) Follow(FShown.emplace_back(), r);
  endResetModel();
}

void TApplyRunModel::Update() {
  if (!FRun) return;
  const auto& rows = FRun->Rows();
  // A changed row count cannot be expressed by dataChanged, so the whole model is reset instead,
  // with the names moved back in unchanged.
  if (rows.size() != FShown.size()) return SetRun(FRun, std::move(FNames));
  // One signal covers the span from the first changed row to the last. Unchanged rows between them
  // are repainted too: changes in rows 2 and 9 repaint rows 2 to 9.
  int first = -1, last = -1;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (Follow(FShown[i], rows[i])) continue;
    if (first < 0) first = static_cast<int>(i);
    last = static_cast<int>(i);
  }
  if (first >= 0) emit dataChanged(index(first, colProgress), index(last, colResult));
}

void TApplyRunModel::ApplyLanguage() {
  emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
  // Repaints the whole result column so its text is produced again in the new language.
  if (!FShown.empty()) emit dataChanged(index(0, colResult), index(static_cast<int>(FShown.size()) - 1, colResult));
}

int TApplyRunModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !FRun ? 0 : static_cast<int>(FShown.size());
}

int TApplyRunModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant TApplyRunModel::data(const QModelIndex& index, int role) const {
  if (!FRun || !index.isValid() || static_cast<size_t>(index.row()) >= FRun->Rows().size()) return {};
  const size_t i = static_cast<size_t>(index.row());
  const TApplyRow& r = FRun->Rows()[i];
  if (index.column() == colProgress) {
    // Total is raised to at least 1 so the division is safe, and Done is capped at total so the
    // bar stops at 100. For example, 3 of 4 gives 75 and Total 0 gives 0.
    const int total = std::max(1, r.Total);
    if (role == TProgressDelegate::ProgressRole) return std::min(r.Done, total) * 100 / total;
    if (role == TProgressDelegate::TextRole) return QString("%1 / %2").arg(r.Done).arg(r.Total);
    if (role == TProgressDelegate::ColourRole) return !Ended(r) ? bcDefault : r.Ok() ? bcGreen : bcRed;
    return {};
  }
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case colNodeID: return QString::number(r.Target.NodeID);
    case colAddr: return QString::number(r.Target.Addr);
    case colIP: return Q(r.Target.IP);
    // The names may be fewer than the rows; a row without one shows an empty name.
    case colName: return i < FNames.size() ? Q(FNames[i]) : QString();
    case colResult: return Ended(r) ? Q(TBulkParamApply::RowText(r)) : QString();
    default: return {};
  }
}

QVariant TApplyRunModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  static const char* const keys[kColumns] = {"DM_LABEL_NodeID", "DM_LABEL_Addr",     "DM_LABEL_IP",
                                             "DM_LABEL_Name",   "DM_LABEL_Progress", "DM_LABEL_Brief"};
  return section >= 0 && section < kColumns ? L(keys[section]) : QVariant();
}
