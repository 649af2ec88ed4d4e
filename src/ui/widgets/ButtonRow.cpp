#include "ui/widgets/ButtonRow.h"

#include <cstring>

#include "ui/widgets/QtText.h"

TButtonRow::TButtonRow(QWidget* owner, const std::vector<const char*>& keys, const char* stretchBefore) {
  for (const char* key : keys) {
    auto* b = new QPushButton(owner);
    b->setAutoDefault(false);
    FButtons.push_back({key, b});
    if (stretchBefore && std::strcmp(key, stretchBefore) == 0) addStretch(1);
    addWidget(b);
  }
}

QPushButton* TButtonRow::Button(const char* captionKey) const {
  for (const auto& b : FButtons)
    if (std::strcmp(b.Key, captionKey) == 0) return b.Btn;
  return nullptr;
}

void TButtonRow::ApplyLanguage() {
  for (auto& b : FButtons) b.Btn->setText(L(b.Key));
}
