/*
 * The batch IP dialog loads the project's IP nodes into a grid where only the Selected tick can be
 * edited. Four-box rows for the IP, mask and gateway start from the project's defaults. A type box
 * ticks or unticks every row of one node type. Rows() and Settings() read the ticks and the boxes,
 * and Assignments() feeds both to AssignBatchIP. TryAccept posts any pending grid edit, counts the
 * ticked rows and checks them against the start address before accepting.
 */
#include "ui/project/BatchIPAssignForm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "i18n/Messages.h"
#include "model/Project.h"
#include "shell/IPNodeGrid.h"
#include "shell/ProjectDefaults.h"
#include "ui/project/IPNodeConfigFrameColumns.h"
#include "ui/widgets/DataSetGrid.h"
#include "ui/widgets/QtText.h"

namespace {
// Builds four spin boxes separated by dots and stores them into the caller's array, each ranging
// from 0 to `max` and preset from `values`.
QWidget* Quad(QSpinBox* (&boxes)[4], const int (&values)[4], int max, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* lay = new QHBoxLayout(w);
  lay->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 4; ++i) {
    boxes[i] = new QSpinBox(w);
    boxes[i]->setRange(0, max);
    boxes[i]->setValue(values[i]);
    lay->addWidget(boxes[i]);
    if (i < 3) lay->addWidget(new QLabel(".", w));
  }
  return w;
}
}  // namespace

TBatchIPAssignForm::TBatchIPAssignForm(TProject& project, QWidget* parent)
    : QDialog(parent), FGrid(new TDataSetGrid(this)), FType(new QComboBox(this)) {
  DeclareBatchIPFields(FData);
  {
    TDataSetGrid::TInternalEdit internal(*FGrid);
    LoadIPNodeRows(FData, project);
  }
  // Only Selected can be changed here.
  for (int i = 0; i < FData.FieldCount(); ++i)
    if (FData.Fields(i).FieldName() != "Selected") FData.Fields(i).ReadOnly = true;
  FGrid->SetDataSet(&FData, BatchIPColumns());
  FGrid->SetChoices("Building", TextChoices(BuildingChoices(project)));

  TBatchIPSettings defaults = BatchIPDefaults(project);  // the project's own segment and mask
  auto* inputs = new QGridLayout;
  inputs->addWidget(new QLabel(L("DM_LABEL_IP"), this), 0, 0);
  // The IP boxes go up to 254, while the mask and gateway boxes go up to 255.
  inputs->addWidget(Quad(FIP, defaults.IP, 254, this), 0, 1);
  inputs->addWidget(new QLabel(L("DM_LABEL_NetMask"), this), 1, 0);
  inputs->addWidget(Quad(FMask, defaults.Mask, 255, this), 1, 1);
  inputs->addWidget(new QLabel(L("DM_LABEL_Gateway"), this), 2, 0);
  inputs->addWidget(Quad(FGateway, defaults.Gateway, 255, this), 2, 1);

  // Entries 1 to 5 of IPNodeTypeChoices are offered, each with its index as item data;
  // SelectByType compares that index with each row's NodeType.
  for (int t = 1; t <= 5; ++t) FType->addItem(Q(IPNodeTypeChoices()[t].Caption()), t);
  auto* sel = new QPushButton(L("DM_Btn_Select"), this);
  auto* unsel = new QPushButton(L("DM_Btn_UnSelect"), this);
  connect(sel, &QPushButton::clicked, this, [this] { RunUserCommand([this] { SelectByType(true); }); });
  connect(unsel, &QPushButton::clicked, this, [this] { RunUserCommand([this] { SelectByType(false); }); });
  auto* byType = new QHBoxLayout;
  byType->addWidget(new QLabel(L("DM_LABEL_SelByType"), this));
  byType->addWidget(FType);
  byType->addWidget(sel);
  byType->addWidget(unsel);
  byType->addStretch(1);

  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(L("APP_Btn_OK"), QDialogButtonBox::AcceptRole);
  auto* cancel = buttons->addButton(L("APP_Btn_Cancel"), QDialogButtonBox::RejectRole);
  connect(ok, &QPushButton::clicked, this, [this] { TryAccept(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* lay = new QVBoxLayout(this);
  lay->addWidget(new QLabel(L("DM_LABEL_BatchIPAssign_Start"), this));
  lay->addLayout(inputs);
  lay->addLayout(byType);
  lay->addWidget(FGrid, 1);
  lay->addWidget(buttons);
  resize(760, 520);
  ApplyLanguage();
}

// Members are destroyed before the base class deletes the child grid, so the grid is detached from
// FData before FData is gone.
TBatchIPAssignForm::~TBatchIPAssignForm() { FGrid->Detach(); }  // FData goes before the child widgets

void TBatchIPAssignForm::ApplyLanguage() {
  setWindowTitle(L("DM_LABEL_BatchIPConfiguration"));
  FGrid->ApplyLanguage();
}

// For example, with item data 3, every row whose NodeType is 3 gets Selected set to `on`, and rows
// with a null NodeType are left as they are.
void TBatchIPAssignForm::SelectByType(bool on) {
  const int type = FType->currentData().toInt();
  FGrid->WriteAllRows([&](TMyADODataSet& d) {
    const TField& t = d.FieldByName("NodeType");
    if (!t.IsNull() && t.AsInteger() == type) d.FieldByName("Selected").SetAsBoolean(on);
  });
}

// Reads the view rows in order. A Selected value that is null or not a bool counts as unticked,
// and the ID is turned to text by its field's FormatText.
std::vector<TBatchIPRow> TBatchIPAssignForm::Rows() const {
  std::vector<TBatchIPRow> rows;
  const int id = FData.FieldByName("ID").Index(), sel = FData.FieldByName("Selected").Index();
  for (int r = 0; r < FData.ViewRowCount(); ++r) {
    const TFieldValue& v = FData.ViewValue(r, sel);
    auto* b = std::get_if<bool>(&v);
    rows.push_back({FData.Fields(id).FormatText(FData.ViewValue(r, id)), b && *b});
  }
  return rows;
}

TBatchIPSettings TBatchIPAssignForm::Settings() const {
  TBatchIPSettings s;
  for (int i = 0; i < 4; ++i) {
    s.IP[i] = FIP[i]->value();
    s.Mask[i] = FMask[i]->value();
    s.Gateway[i] = FGateway[i]->value();
  }
  return s;
}

// EAbort ends the command when the edited row cannot be posted; accept() runs only when
// RunUserCommand reports success.
bool TBatchIPAssignForm::TryAccept() {
  bool ok = RunUserCommand([this] {
    if (!FGrid->PostPending()) throw EAbort("pending row");
    int selected = 0;
    for (const auto& r : Rows()) selected += r.Selected ? 1 : 0;
    // CheckBatchIP receives the ticked count and the start address's last box; a non-empty message
    // is reported through ErrorMsg.
    std::string msg = CheckBatchIP(selected, FIP[3]->value());
    if (!msg.empty()) ErrorMsg(msg);
  });
  if (ok) accept();
  return ok;
}
