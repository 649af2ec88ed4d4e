#include "library/ViewDefaults.h"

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
    if (const TProperty* p2 = v->Define().FProperties.GetItemByID(2)) d.Values[2] = UTF8ToAnsi(p2->FValue);
    all.push_back(std::move(d));
  }
  return all;
}

const TViewDefaults* FindViewDefaults(const std::vector<TViewDefaults>& all, const std::string& deviceClass,
                                      const std::string& deviceType) {
  const TViewDefaults* first = nullptr;
  for (const auto& d : all) {
    if (d.DeviceClass != deviceClass) continue;
    if (d.DeviceType == deviceType) return &d;
    if (!first) first = &d;
  }
  return first;
}
