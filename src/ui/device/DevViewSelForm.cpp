/*
 * Lets the user pick one of several view files in a single-selection table of names and versions.
 * A hidden ID column carries each view's ID. The static SelView passes this dialog, as the
 * chooser, to the free SelView, which supplies the list of views. OK or a double-click accepts,
 * and the current row's ID is returned; cancelling, or having no row, returns an empty string.
 */
#include "ui/device/DevViewSelForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "library/DevicePage.h"
#include "library/ViewManager.h"
#include "ui/widgets/QtText.h"
#include "ui/widgets/WindowKeys.h"

namespace {
// colCount follows the last column, so it is the number of columns.
enum { colName, colVersion, colID, colCount };
}

TDevViewSelForm::TDevViewSelForm(const std::vector<TViewFile*>& views, QWidget* parent)
    : QDialog(parent), FTable(new QTableWidget(0, colCount, this)), FOk(new QPushButton(this)) {
  FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  FTable->setSelectionMode(QAbstractItemView::SingleSelection);
  FTable->verticalHeader()->hide();
  FTable->horizontalHeader()->setSectionResizeMode(colName, QHeaderView::Stretch);
  // Hidden from the user but still read by SelectedViewID.
  FTable->setColumnHidden(colID, true);
  FTable->setColumnWidth(colVersion, 110);
  for (const TViewFile* v : views) {
    const int r = FTable->rowCount();
    FTable->insertRow(r);
    FTable->setItem(r, colName, new QTableWidgetItem(Q(v->ViewName())));
    FTable->setItem(r, colVersion, new QTableWidgetItem(Q(v->Version())));
    FTable->setItem(r, colID, new QTableWidgetItem(Q(v->ViewID())));
  }
  // The first row is preselected so OK works at once.
  if (FTable->rowCount() > 0) FTable->selectRow(0);

  auto* bar = new QHBoxLayout;
  bar->addStretch(1);
  bar->addWidget(FOk);
  AddCancelButton(this, bar);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(FTable);
  lay->addLayout(bar);
  FOk->setDefault(true);
  connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(FTable, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
  resize(460, 280);
  ApplyLanguage();
}

void TDevViewSelForm::ApplyLanguage() {
  setWindowTitle(L("DM_LABEL_SelDeviceVersion"));
  // The ID header is not translated.
  FTable->setHorizontalHeaderLabels({L("DM_LABEL_ViewName"), L("DM_LABEL_Version"), "ID"});
  FOk->setText(L("APP_Btn_OK"));
}

std::string TDevViewSelForm::SelectedViewID() const {
  const int r = FTable->currentRow();
  // With no current row, or no item in its ID cell, the result is empty.
  if (r < 0 || !FTable->item(r, colID)) return {};
  return S(FTable->item(r, colID)->text());
}

std::string TDevViewSelForm::SelView(const std::string& deviceType, const std::string& deviceClass,
                                     QWidget* parent) {
  // Each call of the chooser builds a fresh modal dialog under `parent`; a cancel yields an empty
  // ID.
  return ::SelView(deviceType, deviceClass, [parent](const std::vector<TViewFile*>& views) {
    TDevViewSelForm form(views, parent);
    if (form.exec() != QDialog::Accepted) return std::string();
    return form.SelectedViewID();
  });
}
