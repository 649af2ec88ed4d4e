#pragma once
// A device view (".dvf"): one device definition plus the ordered selections of
// its items shown on the property page and on the parameter page.
#include <pugixml.hpp>

#include <memory>
#include <string>

#include "library/DeviceDefine.h"

class TViewItem : public TBaseObj {
public:
  int32_t FViewObjID = 0;  // ID of the definition item this entry shows
  int32_t ViewObjID() const { return FViewObjID; }

  std::unique_ptr<TBaseObj> Clone() const override;
  void Assign(const TBaseObj& other) override;
  void LoadFromNode(const pugi::xml_node& node) override;
  void SaveToNode(pugi::xml_node& node) const override;
};

class TDeviceView : public TBaseManager {
public:
  TDeviceView() = default;
  TDeviceView(const TDeviceView&) = delete;
  TDeviceView& operator=(const TDeviceView&) = delete;

  std::string FViewName;
  std::string FBrief;
  TBaseObjs<TViewItem> FPropertyViews{this};
  TBaseObjs<TViewItem> FParameterViews{this};
  std::unique_ptr<TDeviceDefine> FDefine;
  std::string FViewFile;
  bool FLoaded = false;
  std::string FLibPath;  // prefix of file names when reading and writing

  const std::string& ViewName() const { return FViewName; }
  TDeviceDefine& Define();  // created empty when the view has none

  // False, leaving the view unchanged, when the file is not XML, has no "Root"
  // or no "FileType" = "DeviceView". A bad definition throws EConvertError, and
  // a view without "Define", "PropertyViews" or "ParameterViews" too.
  bool LoadFromFile(const std::string& fileName);
  void LoadViewNode(const pugi::xml_node& node);
  // EFileError when writing fails (the old file is left as it was).
  void SaveToFile(const std::string& fileName);
  void SaveViewNode(pugi::xml_node& node) const;
  void Load();
};
