/*
 * The shared body of the property and parameter pages: a stack that holds the content (model
 * caption, transfer bar and grid) and a no-device-type panel. SetDevice gives TDevicePage the
 * device address, the node ID, the project's store and a fresh exchange; LoadView then loads the
 * chosen view and builds the grid from its rows. Each of the three transfers has its own timer,
 * which polls Tick until the transfer stops; EndTransferUi then restores the controls. Edits and
 * ended transfers schedule a zero-delay store, and QueryLeave and the destructor flush any store
 * still pending. Change reports go to the nearest ancestor content frame.
 */
#include "ui/device/DeviceValuePage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "i18n/Notice.h"
#include "i18n/Messages.h"
#include "model/DeviceNode.h"
#include "model/Project.h"
#include "ui/device/DeviceExchange.h"
#include "ui/device/PropertyGrid.h"
#include "ui/project/ContentFrame.h"
#include "ui/widgets/QtText.h"
#include "ui/widgets/StandardIcons.h"
#include "ui/widgets/WindowKeys.h"

namespace {

// The button shows its icon only, at 22 pixels and auto-raised; the object name lets it be found
// with findChild.
QToolButton* ImageButton(QWidget* parent, QStyle::StandardPixmap icon, const char* name) {
  auto* b = new QToolButton(parent);
  b->setIcon(StandardIcon(icon));
  b->setIconSize(QSize(22, 22));
  b->setAutoRaise(true);
  b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  b->setObjectName(name);
  return b;
}

}  // namespace

// The stack's page order matters: the content is index 0 and FNoDevType is index 1, and
// ShowContent picks between them by index.
TDeviceValuePage::TDeviceValuePage(TParamType kind, int captionWidth, QWidget* parent)
    : TDevicePageSlot(parent),
      FPage(std::make_unique<TDevicePage>(kind)),
      FStack(new QStackedWidget(this)),
      FNoDevType(new QLabel),
      FDeviceModelCaption(new QLabel),
      FDeviceModel(new QLabel),
      FProgressLabel(new QLabel("Progress:")),
      FProgress(new QProgressBar),
      FStop(new QPushButton),
      FCompareBtn(new QPushButton),
      FBulkApplyBtn(new QPushButton),
      FGrid(new TPropertyGrid) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(FStack);

  auto* content = new QWidget;
  auto* contentLay = new QVBoxLayout(content);
  contentLay->setContentsMargins(0, 0, 0, 0);
  contentLay->setSpacing(2);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(8, 4, 8, 4);
  QFont big = FDeviceModel->font();
  big.setBold(true);
  // The device model text is 1.4 times the normal point size.
  big.setPointSizeF(big.pointSizeF() * 1.4);
  FDeviceModel->setFont(big);
  FDeviceModel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  FProgress->setTextVisible(true);
  FProgress->setMinimumWidth(160);
  FUpload = ImageButton(content, QStyle::SP_ArrowUp, "Upload");
  FDownloadAll = ImageButton(content, QStyle::SP_ArrowDown, "DownloadAll");
  FDownloadModified = ImageButton(content, QStyle::SP_DialogApplyButton, "DownloadModified");
  bar->addWidget(FDeviceModelCaption);
  bar->addSpacing(8);
  bar->addWidget(FDeviceModel);
  bar->addStretch(1);
  bar->addWidget(FProgressLabel);
  bar->addWidget(FProgress);
  bar->addWidget(FStop);
  bar->addWidget(FUpload);
  bar->addWidget(FDownloadAll);
  bar->addWidget(FDownloadModified);
  FCompareBtn->setObjectName("Btn_ParamCompare");
  FBulkApplyBtn->setObjectName("Btn_BulkApply");
  FBulkApplyBtn->setVisible(kind == ptParameter);  // units share parameters, not identities
  bar->addWidget(FCompareBtn);
  bar->addWidget(FBulkApplyBtn);
  contentLay->addLayout(bar);
  contentLay->addWidget(FGrid, 1);
  FGrid->SetCaptionWidth(captionWidth);
  // The content becomes stack index 0.
  FStack->addWidget(content);

  FNoDevType->setAlignment(Qt::AlignCenter);
  QFont panelFont = FNoDevType->font();
  panelFont.setPointSizeF(panelFont.pointSizeF() * 1.3);
  FNoDevType->setFont(panelFont);
  // The no-device-type panel becomes stack index 1.
  FStack->addWidget(FNoDevType);

  // All three timers call the same TimerTick. Which one is active matters only to EndTransferUi's
  // check of whether a transfer was shown.
  for (QTimer* t : {&FUploadTimer, &FDownloadAllTimer, &FDownloadModifiedTimer}) {
    t->setInterval(kTransferInterval);
    connect(t, &QTimer::timeout, this, [this] { TimerTick(); });
  }
  FStoreTimer.setSingleShot(true);
  // A zero-delay single shot fires once control returns to the event loop, so several edits in one
  // pass lead to a single store.
  FStoreTimer.setInterval(0);
  connect(&FStoreTimer, &QTimer::timeout, this, [this] { StoreNow(); });

  BindButtonKey(FUpload, "DM_Btn_Upload");
  connect(FUpload, &QToolButton::clicked, this, [this] { StartUpload(); });
  connect(FDownloadAll, &QToolButton::clicked, this, [this] { StartDownloadAll(); });
  connect(FDownloadModified, &QToolButton::clicked, this, [this] { StartDownloadModified(); });
  connect(FStop, &QPushButton::clicked, this, [this] { StopTransfer(); });
  connect(FCompareBtn, &QPushButton::clicked, this, [this] { RunUserCommand([this] { OpenCompare(); }); });
  connect(FBulkApplyBtn, &QPushButton::clicked, this, [this] { RunUserCommand([this] { OpenBulkApply(); }); });

  // Transfer outcomes: the controls come back before the box is shown.
  FPage->OnMessage = [this](const std::string& text) {
    EndTransferUi();
    Notice(text);  // a success goes to the status bar
  };
  // Changes that TDevicePage reports are passed to the host frame.
  FPage->OnProjectChange = [this] { ReportChange(); };

  // The page starts with the transfer buttons showing and the progress controls hidden.
  ShowProgress(false);
  ShowContent();
  ApplyLanguage();
}

