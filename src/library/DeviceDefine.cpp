/*
 * Reads and writes a device definition as XML: a header in "DefineInfo" and four containers
 * holding groups and items. Each item and group turns its data type, permission and view type IDs
 * into catalog pointers when it is read. LoadFromFile empties the four lists, parses "Root" and
 * hands it to LoadFromNode, which fills the header and then lets each list append one object per
 * child element; SaveToNode writes the same parts in the same order. Every object also keeps the
 * IDs it was read with, so SaveToNode can write back a reference the catalog lacks, and
 * CheckWritable reports the first such gap.
 */
#include "library/DeviceDefine.h"

#include <stdexcept>

#include "library/LibRuntime.h"
#include "library/XmlAttr.h"
#include "model/Errors.h"

// The key starts as a new GUID so that an object built in code has one; LoadFromNode replaces it
// only when "PKey" is present.
TBaseObj::TBaseObj() : FPKey(GetGUIDStr()) {}

void TBaseObj::LoadFromNode(const pugi::xml_node& node) {
  FID = AttrReqInt(node, "ID");
  if (pugi::xml_attribute a = node.attribute("PKey")) FPKey = a.value();
}

void TBaseObj::SaveToNode(pugi::xml_node& node) const {
  SetAttr(node, "ID", FID);
  SetAttr(node, "PKey", FPKey);
}

// ---- items -----------------------------------------------------------------

void TBaseParam::Assign(const TBaseObj& other) {
  // Assign from an object that is not a TBaseParam does nothing. It copies between TProperty and
  // TParam alike, but FParamType is not copied, so the target keeps its own kind.
  const auto* o = dynamic_cast<const TBaseParam*>(&other);
  if (!o) return;
  FPKey = o->FPKey;
  FID = o->FID;
  FName = o->FName;
  FValue = o->FValue;
  FReadOnly = o->FReadOnly;
  FDesc = o->FDesc;
  FDefaultValue = o->FDefaultValue;
  FMinValue = o->FMinValue;
  FMaxValue = o->FMaxValue;
  FPCLabel.Assign(o->FPCLabel);
  FPCDesc.Assign(o->FPCDesc);
  FValueList.Assign(o->FValueList);
  // Only the pointers are copied: source and copy point at the same catalog entry, which neither
  // owns.
  FDPType = o->FDPType;
  FViewType = o->FViewType;
  FPermission = o->FPermission;
  FIsDiscard = o->FIsDiscard;
  FGroupID = o->FGroupID;
  FDPTypeID = o->FDPTypeID;
  FViewTypeID = o->FViewTypeID;
  FPermissionID = o->FPermissionID;
}

void TBaseParam::LoadFromNode(const pugi::xml_node& node) {
  TBaseObj::LoadFromNode(node);
  FName = AttrText(node, "Name");
  // Desc and Value change only when their attribute exists; the other text fields are always set
  // from AttrText.
  if (pugi::xml_attribute a = node.attribute("Desc")) FDesc = a.value();
  if (pugi::xml_attribute a = node.attribute("Value")) FValue = a.value();
  // Only the exact text "true" makes the item read-only, while IsDiscard below needs "1";
  // SaveToNode writes each back in that same form.
  FReadOnly = AttrText(node, "IsReadOnly") == "true";
  FDefaultValue = AttrText(node, "DefaultValue");
  FMinValue = AttrText(node, "MinValue");
  FMaxValue = AttrText(node, "MaxValue");
  FPCLabel.LoadFromNode(node, "PCLabel");
  FPCDesc.LoadFromNode(node, "PCDesc");
  FValueList.LoadFromNode(node, "ValueList");
  // DataType and ViewType are required, Permission falls back to 0 and Group to -1 (no group). A
  // lookup that finds nothing leaves the pointer null but keeps the ID, which MissingReference and
  // SaveToNode rely on.
  FDPTypeID = AttrReqInt(node, "DataType");
  FDPType = DPTManager().GetDPTypeByID(FDPTypeID);
  FPermissionID = AttrOptInt(node, "Permission", 0);
  FPermission = PermissionManager().GetPermissionByID(FPermissionID);
  FIsDiscard = AttrText(node, "IsDiscard") == "1";
  FGroupID = AttrOptInt(node, "Group", -1);
  FViewTypeID = AttrReqInt(node, "ViewType");
  FViewType = PCViewTypeManager().GetTypeByID(FViewTypeID);
}

std::string TBaseParam::MissingReference() const {
  // The checks run in a fixed order and stop at the first gap: property 5 lacking both its data
  // type and its permission yields only "Property 5 refers to a data type that "DataType.xml"
  // lacks".
  std::string what = FParamType == ptProperty ? "Property " : "Parameter ";
  what += std::to_string(FID);
  if (!FDPType) return what + " refers to a data type that \"DataType.xml\" lacks";
  if (!FPermission) return what + " refers to a permission that \"Permission.xml\" lacks";
  if (!FViewType) return what + " refers to a view type that \"PCViewType.xml\" lacks";
  return {};
}

