/*
 * Sends success notices to the installed status sink and all others to a message box.
 */
#include "i18n/Notice.h"

#include "i18n/Lang.h"
#include "i18n/Messages.h"

namespace {
std::function<void(const std::string&)>& Sink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}
}  // namespace

void SetStatusNoticeSink(std::function<void(const std::string&)> sink) { Sink() = std::move(sink); }

bool IsSuccessNotice(const std::string& text) {
  // Compared with the texts current now, so a notice made before a language switch goes to a box.
  return text == LangStr("DM_TIP_Up_Succ") || text == LangStr("DM_TIP_Down_Succ");
}

void Notice(const std::string& text) {
  if (Sink() && IsSuccessNotice(text))
    Sink()(text);
  else
    MsgBox(text);
}