TDeviceValuePage::~TDeviceValuePage() {
  // FClosing stops ScheduleStore and ReportChange from doing anything during teardown.
  FClosing = true;
  // All timers stop so that none fires into a page being destroyed.
  for (QTimer* t : {&FUploadTimer, &FDownloadAllTimer, &FDownloadModifiedTimer, &FStoreTimer}) t->stop();
  // The host is going too: every change was reported when it was stored, so
  // the last store needs no report.
  FPage->OnProjectChange = nullptr;
  // Messages raised during the final store are dropped, so EndTransferUi and Notice are not
  // called.
  FPage->OnMessage = [](const std::string&) {};
  FGrid->Clear();  // the editors let go of the rows before the rows go
  FPage.reset();   // stores the values when they changed
}

void TDeviceValuePage::SetDevice(const TDeviceIdentity& device, TBaseDeviceNode* node, TProject* project) {
  // A running transfer is stopped before the device changes under it.
  StopTransfer();
  FPage->FDevIP = device.DevIP;
  FPage->FDevAddr = device.DevAddr;
  // A null node gives an empty device ID, and a null project gives no store.
  FPage->FDeviceID = node ? node->ID : std::string();
  FPage->FStores = project ? &project->ValueStoreManager : nullptr;
  FProject = project;
  // The page's pointer is cleared before FExchange is replaced, so it never points at the old
  // exchange once that one is destroyed.
  FPage->FExchange = nullptr;
  // The result may be null; ShowContent then disables every transfer.
  FExchange = MakeDeviceExchange();
  FPage->FExchange = FExchange.get();
  FHost = nullptr;
  // The host is the nearest ancestor TBaseContentFrame at the time of this call. Without one,
  // ReportChange does nothing.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* frame = qobject_cast<TBaseContentFrame*>(w)) {
      FHost = frame;
      break;
    }
  }
}

