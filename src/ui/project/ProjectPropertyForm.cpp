/*
 * Dialog that collects the values for a new project: name, description, mark, a three-part IP
 * segment, counts of three unit kinds and a Unicode flag. Data and SetData move these values
 * between the widgets and a TNewProjectData. SaveClicked checks them through CheckNewProjectData,
 * using message texts in the current language. ApplyLanguage fills in all visible text, so it runs
 * at the end of the constructor and again after a language switch.
 */
#include "ui/project/ProjectPropertyForm.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "i18n/Messages.h"
#include "ui/widgets/QtText.h"

namespace {
// Spin box limited to 0..max. A value outside that range is clamped by QSpinBox.
QSpinBox* Spin(QWidget* parent, int max, int value) {
  auto* s = new QSpinBox(parent);
  s->setRange(0, max);
  s->setValue(value);
  return s;
}
}  // namespace

TProjectPropertyForm::TProjectPropertyForm(QWidget* parent)
    : QDialog(parent),
      FNameLabel(new QLabel(this)),
      FDescLabel(new QLabel(this)),
      FMarkLabel(new QLabel(this)),
      FSegLabel(new QLabel(this)),
      FGULabel(new QLabel(this)),
      FCSLabel(new QLabel(this)),
      FDSIMLabel(new QLabel(this)),
      FName(new QLineEdit(this)),
      FDescription(new QPlainTextEdit(this)),
      FMark(new QPlainTextEdit(this)),
      FGUCount(Spin(this, kMaxGUCount, 0)),
      FCSCount(Spin(this, kMaxCSCount, 0)),
      FDSIMCount(Spin(this, kMaxDSIMCount, 0)),
      FUnicode(new QCheckBox(this)),
      FSave(new QPushButton(this)),
      FCancel(new QPushButton(this)) {
  // A default-built TNewProjectData provides only the starting segment values. The counts start at
  // 0 until SetData is called.
  TNewProjectData defaults;
  auto* seg = new QHBoxLayout;
  // Each segment box is followed by a "." label, and a final "x" closes the row. The three boxes
  // are the fixed part of an address whose last part is left open.
  for (int i = 0; i < 3; ++i) {
    FSeg[i] = Spin(this, kMaxSegPart, defaults.Seg[i]);
    seg->addWidget(FSeg[i]);
    seg->addWidget(new QLabel(".", this));
  }
  seg->addWidget(new QLabel("x", this));
  seg->addStretch(1);
  FDescription->setMaximumHeight(80);
  FMark->setMaximumHeight(80);

  auto* form = new QFormLayout;
  form->addRow(FNameLabel, FName);
  form->addRow(FDescLabel, FDescription);
  form->addRow(FMarkLabel, FMark);
  form->addRow(FSegLabel, seg);
  form->addRow(FGULabel, FGUCount);
  form->addRow(FCSLabel, FCSCount);
  form->addRow(FDSIMLabel, FDSIMCount);
  form->addRow(QString(), FUnicode);
  FNameLabel->setBuddy(FName);
  FDescLabel->setBuddy(FDescription);
  FMarkLabel->setBuddy(FMark);
  // Clicking the segment label, or using its mnemonic, focuses the first of the three boxes.
  FSegLabel->setBuddy(FSeg[0]);
  FGULabel->setBuddy(FGUCount);
  FCSLabel->setBuddy(FCSCount);
  FDSIMLabel->setBuddy(FDSIMCount);  // so "&&" shows as "&"

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FSave);
  buttons->addWidget(FCancel);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(form);
  lay->addStretch(1);
  lay->addLayout(buttons);
  // Comma operator: both width limits apply to each of the three count boxes.
  for (QSpinBox* s : {FGUCount, FCSCount, FDSIMCount}) s->setMinimumWidth(90), s->setMaximumWidth(120);
  FSave->setDefault(true);
  // The check runs inside RunUserCommand, so a failure during the check is reported there.
  connect(FSave, &QPushButton::clicked, this, [this] { RunUserCommand([this] { SaveClicked(); }); });
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(460, 430);
  ApplyLanguage();
}

void TProjectPropertyForm::ApplyLanguage() {
  setWindowTitle(L("DM_LABEL_ProjectProp"));
  FNameLabel->setText(L("DM_LABEL_Name"));
  FDescLabel->setText(L("DM_LABEL_Description"));
  FMarkLabel->setText(L("DM_LABEL_Mark"));
  FSegLabel->setText(L("DM_LABEL_IPSeg"));
  FGULabel->setText(L("DM_LABEL_GUCount"));
  FCSLabel->setText(L("DM_LABEL_CSCount"));
  FDSIMLabel->setText(L("DM_LABEL_DSIMCount"));
  FUnicode->setText(L("DM_LABEL_UnicodeEnable"));
  FSave->setText(L("DM_Btn_Save"));
  FCancel->setText(L("DM_Btn_Cancel"));
}

// Reads every field as currently shown. Texts are converted with S, and the spin boxes give values
// already within their ranges.
TNewProjectData TProjectPropertyForm::Data() const {
  TNewProjectData d;
  d.Name = S(FName->text());
  d.Description = S(FDescription->toPlainText());
  d.Mark = S(FMark->toPlainText());
  for (int i = 0; i < 3; ++i) d.Seg[i] = FSeg[i]->value();
  d.GUCount = FGUCount->value();
  d.CSCount = FCSCount->value();
  d.DSIMCount = FDSIMCount->value();
  d.EnableUnicode = FUnicode->isChecked();
  return d;
}

// The inverse of Data. Segment and count values beyond the spin ranges are clamped when shown.
void TProjectPropertyForm::SetData(const TNewProjectData& d) {
  FName->setText(Q(d.Name));
  FDescription->setPlainText(Q(d.Description));
  FMark->setPlainText(Q(d.Mark));
  for (int i = 0; i < 3; ++i) FSeg[i]->setValue(d.Seg[i]);
  FGUCount->setValue(d.GUCount);
  FCSCount->setValue(d.CSCount);
  FDSIMCount->setValue(d.DSIMCount);
  FUnicode->setChecked(d.EnableUnicode);
}

// The message texts are handed to CheckNewProjectData, so its reason comes in the current
// language. An empty result means the values passed the check.
void TProjectPropertyForm::SaveClicked() {
  TNewProjectTexts texts;
  texts.SegPart = LangStr("DM_TIP_NewProject_SegPart");
  texts.GUCount = LangStr("DM_TIP_NewProject_GUCount");
  texts.CSCount = LangStr("DM_TIP_NewProject_CSCount");
  texts.DSIMCount = LangStr("DM_TIP_NewProject_DSIMCount");
  texts.Range = LangStr("DM_TIP_NewProject_Range");
  texts.NodeIDClash = LangStr("DM_TIP_NewProject_NodeIDClash");
  texts.NodeIDsClash = LangStr("DM_TIP_NewProject_NodeIDsClash");
  std::string problem = CheckNewProjectData(Data(), texts);
  if (!problem.empty()) ErrorMsg(problem);
  accept();
}
