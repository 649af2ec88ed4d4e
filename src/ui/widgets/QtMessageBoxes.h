#pragma once
// The message boxes of the desktop program: modal boxes owned by the active
// window, or by the main window when none is active.
#include <QPointer>
#include <QWidget>

#include "i18n/Messages.h"

class TQtMessageBoxes : public IMessageBoxes {
public:
  void SetMainWindow(QWidget* w) { FMainWindow = w; }
  void ShowError(const std::string& text) override;
  void ShowMessage(const std::string& text) override;
  bool AskYN(const std::string& text) override;
  TYNCAnswer AskYNC(const std::string& text) override;

private:
  QWidget* Owner() const;
  QPointer<QWidget> FMainWindow;
};
