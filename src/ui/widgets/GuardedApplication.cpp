#include "ui/widgets/GuardedApplication.h"

#include <QTimer>
#include <cstdio>
#include <exception>

#include "i18n/Lang.h"
#include "i18n/Messages.h"
#include "net/NetRuntime.h"

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    Report(e.what());
  } catch (...) {
    Report(LangStr("DM_ERR_Unexpected"));
  }
  return false;
}

void TGuardedApplication::Report(const std::string& text) {
  std::fprintf(stderr, "kvdazoviz: %s\n", text.c_str());
  try {
    WriteLog("Error: " + text);
  } catch (...) {
    // No runtime (yet): stderr has it.
  }
  if (FBoxQueued) return;
  FBoxQueued = true;
  // The box waits for the event loop: the failed event (a paint, a timer) is
  // over by then, so the box never runs inside it.
  QTimer::singleShot(0, this, [this, text] {
    MessageBoxes().ShowError(text);
    FBoxQueued = false;
  });
}
