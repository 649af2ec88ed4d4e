/*
 * Lets the user choose a firmware package and the nodes to upgrade, with optional pilot units and
 * skipping of units at the current version. All choices live in FSelection, which is built from
 * the project. The widgets write into it through their signals: Select ticks go to the rows, the
 * spin box to Pilots and the check box to SkipCurrent. OK validates and confirms before accept(),
 * and the caller then reads Selection().
 */
#include "ui/download/UpgradeSelForm.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/EngineText.h"
#include "i18n/Messages.h"
#include "ui/download/SyncDisplay.h"
#include "ui/widgets/QtText.h"

// Members are initialised in declaration order, and FSelection is built from the project before
// the grid reads its rows.
TUpgradeSelForm::TUpgradeSelForm(TProject& project, QWidget* parent)
    : QDialog(parent),
      FSelection(project),
      FFileLabel(new QLabel(this)),
      FFile(new QLineEdit(this)),
      FBrowse(new QToolButton(this)),
      FGrid(new QTableWidget(this)),
      FSelAll(new QPushButton(this)),
      FUnSelAll(new QPushButton(this)),
      FOK(new QPushButton(this)),
      FCancel(new QPushButton(this)),
      FPackageInfo(new QLabel(this)),
      FPilotLabel(new QLabel(this)),
      FPilots(new QSpinBox(this)),
      FSkipCurrent(new QCheckBox(this)) {
  setObjectName("UpgradeSelForm");
  FFile->setReadOnly(true);
  FBrowse->setText("...");
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(FFileLabel);
  fileRow->addWidget(FFile, 1);
  fileRow->addWidget(FBrowse);

  // Grid row i shows FSelection.Rows()[i]; the rows are laid out only here, so the grid's row
  // index is the index into Rows().
  const auto& rows = FSelection.Rows();
  FGrid->setColumnCount(7);
  FGrid->setRowCount(static_cast<int>(rows.size()));
  FGrid->setColumnHidden(colID, true);
  FGrid->verticalHeader()->hide();
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->horizontalHeader()->setStretchLastSection(true);
  // FFilling marks changes made by code; the itemChanged handler ignores them, and ShowSelects
  // sets the flag too.
  FFilling = true;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const TUpgradeSelRow& r = rows[i];
    SetUnitCells(FGrid, i, r.NodeID, r.IP, r.Name);
    FGrid->setItem(i, colID, new QTableWidgetItem(Q(r.ID)));
    FGrid->setItem(i, colNodeType, new QTableWidgetItem(Q(r.NodeType)));
    FGrid->setItem(i, colDevType, new QTableWidgetItem(Q(r.DevType)));
  }
  FFilling = false;
  connect(FGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // Only ticks in the Select column reach FSelection, and the row index is checked against the
    // row count first.
    if (FFilling || item->column() != colSelect) return;
    auto& rows = FSelection.Rows();
    if (item->row() < static_cast<int>(rows.size())) rows[item->row()].Select = item->checkState() == Qt::Checked;
  });

  auto* buttons = new QHBoxLayout;
  // autoDefault is off so that Enter does not press these buttons; OK keeps its default behaviour.
  for (QPushButton* b : {FSelAll, FUnSelAll}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  buttons->addWidget(FOK);
  FCancel->setAutoDefault(false);
  buttons->addWidget(FCancel);
  // The staged rollout: pilots first, units at the version left out.
  FPilots->setRange(0, 9999);
  FPilots->setObjectName("PilotUnits");
  FSkipCurrent->setObjectName("SkipCurrent");
  FPilotLabel->setBuddy(FPilots);
  auto* stageRow = new QHBoxLayout;
  stageRow->addWidget(FPilotLabel);
  stageRow->addWidget(FPilots);
  stageRow->addSpacing(24);
  stageRow->addWidget(FSkipCurrent);
  stageRow->addStretch(1);
  connect(FPilots, &QSpinBox::valueChanged, this, [this](int n) { FSelection.Pilots = n; });
  connect(FSkipCurrent, &QCheckBox::toggled, this, [this](bool on) { FSelection.SkipCurrent = on; });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fileRow);
  layout->addWidget(FPackageInfo);
  layout->addLayout(stageRow);
  layout->addWidget(FGrid);
  layout->addLayout(buttons);

  connect(FBrowse, &QToolButton::clicked, this, [this] { RunUserCommand([this] { BrowseClicked(); }); });
  connect(FSelAll, &QPushButton::clicked, this, [this] { SelectAll(true); });
  connect(FUnSelAll, &QPushButton::clicked, this, [this] { SelectAll(false); });
  connect(FOK, &QPushButton::clicked, this, [this] { RunUserCommand([this] { OKClicked(); }); });
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  ApplyLanguage();
  // Columns are sized after ApplyLanguage, so the widths fit the translated headers.
  FGrid->resizeColumnsToContents();
  resize(900, 460);
}

