#pragma once
// The page-position memory of the content frames: for each kind of frame the
// name of the page that was active when such a frame was last closed. One
// list for the whole run, owned by the runtime; never written to disk.
#include <string>
#include <vector>

struct TPagePosItem {
  std::string FFormClass;
  std::string FPageName;
};

class TPagePosManager {
public:
  // Creating one installs it for PagePosManager(); destroying uninstalls it.
  TPagePosManager();
  ~TPagePosManager();
  TPagePosManager(const TPagePosManager&) = delete;
  TPagePosManager& operator=(const TPagePosManager&) = delete;

  // Replaces the page of the first record with the key, or appends one.
  void SaveLastPos(const std::string& formClass, const std::string& pageName);
  // The page of the first record with the key, or empty text.
  std::string GetLastPos(const std::string& formClass) const;

private:
  std::vector<TPagePosItem> FItems;
  TPagePosManager* FPrevious;
};

// The memory of the runtime alive (std::logic_error when none is).
TPagePosManager& PagePosManager();
