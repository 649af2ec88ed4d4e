/*
 * Builds the choice offered before a bulk apply. The constructor lists every unit, then every
 * station behind them, as targets, leaving out the own device. FromPage or FromFile fill the items
 * through Take. Refit then works out, per target, how many ticked items its view takes, loading
 * each view once into FViews. The caller may change ticks through Items() and Targets(), and must
 * call Refit after item ticks change so that Fits and Skip follow. ChosenSource and ChosenTargets
 * hand only the ticked part on to TBulkParamApply.
 */
#include "shell/BulkApplyChoice.h"

#include <algorithm>
#include <unordered_map>

#include "i18n/Lang.h"
#include "library/DevicePage.h"
#include "model/Project.h"

TBulkApplyChoice::TBulkApplyChoice(TProject& project, std::string ownDeviceID) {
  std::vector<TIPNode*> units;
  for (const auto& u : project.IPNodes) units.push_back(u.get());
  // The first pass adds units and the second adds stations, so all units come before all stations
  // in FTargets.
  for (const bool stations : {false, true}) {
    std::vector<std::string> names;
    std::vector<TApplyTarget> targets = ApplyTargetsOf(units, stations, &names);
    FTargets.reserve(FTargets.size() + targets.size());
    for (size_t i = 0; i < targets.size(); ++i) {
      // The own device is left out in both passes, whether it is a unit or a station.
      if (targets[i].DeviceID == ownDeviceID) continue;
      TApplyChoiceTarget c;
      c.Station = stations;
      c.Name = std::move(names[i]);
      c.Target = std::move(targets[i]);
      FTargets.push_back(std::move(c));
    }
  }
}

TBulkApplyChoice::~TBulkApplyChoice() = default;

void TBulkApplyChoice::FromPage(const TDevicePage& page) {
  Take(page, false);
  // The name is cleared after Take, so a page source always shows no file name.
  FSourceName.clear();
}

void TBulkApplyChoice::FromFile(const std::string& fileName) {
  TDevicePage page(ptParameter);
  page.LoadParamFile(fileName);
  Take(page, true);
  // The name is set only after the load and Take have returned, so a throwing load leaves the
  // earlier name with the earlier items.
  FSourceName = fileName;
}

void TBulkApplyChoice::Take(const TDevicePage& page, bool tickAll) {
  FSource = ApplySourceOf(page);
  FItems.clear();
  for (const TApplyItem& i : FSource.Items) {
    const TParamValueItem* v = page.Values().GetItemByID(i.ID);
    // A read-only item (a counter, a status) is no unit's to be given.
    if (v && v->FParamDefine && v->FParamDefine->FReadOnly) continue;
    // A library default the page was reset to is no edit of the user.
    FItems.push_back({i, tickAll || (v && v->Modified() && !v->IsDefault())});
  }
  Refit();
}

const TDevicePage* TBulkApplyChoice::ViewOf(const std::string& viewID) {
  auto it = FViews.find(viewID);
  if (it == FViews.end()) {
    auto page = std::make_unique<TDevicePage>(ptParameter);
    page->SetViewID(viewID);
    // A view that fails to load, or has an empty ID, is cached as null, so it is tried only once
    // for the life of this choice.
    if (viewID.empty() || !page->LoadContent()) page.reset();
    it = FViews.emplace(viewID, std::move(page)).first;
  }
  return it->second.get();
}

void TBulkApplyChoice::Refit() {
  // What a target takes depends on its view only: worked out once per view.
  struct TFit {
    int Fits = 0;
    std::string Skip;
  };
  std::unordered_map<std::string, TFit> byView;
  for (TApplyChoiceTarget& t : FTargets) {
    // try_emplace inserts an empty TFit the first time a view ID is seen; `added` says whether
    // that view still has to be worked out.
    auto [fit, added] = byView.try_emplace(t.Target.ViewID);
    if (added) {
      const TDevicePage* view = ViewOf(t.Target.ViewID);
      if (!view) {
        fit->second.Skip = LangStr("DM_LABEL_NoAssignedDevType");
      } else {
        const bool sameView = ViewKeyOf(*view) == FSource.ViewKey;
        // Only ticked items are counted. For example, with five items, three of them ticked, and
        // two of those fitting the view, Fits is 2.
        for (const TApplyChoiceItem& i : FItems) fit->second.Fits += i.Selected && FittingItem(i.Item, *view, sameView);
        if (fit->second.Fits == 0) fit->second.Skip = LangStr("DM_FLT_NoItemFits");
      }
    }
    // Read before Fits is overwritten. A target going from 0 to 2 becomes ticked; one going from 3
    // to 1 keeps whatever tick the user left.
    const bool tookNone = t.Fits == 0;
    t.Fits = fit->second.Fits;
    t.Skip = fit->second.Skip;
    // A target that newly takes items is offered ticked; the user's untick stays.
    if (t.Fits == 0) t.Selected = false;
    else if (tookNone) t.Selected = true;
  }
}

void TBulkApplyChoice::TickAll(bool on) {
  // Targets that take nothing stay unticked even when `on` is true.
  for (TApplyChoiceTarget& t : FTargets) t.Selected = on && t.Fits > 0;
}

TApplySource TBulkApplyChoice::ChosenSource() const {
  TApplySource s;
  s.ViewKey = FSource.ViewKey;
  for (const TApplyChoiceItem& i : FItems)
    if (i.Selected) s.Items.push_back(i.Item);
  return s;
}

std::vector<TApplyTarget> TBulkApplyChoice::ChosenTargets() const {
  std::vector<TApplyTarget> out;
  for (const TApplyChoiceTarget& t : FTargets)
    if (t.Selected && t.Fits > 0) out.push_back(t.Target);
  return out;
}