void TUpgradeSelForm::ApplyLanguage() {
  setWindowTitle(L("DM_LABEL_SelUpgradeNode"));
  FFileLabel->setText(L("DM_LABEL_Firmware"));
  FGrid->setHorizontalHeaderLabels({L("DM_LABEL_Select"), L("DM_LABEL_NodeID"), L("DM_LABEL_IP"), L("DM_LABEL_Name"),
                                    "ID", L("DM_LABEL_NodeType"), L("DM_LABEL_DevType")});
  FSelAll->setText(L("DM_Btn_SelAll"));
  FUnSelAll->setText(L("DM_Btn_UnSelAll"));
  FOK->setText(L("APP_Btn_OK"));
  FCancel->setText(L("APP_Btn_Cancel"));
  FPackageInfo->setText(Q(FSelection.PackageText()));
  FPilotLabel->setText(L("DM_FLT_Pilots"));
  FSkipCurrent->setText(L("DM_FLT_SkipCurrent"));
}

void TUpgradeSelForm::BrowseClicked() {
  // AskFirmwareFile replaces the file dialog in tests. An empty result, such as a cancelled
  // dialog, leaves the current choice as it is.
  QString file = AskFirmwareFile
                     ? AskFirmwareFile()
                     : QFileDialog::getOpenFileName(this, QString(), QString(), "Firmware (*.zip);;All File (*)");
  if (!file.isEmpty()) ChooseFile(file);
}

void TUpgradeSelForm::ChooseFile(const QString& path) {
  // A refused package leaves the earlier choice and the ticked units as they were.
  if (!FSelection.ChoosePackage(PathS(path))) ErrorMsg(EngineText("DM_ERR_BadFirmware", "Bad firmware file!"));
  // Both fields show what FSelection holds afterwards, which after a refused package is still the
  // earlier one.
  FFile->setText(Q(FSelection.Package()));
  FPackageInfo->setText(Q(FSelection.PackageText()));
}

void TUpgradeSelForm::OKClicked() {
  // CheckOK returns an empty string when the choices pass, or otherwise the reason, which is
  // shown.
  const std::string why = FSelection.CheckOK();
  if (!why.empty()) ErrorMsg(why);
  // Answering No to the confirmation leaves the window open with every choice kept.
  if (!GetYN(FSelection.ConfirmText())) return;  // the window stays, choices kept
  accept();
}

void TUpgradeSelForm::SelectAll(bool on) {
  FSelection.SelectAll(on);
  ShowSelects();
}

void TUpgradeSelForm::ShowSelects() {
  // FFilling keeps the check states set here from being written back into FSelection through
  // itemChanged.
  FFilling = true;
  const auto& rows = FSelection.Rows();
  for (int i = 0; i < static_cast<int>(rows.size()); ++i)
    FGrid->item(i, colSelect)->setCheckState(rows[i].Select ? Qt::Checked : Qt::Unchecked);
  FFilling = false;
}
