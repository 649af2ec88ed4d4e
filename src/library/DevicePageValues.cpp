#include "library/DevicePage.h"

#include <string>
#include <vector>

#include "i18n/Lang.h"
#include "i18n/Messages.h"
#include "library/LibRuntime.h"
#include "library/ViewManager.h"
#include "library/XmlAttr.h"
#include "model/ParamValueStore.h"

// The page's second job: its values, where they came from, the project's
// store and the parameter files. (Rows and transfers are in DevicePage.cpp.)

// ---- values ----------------------------------------------------------------------------

void TDevicePage::LoadFromStore() {
  if (!FView || !FStores) return;
  TDeviceValueStore* store = FStores->GetByID(FDeviceID);
  if (!store) return;
  TStoreValues& list = IsPropertyPage() ? store->PropertyValues : store->ParamValues;
  for (const auto& sv : list) {
    // Every row of the item takes the value, so duplicated rows stay in step.
    for (int i = 0; i < FParamValueManager.ItemCount(); ++i) {
      TParamValueItem* it = FParamValueManager.GetItems(i);
      if (it->FParamDefine->FID != sv->ID) continue;
      it->SetOrigin(TValueOrigin::Store);
      it->SetValueStr(sv->Value);
      it->FModified = false;
    }
  }
}

void TDevicePage::SaveToStore() {
  if (!FView || !FStores) return;
  CommitEdits();
  TDeviceValueStore* store = FStores->GetByID(FDeviceID);
  bool changed = false;
  if (!store) {
    store = FStores->CreateNew(FDeviceID);
    changed = true;
  }
  TStoreValues& list = IsPropertyPage() ? store->PropertyValues : store->ParamValues;
  for (int i = 0; i < FParamValueManager.ItemCount(); ++i) {
    TParamValueItem* it = FParamValueManager.GetItems(i);
    // A library default is not stored: stored values are the unit's or the user's.
    if (it->IsDefault()) continue;
    const int32_t id = it->FParamDefine->FID;
    TStoreValue* old = list.FindByID(id);
    if (!old || old->Value != it->FValueStr) changed = true;
    list.SetValueByID(id, it->FValueStr);
  }
  // The parameter page reports a change too, so the project asks to be saved
  // and stored edits are not lost on close.
  if ((IsPropertyPage() || changed) && OnProjectChange) OnProjectChange();
}

void TDevicePage::ParamChange(int32_t id, const std::string&, const std::string& newValue) {
  FModified = true;
  for (int i = 0; i < FParamValueManager.ItemCount(); ++i) {
    TParamValueItem* it = FParamValueManager.GetItems(i);
    if (it->FParamDefine->FID != id) continue;
    it->SetOrigin(TValueOrigin::User);
    it->SetValueStr(newValue);
    it->FModified = true;
  }
}

int TDevicePage::DefaultsToWrite() const {
  if (!FView) return 0;
  int n = 0;
  for (const auto& e : Entries()) {
    TBaseParam* item = ItemOf(*e);
    TParamValueItem* value = item ? FParamValueManager.GetItemByID(item->FID) : nullptr;
    if (value && value->IsDefault() && !item->FReadOnly && Granted(item->FPermission)) ++n;
  }
  return n;
}

bool TDevicePage::ConfirmWriteDefaults(int count) const {
  if (ConfirmDefaults) return ConfirmDefaults(count);
  std::string text = LangStr("DM_QUERY_WriteDefaults");
  const size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(count));
  return GetYN(text);
}

void TDevicePage::CommitEdits() {
  for (const auto& r : FRows)
    if (r->Editor && r->Editable) r->Editor->SetRefreshValue(true);
}

// ---- parameter files ----------------------------------------------------------------------

void TDevicePage::SaveParamFile(const std::string& fileName) {
  if (!FView) return;
  CommitEdits();
  std::vector<bool> flags;
  for (int i = 0; i < FParamValueManager.ItemCount(); ++i) flags.push_back(FParamValueManager.GetItems(i)->FModified);
  try {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    SetAttr(root, "PVFVer", std::string("PVF2016V1"));
    pugi::xml_node view = root.append_child("View");
    FView->SaveViewNode(view);
    pugi::xml_node values = root.append_child("ParamValues");
    FParamValueManager.SaveParamValueToNode(values);
    SaveXmlFile(doc, fileName);
  } catch (...) {
    // A failed write keeps the items' modified flags as they were.
    for (size_t i = 0; i < flags.size(); ++i) FParamValueManager.GetItems(static_cast<int>(i))->FModified = flags[i];
    throw;
  }
  FModified = false;
  FIsNew = false;
}

void TDevicePage::LoadParamFile(const std::string& fileName) {
  pugi::xml_document doc;
  LoadXmlFile(doc, fileName);
  pugi::xml_node root = doc.child("Root");
  if (!root || !root.attribute("PVFVer")) ErrorMsg(LangStr("DM_ERR_InvalidVersion"));
  auto view = std::make_unique<TDeviceView>();
  view->FLibPath = ViewLib().FLibPath;
  view->LoadViewNode(root.child("View"));
  // The file is good: only now the page gives up what it showed.
  ClearRows();
  FView = std::move(view);
  BuildRows();
  FParamValueManager.LoadParamValueFromNode(root.child("ParamValues"));
  FModified = false;
  FIsNew = false;
}

