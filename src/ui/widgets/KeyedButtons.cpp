/*
 * Stores each button with the language key it was added under; lookup, relabelling and bulk
 * enabling all walk that list, so only buttons made by Add are reached.
 */
#include "ui/widgets/KeyedButtons.h"

#include <cstring>

#include "ui/widgets/QtText.h"
#include "ui/widgets/WindowKeys.h"

QPushButton* TKeyedButtons::Add(QWidget* owner, const char* captionKey) {
  auto* b = new QPushButton(L(captionKey), owner);
  b->setAutoDefault(false);
  FButtons.push_back({captionKey, b});
  BindButtonKey(b, captionKey);
  return b;
}

// Keys compare by text, not by pointer; with a duplicate key the first one added wins.
QPushButton* TKeyedButtons::Button(const char* captionKey) const {
  for (const auto& b : FButtons)
    if (std::strcmp(b.Key, captionKey) == 0) return b.Btn;
  return nullptr;
}

void TKeyedButtons::ApplyLanguage() {
  for (auto& b : FButtons) b.Btn->setText(L(b.Key));
}

void TKeyedButtons::SetAllEnabled(bool on, const char* except) {
  for (auto& b : FButtons)
    if (!except || std::strcmp(b.Key, except) != 0) b.Btn->setEnabled(on);
}

void TKeyedButtons::DeleteAll() {
  for (auto& b : FButtons) delete b.Btn;
  FButtons.clear();
}