void TBaseParam::SaveToNode(pugi::xml_node& node) const {
  TBaseObj::SaveToNode(node);
  SetAttr(node, "Name", FName);
  SetAttr(node, "Value", FValue);
  SetAttr(node, "IsReadOnly", std::string(FReadOnly ? "true" : "false"));
  SetAttr(node, "Desc", FDesc);
  // The entry's ID is written when the pointer is set, otherwise the ID as read, so a definition
  // loaded against an incomplete catalog keeps its references.
  SetAttr(node, "DataType", FDPType ? FDPType->FID : FDPTypeID);
  SetAttr(node, "Permission", FPermission ? FPermission->FID : FPermissionID);
  SetAttr(node, "ViewType", FViewType ? FViewType->FID : FViewTypeID);
  SetAttr(node, "DefaultValue", FDefaultValue);
  SetAttr(node, "MinValue", FMinValue);
  SetAttr(node, "MaxValue", FMaxValue);
  FPCLabel.SaveToNode(node, "PCLabel");
  FPCDesc.SaveToNode(node, "PCDesc");
  FValueList.SaveToNode(node, "ValueList");
  SetAttr(node, "IsDiscard", std::string(FIsDiscard ? "1" : "0"));
  SetAttr(node, "Group", FGroupID);
}

std::unique_ptr<TBaseObj> TProperty::Clone() const {
  // The new object gets a fresh GUID in its constructor, which Assign then replaces, so the clone
  // carries the source's key.
  auto p = std::make_unique<TProperty>();
  p->Assign(*this);
  return p;
}

std::unique_ptr<TBaseObj> TParam::Clone() const {
  auto p = std::make_unique<TParam>();
  p->Assign(*this);
  return p;
}

// ---- groups ------------------------------------------------------------------

void TBaseGroup::Assign(const TBaseObj& other) {
  // Assign from an object that is not a TBaseGroup does nothing.
  const auto* o = dynamic_cast<const TBaseGroup*>(&other);
  if (!o) return;
  FPKey = o->FPKey;
  FID = o->FID;
  FName = o->FName;
  FPCLabel.Assign(o->FPCLabel);
  FPCDesc.Assign(o->FPCDesc);
  FPermission = o->FPermission;
  FPermissionID = o->FPermissionID;
}

void TBaseGroup::LoadFromNode(const pugi::xml_node& node) {
  TBaseObj::LoadFromNode(node);
  FName = AttrText(node, "Name");
  FPCLabel.LoadFromNode(node, "PCLabel");
  FPCDesc.LoadFromNode(node, "PCDesc");
  // A group without "Permission" uses ID 0, just as items do.
  FPermissionID = AttrOptInt(node, "Permission", 0);
  FPermission = PermissionManager().GetPermissionByID(FPermissionID);
}

void TBaseGroup::SaveToNode(pugi::xml_node& node) const {
  TBaseObj::SaveToNode(node);
  SetAttr(node, "Name", FName);
  FPCLabel.SaveToNode(node, "PCLabel");
  FPCDesc.SaveToNode(node, "PCDesc");
  SetAttr(node, "Permission", FPermission ? FPermission->FID : FPermissionID);
}

std::unique_ptr<TBaseObj> TPropertyGroup::Clone() const {
  auto p = std::make_unique<TPropertyGroup>();
  p->Assign(*this);
  return p;
}

std::unique_ptr<TBaseObj> TParamGroup::Clone() const {
  auto p = std::make_unique<TParamGroup>();
  p->Assign(*this);
  return p;
}

// ---- definition --------------------------------------------------------------

TDeviceDefine::TDeviceDefine() : FCreateTime(Now()), FModifyTime(FCreateTime) {}

std::string TDeviceDefine::Version() const {
  // Joins BVer, MVer and SVer in that order with dots, each formatted by WideStr_z to width 2.
  return WideStr_z(FBVer, 2) + "." + WideStr_z(FMVer, 2) + "." + WideStr_z(FSVer, 2);
}

