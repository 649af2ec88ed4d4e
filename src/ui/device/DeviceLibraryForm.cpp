/*
 * Lists one row per library view, with a hidden ID column that keys every lookup back into
 * ViewLib. Import gets a file name from AskViewFile when it is set, or else from an open dialog;
 * it then imports the file and appends and selects its row. Remove acts on the current row,
 * refuses views that are not removable, asks for confirmation, and drops the row only if
 * RemoveView succeeds. Both buttons run their action through RunUserCommand.
 */
#include "ui/device/DeviceLibraryForm.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "i18n/Messages.h"
#include "library/LibRuntime.h"
#include "library/LibraryOps.h"
#include "library/ViewManager.h"
#include "model/Utility.h"
#include "ui/widgets/QtText.h"
#include "ui/widgets/WindowKeys.h"

namespace {
// The column order must match the cells in AddRow and the header labels; colCount sizes the table.
enum { colClass, colType, colVersion, colName, colID, colCount };
}

TDeviceLiberayForm::TDeviceLiberayForm(QWidget* parent)
    : QDialog(parent),
      FTable(new QTableWidget(0, colCount, this)),
      FImport(new QPushButton(this)),
      FRemove(new QPushButton(this)),
      FClose(new QPushButton(this)) {
  FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  FTable->setSelectionMode(QAbstractItemView::SingleSelection);
  FTable->verticalHeader()->hide();
  // Each row is the font height plus 8 pixels tall.
  FTable->verticalHeader()->setDefaultSectionSize(FTable->fontMetrics().height() + 8);
  FTable->horizontalHeader()->setStretchLastSection(false);
  // The name column takes whatever width the fixed columns leave.
  FTable->horizontalHeader()->setSectionResizeMode(colName, QHeaderView::Stretch);
  // The ID column is hidden but still holds the view ID that Remove and the button check read.
  FTable->setColumnHidden(colID, true);
  FTable->setColumnWidth(colClass, 70);
  FTable->setColumnWidth(colType, 170);
  FTable->setColumnWidth(colVersion, 90);

  auto* bar = new QHBoxLayout;
  bar->addWidget(FImport);
  bar->addWidget(FRemove);
  bar->addStretch(1);
  bar->addWidget(FClose);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(FTable);
  lay->addLayout(bar);

  const QStyle* st = style();
  FImport->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
  FRemove->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
  connect(FImport, &QPushButton::clicked, this, [this] { RunUserCommand([this] { Btn_ImportClick(); }); });
  BindButtonKey(FRemove, "DM_Btn_Remove");
  connect(FRemove, &QPushButton::clicked, this, [this] { RunUserCommand([this] { Btn_RemoveClick(); }); });
  connect(FClose, &QPushButton::clicked, this, &QDialog::accept);
  // With a library of the user's own, shipped views are listed but stay.
  connect(FTable, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
    // With no current row (row -1) the lookup gives null, so Remove is disabled.
    const QTableWidgetItem* id = row >= 0 ? FTable->item(row, colID) : nullptr;
    const TViewFile* e = id ? ViewLib().GetViewByID(S(id->text())) : nullptr;
    FRemove->setEnabled(e && ViewLib().IsRemovable(*e));
  });

  TViewManager& lib = ViewLib();
  // Rows appear in ViewLib's order.
  for (int i = 0; i < lib.Count(); ++i) AddRow(*lib.Items(i));
  resize(720, 420);
  ApplyLanguage();
}

void TDeviceLiberayForm::ApplyLanguage() {
  setWindowTitle(L("DM_LABEL_DevLib"));
  FTable->setHorizontalHeaderLabels(
      {L("DM_LABEL_DevClass"), L("DM_LABEL_DevType"), L("DM_LABEL_Version"), L("DM_LABEL_ViewName"), "ID"});
  FImport->setText(L("DM_Btn_Import"));
  FRemove->setText(L("DM_Btn_Remove"));
  FClose->setText(L("DM_Btn_Close"));
}

void TDeviceLiberayForm::AddRow(const TViewFile& e) {
  int r = FTable->rowCount();
  FTable->insertRow(r);
  const std::string cells[colCount] = {e.FDeviceClass, e.FDeviceType, e.FVersion, e.FViewName, e.FViewID};
  for (int c = 0; c < colCount; ++c) FTable->setItem(r, c, new QTableWidgetItem(Q(cells[c])));
}

void TDeviceLiberayForm::Btn_ImportClick() {
  // When the test hook is set, it replaces the dialog; an empty result cancels the import.
  QString file = AskViewFile ? AskViewFile()
                             : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                            "Device View File (*.dvf);;All File (*)");
  if (file.isEmpty()) return;
  TViewFile* entry = ImportOneView(PathS(file));
  AddRow(*entry);
  // The new row is always the last row.
  FTable->selectRow(FTable->rowCount() - 1);
}

void TDeviceLiberayForm::Btn_RemoveClick() {
  int r = FTable->currentRow();
  if (r < 0 || !FTable->item(r, colID)) return;  // nothing selected: nothing to remove
  const TViewFile* e = ViewLib().GetViewByID(S(FTable->item(r, colID)->text()));
  // A view that ViewLib cannot find still goes on to the question and the removal attempt.
  if (e && !ViewLib().IsRemovable(*e)) return;  // a shipped view under the user's library
  if (!GetYN(LangStr("DM_TIP_QueryDeleteView"))) return;
  // The row goes only when RemoveView reports success, so the table stays in step with the
  // library.
  if (RemoveView(S(FTable->item(r, colID)->text()))) FTable->removeRow(r);
}
