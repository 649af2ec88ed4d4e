#pragma once
// Shared by the library commands: where the device library is, and message
// boxes that write to the command's error stream.
#include <ostream>
#include <string>

#include "Cli.h"
#include "i18n/Messages.h"

// --lib DIR, else the program's own library folder (BasePath + "Lib/").
std::string CliLibPath(const TCliArgs& args);
// Without --lib, the user's own library when the program's folder cannot be
// written (shell/UserFolders.h); else empty.
std::string CliUserLibPath(const TCliArgs& args);

class TCliMessageBoxes : public IMessageBoxes {
public:
  explicit TCliMessageBoxes(std::ostream& err) : FErr(err) { SetMessageBoxes(this); }
  ~TCliMessageBoxes() override { SetMessageBoxes(nullptr); }
  void ShowError(const std::string& text) override { FErr << text << "\n"; }
  void ShowMessage(const std::string& text) override { FErr << text << "\n"; }
  bool AskYN(const std::string&) override { return false; }
  TYNCAnswer AskYNC(const std::string&) override { return TYNCAnswer::Cancel; }

private:
  std::ostream& FErr;
};
