/*
 * Builds the utility page of a device frame: a two-column grid of caption-keyed buttons, a hidden
 * progress bar and a selectable result label. Each click runs through RunUserCommand. The three
 * table actions go to a TUnitActions, created on first use for the current project and unit; a 100
 * ms timer then polls it until it stops being busy. Replace keeps one TReplaceUnitForm at a time,
 * and Compare hands off to OnCompare.
 */
#include "ui/device/UnitUtilityPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "i18n/Messages.h"
#include "net/FileTransceiver.h"
#include "net/IPNodeSearch.h"
#include "ui/device/ReplaceUnitForm.h"
#include "ui/project/ContentFrame.h"
#include "ui/widgets/QtText.h"

TUnitUtilityPage::TUnitUtilityPage(bool unit, QWidget* parent) : TContentPage(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 24, 24, 24);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(10);
  outer->addLayout(grid);
  // A station page gets only Compare; a unit page puts Compare last, after the four unit buttons.
  std::vector<const char*> keys{"DM_RPL_BtnCompare"};
  if (unit) keys = {"DM_RPL_BtnReplace", "DM_RPL_BtnDownloadAll", "DM_RPL_BtnCheckAll", "DM_RPL_BtnFirmware",
                    "DM_RPL_BtnCompare"};
  int i = 0;
  for (const char* key : keys) {
    QPushButton* b = FButtons.Add(this, key);
    b->setMinimumSize(240, 36);
    // Two buttons per row: with five keys, index 4 (Compare) lands at row 2, column 0.
    grid->addWidget(b, i / 2, i % 2);
    ++i;
  }
  // The empty third column takes the spare width, so the buttons stay packed at the left.
  grid->setColumnStretch(2, 1);
  FBar = new QProgressBar(this);
  FBar->setRange(0, 100);
  FBar->setVisible(false);
  FResult = new QLabel(this);
  FResult->setWordWrap(true);
  FResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
  outer->addWidget(FBar);
  outer->addWidget(FResult);
  outer->addStretch(1);

  connect(Button("DM_RPL_BtnCompare"), &QPushButton::clicked, this, [this] {
    RunUserCommand([this] {
      if (OnCompare) OnCompare();
    });
  });
  if (unit) {
    connect(Button("DM_RPL_BtnReplace"), &QPushButton::clicked, this, [this] { RunUserCommand([this] { OpenReplace(); }); });
    const std::pair<const char*, TUnitActions::TAction> actions[] = {{"DM_RPL_BtnDownloadAll", TUnitActions::Download},
                                                                     {"DM_RPL_BtnCheckAll", TUnitActions::Check},
                                                                     {"DM_RPL_BtnFirmware", TUnitActions::FirmwareVersion}};
    for (const auto& [key, action] : actions)
      connect(Button(key), &QPushButton::clicked, this, [this, a = action] { RunUserCommand([this, a] { StartAction(a); }); });
  }
  FTimer.setInterval(100);
  connect(&FTimer, &QTimer::timeout, this, [this] { RunUserCommand([this] { Tick(); }); });
  ApplyLanguage();
}

TUnitUtilityPage::~TUnitUtilityPage() {
  FTimer.stop();
  // FForm is a QPointer, so once a closed form has deleted itself this deletes null.
  delete FForm;  // stops a run before the unit's actions go
  FActions.reset();
}

void TUnitUtilityPage::SetUnit(TProject* project, TIPNode* unit) {
  // Switching unit stops a running action and drops it, so the next StartAction builds
  // TUnitActions for the new unit; FFiles is kept.
  if (FActions && FActions->Busy()) FActions->Stop();
  FActions.reset();
  FProject = project;
  FUnit = unit;
  FResult->clear();
  FBar->setVisible(false);
}

void TUnitUtilityPage::ApplyLanguage() { FButtons.ApplyLanguage(); }

void TUnitUtilityPage::StartAction(TUnitActions::TAction action) {
  if (!FProject || !FUnit || (FActions && FActions->Busy())) return;
  // The tables come from the project as it is now: nothing still typed may be left out.
  if (!CommitContentFrameOf(this)) return;
  if (!FFiles) FFiles = std::make_unique<TFileTransceiver>();
  if (!FFiles->Open()) ErrorMsg(LangStr("DM_ERR_CANT_OPEN_RES_PORT"));
  if (!FActions)
    FActions = std::make_unique<TUnitActions>(*FProject, *FUnit, *FFiles, TDiscoveryOptions::FromRuntime().BindAddress);
  const bool started = FActions->Start(action);
  FBar->setValue(0);
  // The firmware-version read shows no bar, only its result text.
  FBar->setVisible(started && action != TUnitActions::FirmwareVersion);
  FResult->setText(Q(FActions->Text()));
  FButtons.SetAllEnabled(!started, "DM_RPL_BtnCompare");
  if (started) FTimer.start();
}

void TUnitUtilityPage::Tick() {
  // A tick that finds no actions (after SetUnit) only stops the timer.
  if (!FActions) return FTimer.stop();
  FActions->Tick();
  FBar->setValue(FActions->Progress());
  FResult->setText(Q(FActions->Text()));
  if (FActions->Busy()) return;
  FTimer.stop();
  FButtons.SetAllEnabled(true);
}

void TUnitUtilityPage::OpenReplace() {
  if (!FProject || !FUnit) return;
  if (!CommitContentFrameOf(this)) return;
  // An open form is reused and rescanned; WA_DeleteOnClose deletes it on close, the QPointer turns
  // null, and the next click builds a new one.
  if (!FForm) {
    FForm = new TReplaceUnitForm(*FProject, *FUnit, this);
    FForm->setAttribute(Qt::WA_DeleteOnClose);
  }
  FForm->show();
  FForm->raise();
  FForm->Scan();
}
