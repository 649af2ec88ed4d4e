#pragma once
// The rows of a running "Apply to Other Units": one per device, its progress
// drawn by TProgressDelegate, its result once it ended. Read from the run on
// each tick; only rows whose state moved are repainted.
#include <QAbstractTableModel>
#include <string>
#include <vector>

class TBulkParamApply;

class TApplyRunModel : public QAbstractTableModel {
  Q_OBJECT
public:
  static constexpr int colNodeID = 0, colAddr = 1, colIP = 2, colName = 3, colProgress = 4, colResult = 5,
                       kColumns = 6;

  explicit TApplyRunModel(QObject* parent) : QAbstractTableModel(parent) {}

  // A new run; `names` holds each row's device name.
  void SetRun(const TBulkParamApply* run, std::vector<std::string> names);
  // Tells the view of the rows that changed since the last call.
  void Update();
  void ApplyLanguage();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  const TBulkParamApply* FRun = nullptr;
  std::vector<std::string> FNames;
  // What each row showed last: a row is repainted when any of it moved.
  struct TShown {
    int State = 0, Done = 0, Total = 0;
    std::string Message;
    size_t Skipped = 0;
  };
  std::vector<TShown> FShown;
};
