/*
 * Edits the project's name, description, mark and Unicode flag in place. SetProject loads the
 * fields with FLoading set, so the widget signals fired during loading do not count as edits.
 * After loading, each edit sets FModified, writes every field back through WriteBack, and calls
 * OnChange. QueryLeave and the destructor call WriteBack again; it does nothing unless something
 * was modified and a project is set.
 */
#include "ui/project/ProjectPropertyFrame.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "model/Project.h"
#include "ui/widgets/QtText.h"

TProjectPropertyFrame::TProjectPropertyFrame(QWidget* parent)
    : TContentPage(parent),
      FNameLabel(new QLabel(this)),
      FDescriptionLabel(new QLabel(this)),
      FMarkLabel(new QLabel(this)),
      FName(new QLineEdit(this)),
      FDescription(new QPlainTextEdit(this)),
      FMark(new QPlainTextEdit(this)),
      FUnicode(new QCheckBox(this)) {
  auto* outer = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  outer->addLayout(form);
  outer->addStretch(1);
  outer->setContentsMargins(16, 16, 16, 16);
  form->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
  form->addRow(FNameLabel, FName);
  form->addRow(FDescriptionLabel, FDescription);
  form->addRow(FMarkLabel, FMark);
  form->addRow(QString(), FUnicode);
  // The name is cut at 128 characters while typing.
  FName->setMaxLength(128);
  FDescription->setMaximumHeight(140);
  FMark->setMaximumHeight(140);
  connect(FName, &QLineEdit::textChanged, this, [this] { Edited(); });
  connect(FDescription, &QPlainTextEdit::textChanged, this, [this] { Edited(); });
  connect(FMark, &QPlainTextEdit::textChanged, this, [this] { Edited(); });
  connect(FUnicode, &QCheckBox::toggled, this, [this] { Edited(); });
  ApplyLanguage();
}

// The frame's last values reach the project even when the frame is deleted without QueryLeave.
TProjectPropertyFrame::~TProjectPropertyFrame() { WriteBack(); }

void TProjectPropertyFrame::ApplyLanguage() {
  FNameLabel->setText(L("DM_LABEL_Name"));
  FDescriptionLabel->setText(L("DM_LABEL_Description"));
  FMarkLabel->setText(L("DM_LABEL_Mark"));
  FUnicode->setText(L("DM_LABEL_UnicodeEnable"));
}

void TProjectPropertyFrame::SetProject(TProject* project) {
  FProject = project;
  FLoading = true;
  FName->setText(project ? Q(project->Name) : QString());
  FDescription->setPlainText(project ? Q(project->Description) : QString());
  FMark->setPlainText(project ? Q(project->Brief) : QString());
  // With no project, all fields are emptied and the box is unchecked.
  FUnicode->setChecked(project && project->EnableUnicode);
  FLoading = false;
  // Cleared after loading, so WriteBack does nothing until the user edits a field.
  FModified = false;
}

void TProjectPropertyFrame::Edited() {
  if (FLoading) return;
  FModified = true;
  // Each edit goes to the project at once and marks it modified, so Save and
  // the close question never miss a change still shown on this page.
  WriteBack();
  if (OnChange) OnChange();
}

void TProjectPropertyFrame::QueryLeave() { WriteBack(); }

void TProjectPropertyFrame::WriteBack() {
  // Writes all four fields together, not only the one that changed.
  if (!FModified || !FProject) return;
  FProject->Name = S(FName->text());
  FProject->Description = S(FDescription->toPlainText());
  FProject->Brief = S(FMark->toPlainText());
  FProject->EnableUnicode = FUnicode->isChecked();
}
