#include "ui/widgets/StandardIcons.h"

#include <QApplication>
#include <map>

QIcon StandardIcon(QStyle::StandardPixmap which) {
  // Main thread only, as every widget. A new style (tests make new
  // applications) starts a new set.
  static const QStyle* madeBy = nullptr;
  static std::map<int, QIcon> made;
  QStyle* style = QApplication::style();
  if (style != madeBy) {
    made.clear();
    madeBy = style;
  }
  auto it = made.find(which);
  if (it == made.end()) it = made.emplace(which, style->standardIcon(which)).first;
  return it->second;
}
