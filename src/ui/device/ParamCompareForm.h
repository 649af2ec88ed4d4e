#pragma once
// "Compare with the Device": reads the device and shows, per item, the
// device's value, the project's stored value and (once one is chosen) a
// parameter file's, with the differing rows marked; ticked rows are written
// to the device (the project's values) or taken into the project (the
// device's). The logic is TParamCompare's; the window only shows it.
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

#include "shell/ParamCompare.h"

class QLabel;
class QTableWidget;
class TButtonRow;

class TParamCompareForm : public QDialog {
  Q_OBJECT
public:
  // Each entry takes two steps (request, answer): a short interval keeps a
  // read of a hundred items within a second or so.
  static constexpr int kTickInterval = 5;  // ms
  static constexpr int colCaption = 0, colID = 1, colDevice = 2, colProject = 3, colFile = 4;
  static const QColor kDiffers;  // the background of a differing row

  TParamCompareForm(TParamType kind, const TApplyTarget& device, TValueStoreManager* stores, QWidget* parent = nullptr);
  ~TParamCompareForm() override;
  void ApplyLanguage();

  // Called after values were taken into the project.
  std::function<void()> OnProjectChange;
  // The file dialog, replaceable by tests: the chosen path, or empty.
  std::function<QString()> AskParamFile;

  void ReadClicked();
  void FileClicked();
  void WriteClicked();
  void TakeClicked();
  void TimerTick();

  TParamCompare& Logic() { return *FCompare; }
  QTableWidget* Grid() const { return FGrid; }
  QLabel* StatusLabel() const { return FStatus; }
  QPushButton* Button(const char* key) const;
  bool Busy() const { return FTimer.isActive(); }
  // The IDs of the ticked rows.
  std::vector<int32_t> Ticked() const;

private:
  void ShowRows();
  void ShowState();

  std::unique_ptr<IParamExchange> FExchange;
  std::unique_ptr<TParamCompare> FCompare;
  bool FLoaded = false;
  QLabel* FStatus;
  QTableWidget* FGrid;
  TButtonRow* FButtons;
  QTimer FTimer;
};