void TDeviceDefine::LoadFromNode(const pugi::xml_node& node) {
  pugi::xml_node info = node.child("DefineInfo");
  // A missing header throws before any field has been changed.
  if (!info) throw EConvertError("the device definition has no \"DefineInfo\" element");
  // Both times in one protected step: an unreadable value keeps what was there.
  try {
    FCreateTime = MyStrToDateTime(AttrText(info, "CreateTime"));
    // If CreateTime parses but ModifyTime does not, the new CreateTime is kept and only
    // FModifyTime keeps its old value.
    FModifyTime = MyStrToDateTime(AttrText(info, "ModifyTime"));
  } catch (const std::exception&) {
  }
  FDeviceName = AttrText(info, "DeviceName");
  FBaseAddr = AttrText(info, "BaseAddr");
  // The cast to uint16_t keeps the low 16 bits, so 65537 becomes 1.
  FBVer = static_cast<uint16_t>(AttrReqInt(info, "BVer"));
  FMVer = static_cast<uint16_t>(AttrReqInt(info, "MVer"));
  FSVer = static_cast<uint16_t>(AttrReqInt(info, "SVer"));
  if (pugi::xml_attribute a = info.attribute("DeviceClass")) FDeviceClass = a.value();
  FLocked = info.attribute("Locked") ? StrToBoolean(AttrText(info, "Locked")) : false;
  // Missing attributes give Locked false and IsLastVersion true; the constructor's default for
  // IsLastVersion is false.
  FIsLastVersion = info.attribute("IsLastVersion") ? StrToBoolean(AttrText(info, "IsLastVersion")) : true;

  // Groups are read before items, and each container is optional. The lists append rather than
  // replace, so a direct call on a filled definition adds to it; LoadFromFile empties them first.
  if (pugi::xml_node n = node.child("PropertyGroups")) FPropertyGroups.LoadFromNode(n);
  if (pugi::xml_node n = node.child("ParameterGroups")) FParamGroups.LoadFromNode(n);
  if (pugi::xml_node n = node.child("Properties")) FProperties.LoadFromNode(n);
  if (pugi::xml_node n = node.child("Parameters")) FParameters.LoadFromNode(n);
}

std::string TDeviceDefine::CheckWritable() const {
  // Groups are checked only for their permission, before properties and then parameters.
  for (const auto& g : FPropertyGroups)
    if (!g->FPermission) return "Property group " + std::to_string(g->FID) + " refers to a permission that \"Permission.xml\" lacks";
  for (const auto& g : FParamGroups)
    if (!g->FPermission) return "Parameter group " + std::to_string(g->FID) + " refers to a permission that \"Permission.xml\" lacks";
  for (const auto& p : FProperties) {
    std::string m = p->MissingReference();
    if (!m.empty()) return m;
  }
  for (const auto& p : FParameters) {
    std::string m = p->MissingReference();
    if (!m.empty()) return m;
  }
  return {};
}

void TDeviceDefine::SaveToNode(pugi::xml_node& node) const {
  pugi::xml_node info = node.append_child("DefineInfo");
  SetAttr(info, "CreateTime", MyDateTimeToStr(FCreateTime));
  SetAttr(info, "ModifyTime", MyDateTimeToStr(FModifyTime));
  SetAttr(info, "DeviceName", FDeviceName);
  SetAttr(info, "BaseAddr", FBaseAddr);
  SetAttr(info, "BVer", FBVer);
  SetAttr(info, "MVer", FMVer);
  SetAttr(info, "SVer", FSVer);
  SetAttr(info, "Locked", std::string(FLocked ? "true" : "false"));
  SetAttr(info, "IsLastVersion", std::string(FIsLastVersion ? "true" : "false"));
  SetAttr(info, "DeviceClass", FDeviceClass);
  // All four containers are always written, even when empty, under fixed element names; reading
  // accepts child elements of any name.
  pugi::xml_node n = node.append_child("PropertyGroups");
  FPropertyGroups.SaveToNode(n, "PropertyGroup");
  n = node.append_child("ParameterGroups");
  FParamGroups.SaveToNode(n, "ParameterGroup");
  n = node.append_child("Properties");
  FProperties.SaveToNode(n, "Property");
  n = node.append_child("Parameters");
  FParameters.SaveToNode(n, "Parameter");
}

void TDeviceDefine::LoadFromFile(const std::string& fileName) {
  // ClearItems, and every item appended later, sets FModifyed, and this method does not reset it
  // afterwards.
  FProperties.ClearItems();
  FParameters.ClearItems();
  FPropertyGroups.ClearItems();
  FParamGroups.ClearItems();
  pugi::xml_document doc;
  LoadXmlFile(doc, fileName);
  pugi::xml_node root = doc.child("Root");
  // This throw comes after the lists have already been emptied.
  if (!root) throw EFileError("\"" + fileName + "\" has no \"Root\" element");
  LoadFromNode(root);
  // FIsNew is cleared only when loading completes without a throw.
  FIsNew = false;
}

void TDeviceDefine::SaveToFile(const std::string& fileName) {
  // The time is stamped before writing; if SaveXmlFile throws, FModifyTime stays updated while
  // FIsNew and FModifyed keep their values.
  FModifyTime = Now();
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Root");
  SaveToNode(root);
  SaveXmlFile(doc, fileName);
  FIsNew = false;
  FModifyed = false;
}