void TDeviceValuePage::LoadView(const std::string& viewID) {
  // The grid is cleared before the view changes, so its editors let go of the old rows.
  StopTransfer();
  FGrid->Clear();
  FPage->SetViewID(viewID);
  FLoadFailed = false;
  try {
    FPage->LoadPage();
  } catch (...) {
    // Half-loaded values are neither shown, stored, nor sent: the page is
    // cut off from the project's store and offers no transfer.
    FPage->FStores = nullptr;
    FLoadFailed = true;
    FLoaded = true;
    ShowContent();
    // The no-type panel is already showing when the error goes on to the caller.
    throw;
  }
  FLoaded = true;
  FDeviceModel->setText(Q(FPage->DeviceModel()));
  FGrid->Build(FPage->Rows());
  HookEditNotifications();
  ShowContent();
}

void TDeviceValuePage::HookEditNotifications() {
  // Each edit is stored at once, so saving the project never misses a value
  // still shown on the page.
  for (const auto& r : FPage->Rows()) {
    // Rows without an editor, or rows that are not editable, never schedule a store.
    if (!r->Editor || !r->Editable) continue;
    // The editor's existing handler is kept and runs before the store is scheduled.
    TValueChangeNotifyEvent inner = r->Editor->OnValueChange;
    r->Editor->OnValueChange = [this, inner](int32_t id, const std::string& o, const std::string& n) {
      if (inner) inner(id, o, n);
      ScheduleStore();
    };
  }
}

void TDeviceValuePage::ApplyLanguage() {
  FDeviceModelCaption->setText(L("DM_LABEL_DeviceModel"));
  // The panel stays blank until a load has been tried, so it does not read as no device type while
  // the check is still running.
  FNoDevType->setText(FLoaded ? L("DM_LABEL_NoAssignedDevType") : QString());
  FStop->setText(L("DM_Btn_Stop"));
  FStop->setToolTip(L("DM_Btn_Stop"));
  FUpload->setToolTip(L("DM_Btn_Upload"));
  FUpload->setText(L("DM_Btn_Upload"));
  FDownloadAll->setToolTip(L("DM_Btn_DownloadAll"));
  FDownloadAll->setText(L("DM_Btn_DownloadAll"));
  FDownloadModified->setToolTip(L("DM_Btn_DownloadModify"));
  FDownloadModified->setText(L("DM_Btn_DownloadModify"));
  FCompareBtn->setText(L("DM_FLT_CompareBtn"));
  FBulkApplyBtn->setText(L("DM_FLT_BulkApplyBtn"));
  FPage->ApplyRowLanguage();
  FGrid->ApplyRowLanguage();
}

void TDeviceValuePage::QueryLeave() {
  if (!FPage->HasView()) return;
  // Committing first makes Modified() include a value still open in an editor.
  FPage->CommitEdits();
  // The store runs when there are changes or when a store is already scheduled; StoreNow also
  // cancels that pending store.
  if (FPage->Modified() || FStoreTimer.isActive()) StoreNow();
}

// The panel also shows after a failed load, not only for an empty view.
bool TDeviceValuePage::NoDeviceTypeShown() const { return FStack->currentWidget() == FNoDevType; }

void TDeviceValuePage::ShowContent() {
  FNoDevType->setText(FLoaded ? L("DM_LABEL_NoAssignedDevType") : QString());
  // For example, an empty view ID gives HasView() false, which selects index 1, the panel.
  FStack->setCurrentIndex(FPage->HasView() && !FLoadFailed ? 0 : 1);
  // Transfers need a view, a successful load and an exchange; compare and bulk apply also need a
  // project.
  const bool canTransfer = FPage->HasView() && !FLoadFailed && FExchange;
  for (QToolButton* b : {FUpload, FDownloadAll, FDownloadModified}) b->setEnabled(canTransfer);
  FCompareBtn->setEnabled(canTransfer && FProject);
  FBulkApplyBtn->setEnabled(canTransfer && FProject);
}

