#pragma once
// The four message boxes every command uses for errors and questions. The core
// only sees this interface; the desktop program installs a Qt implementation,
// the CLI and the tests a scripted one.
#include <functional>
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

// Runs one user command the way the event loop's handler does: EAbort (its
// box was shown already) ends it silently, any other exception shows the
// standard error box with its message, and the program goes on. True when the
// command ran to its end.
bool RunUserCommand(const std::function<void()>& command);
