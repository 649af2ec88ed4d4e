/*
 * Adds the buttons left to right in key order, putting a stretch before the button whose key
 * matches stretchBefore by content.
 */
#include "ui/widgets/ButtonRow.h"

#include <cstring>

TButtonRow::TButtonRow(QWidget* owner, const std::vector<const char*>& keys, const char* stretchBefore)
    : FOwner(owner) {
  for (const char* key : keys) {
    if (stretchBefore && std::strcmp(key, stretchBefore) == 0) addStretch(1);
    AddButton(key);
  }
}

QPushButton* TButtonRow::AddButton(const char* captionKey) {
  QPushButton* b = Add(FOwner, captionKey);
  addWidget(b);
  return b;
}
