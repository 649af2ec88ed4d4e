/*
 * Reads and writes the XML view catalog, one element under "Root" per view, and answers lookups by
 * linear scans in list order. Entries from the shipped and the user catalog share one list, each
 * keeping its own folder in FLibPath. Add tags new entries with the writable folder, and SaveLib
 * writes back only removable entries. DeleteByID removes the file and the entry but leaves
 * rewriting the catalog to a later SaveLib. View files are read on the first DeviceView call and
 * then cached.
 */
#include "library/ViewManager.h"

#include <algorithm>
#include <filesystem>

#include "library/XmlAttr.h"
#include "model/Errors.h"

void TViewFile::LoadFromNode(const pugi::xml_node& node) {
  FViewID = AttrText(node, "ID");
  FViewName = AttrText(node, "ViewName");
  FFileName = AttrText(node, "FileName");
  FDeviceType = AttrText(node, "DeviceType");
  FDeviceClass = AttrText(node, "DeviceClass");
  FVersion = AttrText(node, "Version");
}

void TViewFile::SaveToNode(pugi::xml_node& node) const {
  SetAttr(node, "ID", FViewID);
  SetAttr(node, "ViewName", FViewName);
  SetAttr(node, "FileName", FFileName);
  SetAttr(node, "DeviceType", FDeviceType);
  SetAttr(node, "DeviceClass", FDeviceClass);
  SetAttr(node, "Version", FVersion);
}

// A failed read caches nothing, so every later call tries the file again. A loaded view lives as
// long as the entry.
TDeviceView* TViewFile::DeviceView() {
  if (!FDeviceView) {
    auto v = std::make_unique<TDeviceView>();
    v->FLibPath = FLibPath;
    if (!v->LoadFromFile(FFileName)) return nullptr;
    FDeviceView = std::move(v);
  }
  return FDeviceView.get();
}

std::string TViewFile::DisplayText() const {
  return FViewName + "(" + FDeviceType + "_" + FVersion + ")";
}

// The entry's own FLibPath is overwritten with the writable folder, so IsRemovable holds for it.
// The returned pointer stays valid as the list grows, until the entry is erased or Clear runs.
TViewFile* TViewManager::Add(std::unique_ptr<TViewFile> entry) {
  entry->FLibPath = WritableLibPath();
  FList.push_back(std::move(entry));
  return FList.back().get();
}

void TViewManager::LoadLib() { LoadCatalog(FLibFileName, FLibPath); }

void TViewManager::LoadUserLib() { LoadCatalog(FUserLibFileName, FUserLibPath); }

// Entries are appended, never replaced, so loading the same catalog twice lists each view twice.
// Calling LoadLib before LoadUserLib puts the shipped views first. Any element child becomes an
// entry whatever its tag name, while comments and text are skipped.
void TViewManager::LoadCatalog(const std::string& fileName, const std::string& libPath) {
  pugi::xml_document doc;
  LoadXmlFile(doc, fileName);
  pugi::xml_node root = doc.child("Root");
  // Entries appended by earlier loads stay in the list when this throws.
  if (!root) throw EFileError("\"" + fileName + "\" has no \"Root\" element");
  for (pugi::xml_node n : root.children()) {
    if (n.type() != pugi::node_element) continue;
    auto e = std::make_unique<TViewFile>();
    e->LoadFromNode(n);
    e->FLibPath = libPath;
    FList.push_back(std::move(e));
  }
}

void TViewManager::SaveLib() const {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Root");
  SetAttr(root, "Version", std::string("V2017_1.0"));
  for (const auto& e : FList) {
    if (!IsRemovable(*e)) continue;  // the shipped catalog is not the user's to write
    pugi::xml_node n = root.append_child("View");
    e->SaveToNode(n);
  }
  // With no user library, every entry is written to the shipped catalog file.
  SaveXmlFile(doc, WritableLibFileName());
}

// Only the first entry with the ID is found, so a later duplicate is never returned.
TViewFile* TViewManager::GetViewByID(const std::string& viewID) const {
  for (const auto& e : FList)
    if (e->FViewID == viewID) return e.get();
  return nullptr;
}

std::vector<TViewFile*> TViewManager::GetViewListByClass(const std::string& deviceClass) const {
  std::vector<TViewFile*> r;
  for (const auto& e : FList)
    if (e->FDeviceClass == deviceClass) r.push_back(e.get());
  return r;
}

std::vector<TViewFile*> TViewManager::GetViewsFor(const std::string& deviceType,
                                                  const std::string& deviceClass) const {
  std::vector<TViewFile*> r;
  for (const auto& e : FList)
    if (e->FDeviceType == deviceType && e->FDeviceClass == deviceClass) r.push_back(e.get());
  return r;
}

void TViewManager::DeleteByID(const std::string& viewID) {
  for (size_t i = 0; i < FList.size(); ++i) {
    if (FList[i]->FViewID != viewID) continue;
    // The entry's file name comes from the catalog: never let it leave the
    // library folder.
    const std::string& name = FList[i]->FFileName;
    // This removes whatever entry matches, removable or not. Names holding a separator, empty
    // names and dot names delete no file, but the entry is still erased. The error_code overload
    // keeps a failed removal from throwing.
    if (!name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
        name != "." && name != "..") {
      std::error_code ec;
      std::filesystem::remove(FList[i]->FLibPath + name, ec);
    }
    FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

// Matches type and version in any class.
std::vector<TViewFile*> TViewManager::GetTypeViewFileList(const std::string& deviceType,
                                                          const std::string& version) const {
  std::vector<TViewFile*> r;
  for (const auto& e : FList)
    if (e->FDeviceType == deviceType && e->FVersion == version) r.push_back(e.get());
  return r;
}

// The result is distinct and sorted. Example: entries of types "B", "A", "B" give {"A","B"}.
std::vector<std::string> TViewManager::GetDeviceTypeListByClass(const std::string& deviceClass) const {
  std::vector<std::string> r;
  for (const auto& e : FList)
    if (e->FDeviceClass == deviceClass && std::find(r.begin(), r.end(), e->FDeviceType) == r.end())
      r.push_back(e->FDeviceType);
  std::sort(r.begin(), r.end());
  return r;
}
