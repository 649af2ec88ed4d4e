/*
 * Shows each box modally, parented to whatever Owner picks, and turns the pressed button into the
 * answer type the interface expects.
 */
#include "ui/widgets/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/widgets/QtText.h"

// A modal dialog comes before the active window so that a box raised from it stacks on top;
// FMainWindow is a QPointer, so it yields null once the main window is gone.
QWidget* TQtMessageBoxes::Owner() const {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  if (QWidget* w = QApplication::activeWindow()) return w;
  return FMainWindow.data();
}

void TQtMessageBoxes::ShowError(const std::string& text) {
  QMessageBox::critical(Owner(), L("APP_ErrorTitle"), Q(text), QMessageBox::Ok);
}

void TQtMessageBoxes::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QString(), Q(text), QMessageBox::Ok, Owner());
  box.exec();
}

bool TQtMessageBoxes::AskYN(const std::string& text) {
  return QMessageBox::question(Owner(), L("APP_ConfirmTitle"), Q(text), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

TYNCAnswer TQtMessageBoxes::AskYNC(const std::string& text) {
  auto r = QMessageBox::question(Owner(), L("APP_ConfirmTitle"), Q(text),
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
  if (r == QMessageBox::Yes) return TYNCAnswer::Yes;
  if (r == QMessageBox::No) return TYNCAnswer::No;
  return TYNCAnswer::Cancel;
}
