/*
 * Keeps one value item per library parameter or property and moves its text between the library
 * defaults, a project XML node, the device's wire bytes and the row editor. Items stay in
 * insertion order, keyed by the decimal text of their ID.
 */
#include "library/ParamValue.h"

#include "library/DeviceDefine.h"
#include "library/ValueCodec.h"
#include "library/ViewTypeEditors.h"
#include "library/XmlAttr.h"

void TParamValueItem::SetValueStr(const std::string& text) {
  FValueStr = text;
  // Without an editor, or while the editor has no row, only the text is stored.
  if (FControl && FControl->Row) FControl->SetParamValue(text);
}

void TParamValueItem::SetOrigin(TValueOrigin origin) {
  FOrigin = origin;
  FEdited = origin == TValueOrigin::User;
  if (FControl && FControl->Row) FControl->Row->SetMarks(IsDefault(), FEdited);
}

void TParamValueItem::MarkWritten() {
  // The unit holds the value now, whatever its source was.
  SetOrigin(TValueOrigin::Device);
}

int32_t TParamValueItem::DataTypeID() const {
  return FParamDefine && FParamDefine->FDPType ? FParamDefine->FDPType->FID : -1;
}

std::string TParamValueItem::GetCommValueStr() const { return EncodeDPTValue(DataTypeID(), FValueStr); }

void TParamValueItem::SetCommValueStr(const std::string& bytes) {
  // DecodeDPTValue runs before the assignment, so when it throws for a short reply the text and
  // the editor keep their old value.
  FValueStr = DecodeDPTValue(DataTypeID(), bytes, FValueStr);
  if (FControl && FControl->Row) FControl->SetParamValue(FValueStr);
}

void TParamValueItem::LoadDefault() {
  if (FParamDefine) FValueStr = FParamDefine->FDefaultValue;
}

TParamValueItem* TParamValueManager::AddItem(TBaseParam* param) {
  auto item = std::make_unique<TParamValueItem>();
  item->FParamDefine = param;
  // A second item with the same ID is appended as well, but GetItemByID only ever finds the first
  // one.
  FValueItemList.emplace_back(std::to_string(param->FID), std::move(item));
  return FValueItemList.back().second.get();
}

TParamValueItem* TParamValueManager::GetItemByID(int32_t id) const {
  const std::string key = std::to_string(id);
  for (const auto& e : FValueItemList)
    if (e.first == key) return e.second.get();
  return nullptr;
}

TParamValueItem* TParamValueManager::GetItems(int index) const {
  // Any out-of-range index, negative ones included, gives nullptr.
  return index >= 0 && index < ItemCount() ? FValueItemList[index].second.get() : nullptr;
}

void TParamValueManager::ResetToDefaultValue() {
  for (const auto& e : FValueItemList) {
    TParamValueItem& it = *e.second;
    it.SetOrigin(TValueOrigin::Default);
    // Property items show their library FValue, and all other items show their FDefaultValue. Both
    // are marked with the Default origin.
    it.SetValueStr(it.FParamDefine->FParamType == ptProperty ? it.FParamDefine->FValue
                                                             : it.FParamDefine->FDefaultValue);
    it.FModified = false;
  }
}

void TParamValueManager::LoadParamValueFromNode(const pugi::xml_node& node) {
  for (pugi::xml_node n : node.children()) {
    // Text, comment and other non-element children are skipped before the ID is read.
    if (n.type() != pugi::node_element) continue;
    const int32_t id = AttrReqInt(n, "ID");
    if (TParamValueItem* it = GetItemByID(id)) {
      it->SetOrigin(TValueOrigin::File);
      it->SetValueStr(AttrText(n, "Value"));
      it->FModified = false;
    }
  }
}

void TParamValueManager::SaveParamValueToNode(pugi::xml_node& node) {
  for (const auto& e : FValueItemList) {
    pugi::xml_node n = node.append_child("Item");
    SetAttr(n, "ID", e.second->FParamDefine->FID);
    SetAttr(n, "Value", e.second->FValueStr);
    // Saving counts as storing the value, so every item's modified flag is cleared.
    e.second->FModified = false;
  }
}
