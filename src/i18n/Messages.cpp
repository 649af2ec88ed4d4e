/*
 * Routes every box through one installed IMessageBoxes, falling back to a built-in one that prints
 * to stderr and answers questions negatively; ErrorMsg and RunUserCommand let a command stop after
 * its error box without showing a second.
 */
#include "i18n/Messages.h"

#include <iostream>

namespace {
class TStderrBoxes : public IMessageBoxes {
public:
  void ShowError(const std::string& text) override { std::cerr << text << "\n"; }
  void ShowMessage(const std::string& text) override { std::cerr << text << "\n"; }
  bool AskYN(const std::string& text) override {
    std::cerr << text << " [no]\n";
    return false;
  }
  TYNCAnswer AskYNC(const std::string& text) override {
    std::cerr << text << " [cancel]\n";
    return TYNCAnswer::Cancel;
  }
};
TStderrBoxes gDefaultBoxes;
IMessageBoxes* gBoxes = nullptr;
}  // namespace

void SetMessageBoxes(IMessageBoxes* boxes) { gBoxes = boxes; }
IMessageBoxes& MessageBoxes() { return gBoxes ? *gBoxes : gDefaultBoxes; }

void ErrorMsg(const std::string& text) {
  MessageBoxes().ShowError(text);
  throw EAbort(text);
}
void MsgBox(const std::string& text) { MessageBoxes().ShowMessage(text); }
bool GetYN(const std::string& text) { return MessageBoxes().AskYN(text); }
TYNCAnswer GetYNC(const std::string& text) { return MessageBoxes().AskYNC(text); }

bool RunUserCommand(const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (const EAbort&) {
    return false;
  } catch (const std::exception& e) {
    MessageBoxes().ShowError(e.what());
    return false;
  }
}