// ---- transfers ----------------------------------------------------------------------

void TDeviceValuePage::StartUpload() { Start(&TDevicePage::StartUpload, FUploadTimer); }
// Each start passes its TDevicePage method together with its own timer.
void TDeviceValuePage::StartDownloadAll() { Start(&TDevicePage::StartDownloadAll, FDownloadAllTimer); }
void TDeviceValuePage::StartDownloadModified() {
  Start(&TDevicePage::StartDownloadModified, FDownloadModifiedTimer);
}

void TDeviceValuePage::Start(void (TDevicePage::*start)(), QTimer& timer) {
  // A second start while a transfer is running is ignored.
  if (FPage->Running()) return;
  RunUserCommand([&] { (FPage.get()->*start)(); });
  // When the start threw or ended at once, no progress is shown and no timer runs.
  if (!FPage->Running()) return;
  ShowProgress(true);
  UpdateProgress();
  timer.start();
}

void TDeviceValuePage::TimerTick() {
  // After each tick, a running transfer updates its progress, and a stopped one restores the
  // controls.
  RunUserCommand([this] { FPage->Tick(); });
  if (FPage->Running()) UpdateProgress();
  else EndTransferUi();
}

void TDeviceValuePage::StopTransfer() {
  // Stopping when nothing runs is harmless: EndTransferUi returns early because no transfer timer
  // is active.
  FPage->Stop();
  EndTransferUi();
}

void TDeviceValuePage::EndTransferUi() {
  // This is true only when a transfer's progress was shown, so a stop with nothing running neither
  // stores nor emits the signal.
  const bool wasShown = FUploadTimer.isActive() || FDownloadAllTimer.isActive() || FDownloadModifiedTimer.isActive();
  for (QTimer* t : {&FUploadTimer, &FDownloadAllTimer, &FDownloadModifiedTimer}) t->stop();
  ShowProgress(false);
  if (!wasShown) return;
  // A completed upload leaves new values on the page: store them now too.
  if (FPage->Modified()) ScheduleStore();
  // The signal is sent only after a transfer that was shown.
  emit TransferEnded();
}

void TDeviceValuePage::ShowProgress(bool running) {
  FProgressLabel->setVisible(running);
  FProgress->setVisible(running);
  FStop->setVisible(running);
  for (QToolButton* b : {FUpload, FDownloadAll, FDownloadModified}) b->setVisible(!running);
  FCompareBtn->setVisible(!running);
  // Bulk apply returns only on parameter pages.
  FBulkApplyBtn->setVisible(!running && FPage->Kind() == ptParameter);
}

void TDeviceValuePage::UpdateProgress() {
  const int max = FPage->ProgressMax();
  // The range's upper end is at least 1, so a zero total still gives a normal bar. For example,
  // with max 0 and position 0 the range is 0 to 1, the value is 0 and the text reads "0 / 0".
  FProgress->setRange(0, std::max(1, max));
  // The bar value is clamped to the range, while the text shows the raw position.
  FProgress->setValue(std::min(FPage->ProgressPosition(), std::max(1, max)));
  FProgress->setFormat(QString("%1 / %2").arg(FPage->ProgressPosition()).arg(max));
}

// ---- store and project ---------------------------------------------------------------

void TDeviceValuePage::ScheduleStore() {
  // During destruction no store is scheduled.
  if (!FClosing) FStoreTimer.start();
}

void TDeviceValuePage::StoreNow() {
  // Stopping the timer keeps a pending store from running a second time.
  FStoreTimer.stop();
  if (FPage->HasView()) RunUserCommand([this] { FPage->SaveToStore(); });
}

void TDeviceValuePage::ReportChange() {
  // A change with no host, or one that arrives during teardown, is dropped.
  if (!FClosing && FHost) FHost->ProjectChange();
}
