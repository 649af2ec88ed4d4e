/*
 * Records each box with its kind, a title from the language strings (none for plain messages) and
 * its text, and answers questions from a queue.
 */
#include "i18n/ScriptedMessageBoxes.h"

#include "i18n/Lang.h"

void TScriptedMessageBoxes::ShowError(const std::string& text) {
  FRecords.push_back({TMsgBoxKind::Error, LangStr("APP_ErrorTitle"), text});
}

void TScriptedMessageBoxes::ShowMessage(const std::string& text) {
  FRecords.push_back({TMsgBoxKind::Message, "", text});
}

bool TScriptedMessageBoxes::AskYN(const std::string& text) {
  FRecords.push_back({TMsgBoxKind::YesNo, LangStr("APP_ConfirmTitle"), text});
  // An empty queue answers No; a queued No or Cancel also gives false.
  return Next(TYNCAnswer::No) == TYNCAnswer::Yes;
}

TYNCAnswer TScriptedMessageBoxes::AskYNC(const std::string& text) {
  FRecords.push_back({TMsgBoxKind::YesNoCancel, LangStr("APP_ConfirmTitle"), text});
  return Next(TYNCAnswer::Cancel);
}

std::vector<std::string> TScriptedMessageBoxes::Texts() const {
  std::vector<std::string> t;
  for (const auto& r : FRecords) t.push_back(r.Text);
  return t;
}

TYNCAnswer TScriptedMessageBoxes::Next(TYNCAnswer whenEmpty) {
  // Answers are taken front first, in the order they were queued.
  if (FAnswers.empty()) return whenEmpty;
  TYNCAnswer a = FAnswers.front();
  FAnswers.pop_front();
  return a;
}
