#pragma once
// The "Utility" page of a device frame. For a unit: "Replace unit…", download
// all tables to it, check them, read its firmware version, each with progress
// and its result on the page; for every device, "Compare…", which opens the
// parameter page's compare. Thin: the actions are TUnitActions'.
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "shell/UnitActions.h"
#include "ui/device/ReplaceUnitForm.h"
#include "ui/widgets/ContentPage.h"
#include "ui/widgets/KeyedButtons.h"

class QLabel;
class QProgressBar;
class TFileTransceiver;

class TUnitUtilityPage : public TContentPage {
  Q_OBJECT
public:
  // `unit`: the page of a unit (all actions), else of a station (Compare… only).
  explicit TUnitUtilityPage(bool unit, QWidget* parent = nullptr);
  ~TUnitUtilityPage() override;

  void SetUnit(TProject* project, TIPNode* unit);
  void ApplyLanguage() override;
  QPushButton* Button(const char* captionKey) const { return FButtons.Button(captionKey); }
  QLabel* ResultLabel() const { return FResult; }
  QProgressBar* ProgressBar() const { return FBar; }
  TReplaceUnitForm* ReplaceForm() const { return FForm; }
  // Opens the compare of the frame's parameter page (set by the frame).
  std::function<void()> OnCompare;

private:
  void StartAction(TUnitActions::TAction action);
  void Tick();
  void OpenReplace();

  TKeyedButtons FButtons;
  QLabel* FResult;
  QProgressBar* FBar;
  QTimer FTimer;
  TProject* FProject = nullptr;
  TIPNode* FUnit = nullptr;
  std::unique_ptr<TFileTransceiver> FFiles;
  std::unique_ptr<TUnitActions> FActions;
  QPointer<TReplaceUnitForm> FForm;
};
