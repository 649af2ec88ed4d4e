/*
 * Asks for one node ID in a spin box and returns it through NewNodeID after OK.
 */
#include "ui/project/NewNodeIDForm.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/widgets/QtText.h"

TNewNodeIDForm::TNewNodeIDForm(QWidget* parent) : QDialog(parent), FNodeID(new QSpinBox(this)) {
  setWindowTitle(L("DM_LABEL_InputNewNodeID"));
  // The box starts at 1 and allows only 1 to 500, so any value read back lies in that range.
  FNodeID->setRange(1, 500);
  FNodeID->setValue(1);
  auto* form = new QFormLayout;
  form->addRow(L("DM_LABEL_NewNodeID"), FNodeID);
  auto* buttons = new QDialogButtonBox(this);
  connect(buttons->addButton(L("APP_Btn_OK"), QDialogButtonBox::AcceptRole), &QPushButton::clicked, this,
          &QDialog::accept);
  connect(buttons->addButton(L("APP_Btn_Cancel"), QDialogButtonBox::RejectRole), &QPushButton::clicked, this,
          &QDialog::reject);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(form);
  lay->addWidget(buttons);
}

// Read after exec(); the caller checks for Accepted before using it.
int TNewNodeIDForm::NewNodeID() const { return FNodeID->value(); }
