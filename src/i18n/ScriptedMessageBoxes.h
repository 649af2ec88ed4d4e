#pragma once
// Message boxes without a screen, for tests and the CLI: every box is recorded
// with its kind, title and text; questions take their answers from a queue
// (No / Cancel once it is empty, so an unexpected question never says Yes).
#include <deque>
#include <string>
#include <vector>

#include "i18n/Messages.h"

enum class TMsgBoxKind { Error, Message, YesNo, YesNoCancel };

struct TMsgBoxRecord {
  TMsgBoxKind Kind;
  std::string Title;  // the language string current when the box was shown
  std::string Text;
};

class TScriptedMessageBoxes : public IMessageBoxes {
public:
  void ShowError(const std::string& text) override;
  void ShowMessage(const std::string& text) override;
  bool AskYN(const std::string& text) override;
  TYNCAnswer AskYNC(const std::string& text) override;

  // Queued answers; a Yes/No question takes Yes for TYNCAnswer::Yes only.
  void QueueAnswer(TYNCAnswer a) { FAnswers.push_back(a); }
  size_t PendingAnswers() const { return FAnswers.size(); }

  const std::vector<TMsgBoxRecord>& Records() const { return FRecords; }
  std::vector<std::string> Texts() const;
  void Clear() { FRecords.clear(); FAnswers.clear(); }

private:
  TYNCAnswer Next(TYNCAnswer whenEmpty);
  std::vector<TMsgBoxRecord> FRecords;
  std::deque<TYNCAnswer> FAnswers;
};

// Installs a box implementation for the lifetime of the guard, then restores
// the default.
class TMessageBoxesGuard {
public:
  explicit TMessageBoxesGuard(IMessageBoxes& boxes) { SetMessageBoxes(&boxes); }
  ~TMessageBoxesGuard() { SetMessageBoxes(nullptr); }
  TMessageBoxesGuard(const TMessageBoxesGuard&) = delete;
  TMessageBoxesGuard& operator=(const TMessageBoxesGuard&) = delete;
};
