/*
 * Reads and writes the attributes of three library type records on pugixml nodes, and a catalog
 * template that loads a list of any of them from the element children of a file's "Root" element
 * and saves them back.
 */
#include "library/DPTypeUnit.h"

#include <pugixml.hpp>

#include "library/XmlAttr.h"
#include "model/Errors.h"

void TDPType::LoadFromNode(const pugi::xml_node& node) {
  FID = AttrReqInt(node, "ID");
  FTypeName = AttrText(node, "Name");
  FKNXTypeName = AttrText(node, "KNXType");
  FPCType = AttrText(node, "Type");
  FDataLen = AttrReqInt(node, "Length");
  // Only the exact text "1" sets FixLen; any other value, or none, reads as false.
  FFixLen = AttrText(node, "FixLen") == "1";
}

void TDPType::SaveToNode(pugi::xml_node& node) const {
  SetAttr(node, "ID", FID);
  SetAttr(node, "Name", FTypeName);
  SetAttr(node, "KNXType", FKNXTypeName);
  SetAttr(node, "Type", FPCType);
  SetAttr(node, "Length", FDataLen);
  SetAttr(node, "FixLen", std::string(FFixLen ? "1" : "0"));
}

void TPermission::LoadFromNode(const pugi::xml_node& node) {
  FID = AttrReqInt(node, "ID");
  FName = AttrText(node, "Name");
  FValue = static_cast<uint8_t>(AttrReqInt(node, "Value"));
}

void TPermission::SaveToNode(pugi::xml_node& node) const {
  SetAttr(node, "ID", FID);
  SetAttr(node, "Name", FName);
  SetAttr(node, "Value", FValue);
}

void TPCViewType::LoadFromNode(const pugi::xml_node& node) {
  FID = AttrReqInt(node, "ID");
  FName = AttrText(node, "Name");
  FDesc = AttrText(node, "Desc");
}

void TPCViewType::SaveToNode(pugi::xml_node& node) const {
  SetAttr(node, "ID", FID);
  SetAttr(node, "Name", FName);
  SetAttr(node, "Desc", FDesc);
}

template <class T>
void TTypeCatalog<T>::LoadFromFile(const std::string& fileName) {
  // The list is emptied first, so a load that stops with an exception keeps only entries read
  // before it, none from the previous file.
  FList.clear();
  pugi::xml_document doc;
  LoadXmlFile(doc, fileName);
  pugi::xml_node root = doc.child("Root");
  if (!root) throw EFileError("\"" + fileName + "\" has no \"Root\" element");
  for (pugi::xml_node n : root.children()) {
    // Comments, text and other non-element children are skipped; every element is read whatever
    // its name.
    if (n.type() != pugi::node_element) continue;
    auto e = std::make_unique<T>();
    e->LoadFromNode(n);
    FList.push_back(std::move(e));
  }
}

template <class T>
void TTypeCatalog<T>::SaveToFile(const std::string& fileName) const {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Root");
  for (const auto& e : FList) {
    pugi::xml_node n = root.append_child("DPType");
    e->SaveToNode(n);
  }
  SaveXmlFile(doc, fileName);
}

// The members are defined in this file, so each catalog used elsewhere needs its explicit
// instantiation here.
template class TTypeCatalog<TDPType>;
template class TTypeCatalog<TPermission>;
template class TTypeCatalog<TPCViewType>;
