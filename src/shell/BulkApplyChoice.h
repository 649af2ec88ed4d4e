#pragma once
// What "Apply to other units" offers before it starts, without widgets: the
// items (a page's, the modified ones ticked; or a parameter file's, all
// ticked) and every other unit and station of the project, ticked where its
// view takes at least one ticked item, else listed with the reason it is left
// out. Read-only items are not offered. The run itself is TBulkParamApply's.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/BulkParamApply.h"

class TProject;

struct TApplyChoiceItem {
  TApplyItem Item;
  bool Selected = false;
};

struct TApplyChoiceTarget {
  TApplyTarget Target;
  std::string Name;
  bool Station = false;
  int Fits = 0;      // ticked items its view takes
  std::string Skip;  // why it is left out, or empty
  bool Selected = false;
};

class TBulkApplyChoice {
public:
  // `ownDeviceID`: the device whose page the values come from (not offered).
  TBulkApplyChoice(TProject& project, std::string ownDeviceID);
  ~TBulkApplyChoice();

  // The page's items; the modified ones (not library defaults) are ticked.
  void FromPage(const TDevicePage& page);
  // A parameter file's items, all ticked; throws as TDevicePage::LoadParamFile
  // and keeps the earlier choice then.
  void FromFile(const std::string& fileName);
  // Works out again which targets take the ticked items; a target that takes
  // none is unticked, one that took none before and takes some now is ticked,
  // the others keep their ticks.
  void Refit();
  // Ticks (or unticks) every target that takes at least one ticked item.
  void TickAll(bool on);

  std::vector<TApplyChoiceItem>& Items() { return FItems; }
  std::vector<TApplyChoiceTarget>& Targets() { return FTargets; }
  const std::string& SourceName() const { return FSourceName; }
  TApplySource ChosenSource() const;
  std::vector<TApplyTarget> ChosenTargets() const;

private:
  void Take(const TDevicePage& page, bool tickAll);
  const TDevicePage* ViewOf(const std::string& viewID);
  TApplySource FSource;
  std::string FSourceName;
  std::vector<TApplyChoiceItem> FItems;
  std::vector<TApplyChoiceTarget> FTargets;
  std::map<std::string, std::unique_ptr<TDevicePage>> FViews;  // none: not in the library
};
