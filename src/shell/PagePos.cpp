/*
 * Keeps one frame-class-to-page-name list per manager, and stacks managers: each new one becomes
 * current and remembers the one that was current before it.
 */
#include "shell/PagePos.h"

#include <stdexcept>

namespace {
TPagePosManager* gCurrent = nullptr;
}

TPagePosManager::TPagePosManager() : FPrevious(gCurrent) { gCurrent = this; }

TPagePosManager::~TPagePosManager() {
  // Only the current manager restores its predecessor, so destroying an older manager first leaves
  // the current one in place.
  if (gCurrent == this) gCurrent = FPrevious;
}

void TPagePosManager::SaveLastPos(const std::string& formClass, const std::string& pageName) {
  for (auto& item : FItems)
    if (item.FFormClass == formClass) {
      item.FPageName = pageName;
      return;
    }
  FItems.push_back({formClass, pageName});
}

std::string TPagePosManager::GetLastPos(const std::string& formClass) const {
  for (const auto& item : FItems)
    if (item.FFormClass == formClass) return item.FPageName;
  return {};
}

TPagePosManager& PagePosManager() {
  if (!gCurrent) throw std::logic_error("no page-position memory is alive");
  return *gCurrent;
}
