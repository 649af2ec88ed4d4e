#include "ui/widgets/StatusProgress.h"

#include <QObject>
#include <QVariant>

#include "shell/RunProgress.h"

void ShowRunProgress(QObject* window, const std::string& text) {
  if (!window) return;
  if (!text.empty() && !window->property("kvRunProgress").toBool()) {
    window->setProperty("kvRunProgress", true);
    // A window closed or destroyed in mid-run leaves no stale line behind.
    QObject::connect(window, &QObject::destroyed, [window] { SetRunProgress(window, {}); });
  }
  SetRunProgress(window, text);
}
