/*
 * Reads and writes device views as XML. LoadFromFile checks the root and its FileType, then
 * LoadViewNode fills the name, brief, definition and both item selections; SaveToFile wraps
 * SaveViewNode in a root tagged as a device view. File names are kept without FLibPath, which is
 * prefixed only at the moment of reading or writing.
 */
#include "library/DeviceView.h"

#include <filesystem>

#include "library/XmlAttr.h"
#include "model/Errors.h"

std::unique_ptr<TBaseObj> TViewItem::Clone() const {
  auto v = std::make_unique<TViewItem>();
  v->Assign(*this);
  return v;
}

void TViewItem::Assign(const TBaseObj& other) {
  FID = other.FID;
  FPKey = other.FPKey;
  FName = other.FName;
  // The base fields are always copied; ViewObjID is copied only when the source is itself a view
  // entry, otherwise the target keeps its own.
  if (const auto* o = dynamic_cast<const TViewItem*>(&other)) FViewObjID = o->FViewObjID;
}

void TViewItem::LoadFromNode(const pugi::xml_node& node) {
  // The base is read first so that FID already holds this entry's ID when it is handed to
  // AttrOptInt.
  TBaseObj::LoadFromNode(node);
  FViewObjID = AttrOptInt(node, "ViewObjID", FID);
}

void TViewItem::SaveToNode(pugi::xml_node& node) const {
  TBaseObj::SaveToNode(node);
  SetAttr(node, "ViewObjID", FViewObjID);
}

TDeviceDefine& TDeviceView::Define() {
  if (!FDefine) FDefine = std::make_unique<TDeviceDefine>();
  return *FDefine;
}

bool TDeviceView::LoadFromFile(const std::string& fileName) {
  pugi::xml_document doc;
  std::string error;
  if (!ReadXmlFile(doc, FLibPath + fileName, error)) return false;
  pugi::xml_node root = doc.child("Root");
  if (!root) return false;
  if (std::string(root.attribute("FileType").value()) != "DeviceView" || !root.attribute("FileType"))
    return false;
  LoadViewNode(root);
  FViewFile = fileName;
  return true;
}

void TDeviceView::LoadViewNode(const pugi::xml_node& node) {
  // All three elements are checked before any field is touched, so a view missing one throws and
  // keeps what it had.
  for (const char* required : {"Define", "PropertyViews", "ParameterViews"})
    if (!node.child(required))
      throw EConvertError(std::string("the device view has no \"") + required + "\" element");
  FViewName = AttrText(node, "ViewName");
  FBrief = AttrText(node, "Brief");
  TDeviceDefine& def = Define();
  FPropertyViews.ClearItems();
  FParameterViews.ClearItems();
  def.LoadFromNode(node.child("Define"));
  FPropertyViews.LoadFromNode(node.child("PropertyViews"));
  FParameterViews.LoadFromNode(node.child("ParameterViews"));
}

void TDeviceView::SaveViewNode(pugi::xml_node& node) const {
  SetAttr(node, "ViewName", FViewName);
  SetAttr(node, "Brief", FBrief);
  pugi::xml_node n = node.append_child("PropertyViews");
  FPropertyViews.SaveToNode(n, "ViewItem");
  n = node.append_child("ParameterViews");
  FParameterViews.SaveToNode(n, "ViewItem");
  n = node.append_child("Define");
  // A view without a definition still writes a Define element, which LoadViewNode requires when
  // the file is read back.
  if (FDefine) {
    FDefine->SaveToNode(n);
  } else {
    TDeviceDefine empty;
    empty.SaveToNode(n);
  }
}

void TDeviceView::SaveToFile(const std::string& fileName) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Root");
  SetAttr(root, "FileType", std::string("DeviceView"));
  SaveViewNode(root);
  SaveXmlFile(doc, FLibPath + fileName);
  FViewFile = fileName;
  FModifyed = false;
}

void TDeviceView::Load() {
  std::error_code ec;
  // A missing file, or an error while checking for it, returns quietly and leaves FLoaded as it
  // was.
  if (!std::filesystem::exists(FLibPath + FViewFile, ec)) return;
  if (LoadFromFile(FViewFile)) FLoaded = true;
}
