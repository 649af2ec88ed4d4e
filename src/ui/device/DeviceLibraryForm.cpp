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
#include "library/ViewManager.h"
#include "model/Utility.h"
#include "ui/widgets/QtText.h"

namespace {
enum { colClass, colType, colVersion, colName, colID, colCount };
}

TViewFile* ImportOneView(const std::string& fileName) {
  std::filesystem::path path(fileName);
  TDeviceView view;
  std::string folder = path.parent_path().generic_string();
  view.FLibPath = folder.empty() ? std::string() : folder + "/";
  if (!view.LoadFromFile(path.filename().string())) ErrorMsg(LangStr("DM_ERR_InvalidDeviceView"));

  TViewManager& lib = ViewLib();
  auto entry = std::make_unique<TViewFile>();
  entry->FViewID = GetGUIDStr();
  entry->FViewName = view.ViewName();
  entry->FVersion = view.Define().Version();
  entry->FDeviceType = view.Define().DeviceName();
  entry->FDeviceClass = view.Define().DeviceClass();
  entry->FFileName = entry->FViewID + ".dvf";

  view.FLibPath = lib.FLibPath;
  view.SaveToFile(entry->FFileName);  // a write error leaves the catalog alone
  TViewFile* added = lib.Add(std::move(entry));
  try {
    lib.SaveLib();
  } catch (...) {
    // The catalog on disk does not know the view: take it back out.
    lib.DeleteByID(added->FViewID);
    throw;
  }
  return added;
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
  FTable->verticalHeader()->setDefaultSectionSize(FTable->fontMetrics().height() + 8);
  FTable->horizontalHeader()->setStretchLastSection(false);
  FTable->horizontalHeader()->setSectionResizeMode(colName, QHeaderView::Stretch);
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
  connect(FRemove, &QPushButton::clicked, this, [this] { RunUserCommand([this] { Btn_RemoveClick(); }); });
  connect(FClose, &QPushButton::clicked, this, &QDialog::accept);

  TViewManager& lib = ViewLib();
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
  QString file = AskViewFile ? AskViewFile()
                             : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                            "Device View File (*.dvf);;All File (*)");
  if (file.isEmpty()) return;
  TViewFile* entry = ImportOneView(PathS(file));
  AddRow(*entry);
  FTable->selectRow(FTable->rowCount() - 1);
}

void TDeviceLiberayForm::Btn_RemoveClick() {
  int r = FTable->currentRow();
  if (r < 0 || !FTable->item(r, colID)) return;  // nothing selected: nothing to remove
  if (!GetYN(LangStr("DM_TIP_QueryDeleteView"))) return;
  TViewManager& lib = ViewLib();
  lib.DeleteByID(S(FTable->item(r, colID)->text()));
  lib.SaveLib();
  FTable->removeRow(r);
}
