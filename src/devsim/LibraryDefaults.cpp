/*
 * Builds a property-defaults function from the library's views, which are loaded once and shared
 * by every copy of the returned function.
 */
#include "devsim/LibraryDefaults.h"

#include <memory>
#include <vector>

#include "library/ViewDefaults.h"

TPropertyDefaultsFn LibraryDefaults(const std::string& libPath) {
  auto all = std::make_shared<std::vector<TViewDefaults>>(LoadViewDefaults(libPath));
  return [all](const std::string& cls, const std::string& type) {
    std::map<uint16_t, TPropertyDefault> r;
    if (const TViewDefaults* d = FindViewDefaults(*all, cls, type))
      for (const auto& [id, bytes] : d->Values) {
        TPropertyDefault& p = r[static_cast<uint16_t>(id)];
        p.Value = bytes;
        // A value with no property description keeps an empty name and data type.
        if (auto it = d->Properties.find(id); it != d->Properties.end()) {
          p.Name = it->second.Name;
          p.DataType = it->second.DataType;
        }
      }
    return r;
  };
}
