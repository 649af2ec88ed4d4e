#pragma once
// The units and stations "Apply to Other Units" offers, read straight from the
// choice: an estate offers tens of thousands, and a view paints only the rows
// in sight. A tick is written into the choice at once.
#include <QAbstractTableModel>

class TBulkApplyChoice;

class TApplyTargetModel : public QAbstractTableModel {
  Q_OBJECT
public:
  static constexpr int colName = 0, colNodeID = 1, colAddr = 2, colIP = 3, colNote = 4, kColumns = 5;

  TApplyTargetModel(TBulkApplyChoice& choice, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // After the choice changed: the same rows (kept in place, with the scroll
  // position), or a new list.
  void Refresh();
  void ApplyLanguage();

private:
  TBulkApplyChoice& FChoice;
  int FRows = 0;
};
