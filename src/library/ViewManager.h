#pragma once
// The library catalog "DevList.xml": every view file of the library with the
// device type, class and version it serves, under a unique view ID.
// A user who cannot write the shipped library gets a library of their own
// (FUserLibPath) laid over it: its views are listed after the shipped ones,
// imports go there, and only its views can be removed.
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

#include "library/DeviceView.h"

class TViewFile {
public:
  std::string FVersion;
  std::string FFileName;
  std::string FDeviceType;
  std::string FViewName;
  std::string FDeviceClass;
  std::unique_ptr<TDeviceView> FDeviceView;  // read on first request
  std::string FViewID;
  std::string FLibPath;  // the folder of this entry's view file

  const std::string& ViewID() const { return FViewID; }
  const std::string& ViewName() const { return FViewName; }
  const std::string& FileName() const { return FFileName; }
  const std::string& DeviceType() const { return FDeviceType; }
  const std::string& DeviceClass() const { return FDeviceClass; }
  const std::string& Version() const { return FVersion; }

  void LoadFromNode(const pugi::xml_node& node);
  void SaveToNode(pugi::xml_node& node) const;
  // The view file read through a view whose LibPath is the library's; none
  // when the file cannot be read as a view.
  TDeviceView* DeviceView();
  // ViewName + "(" + DeviceType + "_" + Version + ")", as lists show an entry.
  std::string DisplayText() const;
};

class TViewManager {
public:
  std::string FLibFileName;  // full path of "DevList.xml"
  std::string FLibPath;      // the library folder, ending in "/"
  std::string FUserLibFileName;  // the user's "DevList.xml", or empty
  std::string FUserLibPath;      // the user's library folder over FLibPath, or empty

  // Where imports and the catalog file are written.
  const std::string& WritableLibPath() const { return FUserLibPath.empty() ? FLibPath : FUserLibPath; }
  const std::string& WritableLibFileName() const { return FUserLibPath.empty() ? FLibFileName : FUserLibFileName; }
  // Whether Remove may delete the entry: every entry, or with a user library only its own.
  bool IsRemovable(const TViewFile& entry) const {
    return FUserLibPath.empty() || entry.FLibPath == FUserLibPath;
  }

  int Count() const { return static_cast<int>(FList.size()); }
  TViewFile* Items(int i) const { return i >= 0 && i < Count() ? FList[i].get() : nullptr; }
  TViewFile* Add(std::unique_ptr<TViewFile> entry);
  void Clear() { FList.clear(); }

  // Appends one entry per child of "Root"; reader errors propagate (EFileError).
  void LoadLib();
  // The same for the user's catalog, whose entries keep the user's folder.
  void LoadUserLib();
  // Writes the entries of the writable library to its catalog file.
  void SaveLib() const;
  TViewFile* GetViewByID(const std::string& viewID) const;
  std::vector<TViewFile*> GetViewListByClass(const std::string& deviceClass) const;
  // Deletes the view file from its folder (a failure is ignored) and the
  // entry; the catalog file is not written.
  void DeleteByID(const std::string& viewID);
  std::vector<TViewFile*> GetTypeViewFileList(const std::string& deviceType, const std::string& version) const;
  std::vector<std::string> GetDeviceTypeListByClass(const std::string& deviceClass) const;
  // Entries whose device type and class both equal the arguments, in catalog order.
  std::vector<TViewFile*> GetViewsFor(const std::string& deviceType, const std::string& deviceClass) const;

private:
  void LoadCatalog(const std::string& fileName, const std::string& libPath);
  std::vector<std::unique_ptr<TViewFile>> FList;
};
