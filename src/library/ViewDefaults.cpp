/*
 * Loads a library into a local runtime, then walks every catalog entry whose view file can be
 * read, keeping its class, type, ID and version and encoding each parameter's DefaultValue and
 * each property's Value to wire bytes keyed by item ID. Properties also record name and data type.
 * FindViewDefaults then picks one entry per device class and type, comparing versions numerically.
 */
#include "library/ViewDefaults.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "library/LibRuntime.h"
#include "library/ValueCodec.h"
#include "library/ViewManager.h"
#include "model/CodePage.h"

std::vector<TViewDefaults> LoadViewDefaults(const std::string& libPath) {
  TLibRuntime rt;
  rt.LoadLibrary(libPath);
  std::vector<TViewDefaults> all;
  for (int i = 0; i < ViewLib().Count(); ++i) {
    TViewFile* e = ViewLib().Items(i);
    TDeviceView* v = e->DeviceView();
    if (!v) continue;
    TViewDefaults d;
    d.DeviceClass = e->DeviceClass();
    d.DeviceType = e->DeviceType();
    d.ViewID = e->ViewID();
    d.Version = e->Version();
    // Items without a data type get no entry. Properties run after parameters, so a property whose
    // encoding succeeds overwrites a parameter with the same ID.
    auto add = [&](const TBaseParam& p, const std::string& text) {
      if (!p.FDPType) return;
      try {
        d.Values[p.FID] = EncodeDPTValue(p.FDPType->FID, text);
      } catch (const std::exception&) {
        // A default the type cannot carry leaves the value unset.
      }
    };
    for (const auto& p : v->Define().FParameters) add(*p, p->FDefaultValue);
    for (const auto& p : v->Define().FProperties) {
      add(*p, p->FValue);
      if (p->FDPType) d.Properties[p->FID] = {p->FName, p->FDPType->FID};
    }
    // Property 2 gets its text converted by UTF8ToAnsi in place of encoded bytes, even when it has
    // no data type or its encoding failed.
    if (const TProperty* p2 = v->Define().FProperties.GetItemByID(2)) d.Values[2] = UTF8ToAnsi(p2->FValue);
    all.push_back(std::move(d));
  }
  return all;
}

// "01.04.12" as numbers, so 01.10.00 is newer than 01.09.00 and 100 newer than 99.
static std::vector<long> VersionParts(const std::string& version) {
  std::vector<long> parts;
  size_t i = 0;
  // The `<=` bound yields a part after a trailing dot, and an empty text gives {0}. Non-digit
  // parts become 0. Example: "01.04.12" gives {1,4,12}, and "1.2" gives {1,2}, which compares
  // lower than "1.2.0" {1,2,0}.
  while (i <= version.size()) {
    const size_t dot = std::min(version.find('.', i), version.size());
    parts.push_back(std::strtol(version.substr(i, dot - i).c_str(), nullptr, 10));
    i = dot + 1;
  }
  return parts;
}

const TViewDefaults* FindViewDefaults(const std::vector<TViewDefaults>& all, const std::string& deviceClass,
                                      const std::string& deviceType) {
  const TViewDefaults* first = nullptr;
  const TViewDefaults* newest = nullptr;
  for (const auto& d : all) {
    if (d.DeviceClass != deviceClass) continue;
    if (!first) first = &d;
    // The first entry of the class is the fallback whatever its type. On equal versions the
    // earlier entry stays, because the comparison is strict.
    if (d.DeviceType == deviceType && (!newest || VersionParts(d.Version) > VersionParts(newest->Version))) newest = &d;
  }
  return newest ? newest : first;
}
