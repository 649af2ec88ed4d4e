#pragma once
// What the property page and the parameter page of a device share: the title
// bar with the device model, the transfer controls, the grid, the "No
// Assigned Device Type" panel and the three 50 ms transfer timers over the
// page logic (TDevicePage).
#include <QPointer>
#include <QTimer>
#include <memory>
#include <string>

#include "library/DevicePage.h"
#include "ui/device/DeviceContentFrame.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TBaseContentFrame;
class TBulkApplyForm;
class TParamCompareForm;
class TPropertyGrid;

class TDeviceValuePage : public TDevicePageSlot {
  Q_OBJECT
public:
  static constexpr int kTransferInterval = 50;  // ms

  TDeviceValuePage(TParamType kind, int captionWidth, QWidget* parent = nullptr);
  // Stores the values first when they changed.
  ~TDeviceValuePage() override;

  void SetDevice(const TDeviceIdentity& device, TBaseDeviceNode* node, TProject* project) override;
  // Loads the view (none for an empty ID) and the stored values.
  void LoadView(const std::string& viewID) override;
  void ApplyLanguage() override;
  // Commits pending edits and stores what changed.
  void QueryLeave() override;

  TDevicePage& Logic() { return *FPage; }
  const std::string& ViewID() const { return FPage->ViewID(); }
  bool Loaded() const { return FLoaded; }
  bool HasView() const { return FPage->HasView(); }
  bool NoDeviceTypeShown() const;
  bool Transferring() const { return FPage->Running(); }

  TPropertyGrid* Grid() const { return FGrid; }
  QLabel* DeviceModelLabel() const { return FDeviceModel; }
  QToolButton* UploadButton() const { return FUpload; }
  QToolButton* DownloadAllButton() const { return FDownloadAll; }
  QToolButton* DownloadModifiedButton() const { return FDownloadModified; }
  QPushButton* StopButton() const { return FStop; }
  QProgressBar* ProgressBar() const { return FProgress; }
  QLabel* ProgressLabel() const { return FProgressLabel; }

  void StartUpload();
  void StartDownloadAll();
  void StartDownloadModified();
  void StopTransfer();  // the Stop button: no message

  // "Compare…" (both pages) and "Apply to Other Units…" (parameter page):
  // the page's edits are stored first; the window is the page's, modal to
  // the program's window, and gone when closed.
  QPushButton* CompareButton() const { return FCompareBtn; }
  QPushButton* BulkApplyButton() const { return FBulkApplyBtn; }
  TParamCompareForm* OpenCompare();
  TBulkApplyForm* OpenBulkApply();

signals:
  // A transfer ended (succeeded, failed or stopped).
  void TransferEnded();

private:
  void Start(void (TDevicePage::*start)(), QTimer& timer);
  void TimerTick();
  void EndTransferUi();
  void ShowProgress(bool running);
  void UpdateProgress();
  void ShowContent();
  void ReportChange();
  void ScheduleStore();
  void StoreNow();
  void HookEditNotifications();

  std::unique_ptr<IParamExchange> FExchange;  // before FPage: the page releases into it
  std::unique_ptr<TDevicePage> FPage;
  QPointer<TBaseContentFrame> FHost;
  TProject* FProject = nullptr;
  bool FLoaded = false;
  bool FLoadFailed = false;  // the stored values could not be read into the view
  bool FClosing = false;

  QStackedWidget* FStack;
  QLabel* FNoDevType;
  QLabel* FDeviceModelCaption;
  QLabel* FDeviceModel;
  QLabel* FProgressLabel;
  QProgressBar* FProgress;
  QPushButton* FStop;
  QToolButton* FUpload;
  QToolButton* FDownloadAll;
  QToolButton* FDownloadModified;
  QPushButton* FCompareBtn;
  QPushButton* FBulkApplyBtn;
  TPropertyGrid* FGrid;
  QTimer FUploadTimer, FDownloadAllTimer, FDownloadModifiedTimer;
  QTimer FStoreTimer;  // stores edits once control is back in the event loop
};
