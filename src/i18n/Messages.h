#pragma once
// The four message boxes every command uses for errors and questions. The core
// only sees this interface; the desktop program installs a Qt implementation,
// the CLI and the tests a scripted one.
#include <stdexcept>
#include <string>

// Thrown by ErrorMsg after its box was shown: ends the current command silently.
// The event loop's handler (and the CLI) catch it before std::exception.
class EAbort : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;  // what() is the message already shown
};

enum class TYNCAnswer { Yes, No, Cancel };

class IMessageBoxes {
public:
  virtual ~IMessageBoxes() = default;
  virtual void ShowError(const std::string& text) = 0;
  virtual void ShowMessage(const std::string& text) = 0;
  virtual bool AskYN(const std::string& text) = 0;
  virtual TYNCAnswer AskYNC(const std::string& text) = 0;
};

// Installs the implementation (not owned); nullptr restores the default, which
// writes to stderr and answers questions with No / Cancel.
void SetMessageBoxes(IMessageBoxes* boxes);
IMessageBoxes& MessageBoxes();

[[noreturn]] void ErrorMsg(const std::string& text);
void MsgBox(const std::string& text);
bool GetYN(const std::string& text);
TYNCAnswer GetYNC(const std::string& text);
