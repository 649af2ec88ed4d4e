// The shipped device library as an installer meets it: a view per model that
// fits its kind, every caption in every language, identity read-only, several
// versions where the view choice is offered, and the demo installation served
// by the simulator with a fitting view for every unit and station.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "LibTestUtil.h"
#include "devsim/DevSim.h"
#include "devsim/LibraryDefaults.h"
#include "i18n/Language.h"
#include "library/ValueCodec.h"
#include "library/ViewCheck.h"
#include "library/ViewDefaults.h"
#include "model/DeviceNode.h"
#include "model/IPNode.h"
#include "model/Project.h"
#include "model/Utility.h"
#include "net/Bytes.h"

namespace {

const std::set<std::string> kIdentity = {"IPAddr", "NetMask", "Gateway", "NodeNo", "MacAddr", "SerialNo", "BusAddr"};

std::set<int32_t> GroupsOf(TDeviceDefine& d) {
  std::set<int32_t> g;
  for (const auto& p : d.FParameters) g.insert(p->FGroupID);
  return g;
}

// Every view loads, is already in the writer's form (a load and save changes no
// byte), passes the import's checks, and has each caption in each language.
TEST(ShippedLibrary, EveryViewLoadsInEveryLanguage) {
  TLibRuntime rt;
  rt.LoadLibrary(ShippedLib());
  TViewManager& lib = ViewLib();
  ASSERT_GE(lib.Count(), 10);
  TScratchDir dir;
  const int savedLanguage = CurrLanguageIndex();
  for (int i = 0; i < lib.Count(); ++i) {
    TViewFile* e = lib.Items(i);
    SCOPED_TRACE(e->ViewName() + " " + e->Version());
    EXPECT_EQ(e->FileName(), e->ViewID() + ".dvf");
    TDeviceView* v = e->DeviceView();
    ASSERT_NE(v, nullptr);
    TDeviceDefine& d = v->Define();
    EXPECT_EQ(d.DeviceName(), e->DeviceType());
    EXPECT_EQ(d.DeviceClass(), e->DeviceClass());
    EXPECT_EQ(d.Version(), e->Version());
    ASSERT_NE(d.FProperties.GetItemByID(2), nullptr);
    EXPECT_EQ(d.FProperties.GetItemByID(2)->FValue, d.DeviceName()) << "property 2 is what the unit reports";
    EXPECT_EQ(d.CheckWritable(), "");
    EXPECT_EQ(CheckDefineUsable(d), "");
    for (const auto& p : d.FProperties)
      EXPECT_EQ(d.FParameters.GetItemByID(p->FID), nullptr) << "properties and parameters share the wire IDs";

    std::vector<const TMuiltiLangLabel*> labels;
    for (const auto& g : d.FPropertyGroups) labels.push_back(&g->FPCLabel);
    for (const auto& g : d.FParamGroups) labels.push_back(&g->FPCLabel);
    auto addItem = [&](const TBaseParam& p) {
      labels.push_back(&p.FPCLabel);
      for (int k = 0; k < p.FValueList.ValueCount(); ++k) labels.push_back(&p.FValueList.GetValues(k)->FPCLabel);
    };
    for (const auto& p : d.FProperties) addItem(*p);
    for (const auto& p : d.FParameters) addItem(*p);
    for (const std::string& code : LanguageMenuCodes()) {
      SetCurrLanguageIndex(LanguageIndexOf(code));
      for (const TMuiltiLangLabel* l : labels) {
        ASSERT_FALSE(l->GetLabels(code).empty()) << code << ": " << l->GetLabels("ENU");
        EXPECT_EQ(l->CurrLangLabel(), l->GetLabels(code));
      }
    }
    SetCurrLanguageIndex(savedLanguage);

    v->FLibPath = dir.Path();
    v->SaveToFile("copy.dvf");
    EXPECT_EQ(ReadAll(dir.File("copy.dvf")), ReadAll(ShippedLib() + e->FileName()));
  }
  SetCurrLanguageIndex(savedLanguage);
}

// A model per unit kind and station class, each with the settings of its kind;
// identity is read from the device, never written; serial numbers differ;
// two models come in two versions, the older with fewer items.
TEST(ShippedLibrary, AProductLineThatFitsEachKind) {
  TLibRuntime rt;
  rt.LoadLibrary(ShippedLib());
  auto newest = [](const std::string& type, const std::string& cls) -> TDeviceDefine& {
    std::vector<TViewFile*> views = ViewLib().GetViewsFor(type, cls);
    EXPECT_FALSE(views.empty()) << type;
    if (views.empty()) throw std::runtime_error(type);
    return (*std::max_element(views.begin(), views.end(),
                              [](TViewFile* a, TViewFile* b) { return a->Version() < b->Version(); }))
        ->DeviceView()
        ->Define();
  };
  enum { kAudio = 10, kDoor = 20, kDisplay = 40, kCamera = 70 };
  struct TKind {
    uint8_t NodeType;
    std::set<int32_t> Has, HasNot;
  };
  for (const TKind& k : std::vector<TKind>{{ipntCS, {kAudio}, {kDoor, kCamera, kDisplay}},
                                           {ipntDS, {kDoor, kCamera}, {kDisplay}},
                                           {IpntIM, {kDisplay}, {kDoor, kCamera}},
                                           {ipntDSandIM, {kDoor, kCamera}, {}},
                                           {ipntGL, {kAudio, kDisplay}, {kDoor}}}) {
    SCOPED_TRACE(TDevSim::UnitModel(k.NodeType));
    const std::set<int32_t> groups = GroupsOf(newest(TDevSim::UnitModel(k.NodeType), k.NodeType == ipntGL ? "GL" : "IPG"));
    for (int32_t g : k.Has) EXPECT_TRUE(groups.count(g)) << g;
    for (int32_t g : k.HasNot) EXPECT_FALSE(groups.count(g)) << g;
  }
  for (const char* cls : {"CS", "DS", "IM"}) EXPECT_FALSE(ViewLib().GetViewListByClass(cls).empty()) << cls;

  std::set<std::string> serials;
  int choices = 0;
  std::set<std::pair<std::string, std::string>> models;
  for (int i = 0; i < ViewLib().Count(); ++i) {
    TViewFile* e = ViewLib().Items(i);
    SCOPED_TRACE(e->ViewName() + " " + e->Version());
    TDeviceDefine& d = e->DeviceView()->Define();
    std::set<std::string> names;
    for (const auto& p : d.FProperties) {
      names.insert(p->FName);
      if (!kIdentity.count(p->FName)) continue;
      EXPECT_TRUE(p->FReadOnly) << p->FName;
      EXPECT_EQ(p->FViewType->FName, "Label") << p->FName;
    }
    const bool unit = e->DeviceClass() == "IPG" || e->DeviceClass() == "GL";
    for (const char* n : {"IPAddr", "NetMask", "Gateway", "NodeNo", "MacAddr"}) EXPECT_EQ(names.count(n), unit ? 1u : 0u) << n;
    EXPECT_EQ(names.count("BusAddr"), unit ? 0u : 1u);
    EXPECT_TRUE(serials.insert(d.FProperties.GetItemByID(5)->FValue).second) << "serial numbers differ";
    if (models.insert({e->DeviceType(), e->DeviceClass()}).second &&
        ViewLib().GetViewsFor(e->DeviceType(), e->DeviceClass()).size() > 1) {
      ++choices;
      // The older version's items are a part of the newer one's.
      TDeviceDefine& latest = newest(e->DeviceType(), e->DeviceClass());
      for (TViewFile* other : ViewLib().GetViewsFor(e->DeviceType(), e->DeviceClass()))
        for (const auto& p : other->DeviceView()->Define().FParameters)
          EXPECT_NE(latest.FParameters.GetItemByID(p->FID), nullptr) << p->FName;
    }
  }
  EXPECT_GE(choices, 2) << "the view choice is offered for at least two models";
}

// The demo installation on the simulator with the shipped library: every unit
// and station reports a type that a view of its class serves, its identity is
// its own (address, bus address), and its parameters answer their defaults.
TEST(ShippedLibrary, DemoDevicesFindTheirViews) {
  TLibRuntime rt;
  rt.LoadLibrary(ShippedLib());
  TDevSim sim;
  sim.SetPropertyDefaults(LibraryDefaults(ShippedLib()));
  const std::string demo = std::string(KV_SOURCE_DIR) + "/samples/demo.pf";
  ASSERT_TRUE(sim.LoadProject(demo));
  TProject project;
  ASSERT_TRUE(project.LoadFromFile(demo));
  int devices = 0;
  auto check = [&](const std::string& ip, uint16_t addr, const std::string& cls,
                   const std::string& expectType) -> TDeviceDefine* {
    SCOPED_TRACE(ip + " at " + std::to_string(addr));
    ++devices;
    const std::string type = TrimCtl(sim.PropertyValue(ip, addr, 2));
    if (!expectType.empty()) {
      EXPECT_EQ(type, expectType);
    }
    std::vector<TViewFile*> views = ViewLib().GetViewsFor(type, cls);
    if (views.empty()) {
      ADD_FAILURE() << "no view for " << type << " / " << cls;
      return nullptr;
    }
    TDeviceDefine& d = views.front()->DeviceView()->Define();
    for (const auto& p : d.FParameters) {
      if (p->FDPType->FID == DPT3_Time) continue;  // its text follows the user's time format
      EXPECT_EQ(sim.PropertyValue(ip, addr, static_cast<uint16_t>(p->FID)),
                EncodeDPTValue(p->FDPType->FID, p->FDefaultValue))
          << p->FName;
    }
    return &d;
  };
  for (const auto& node : project.IPNodes) {
    const bool guard = node->IPNodeType == ipntGL;
    TDeviceDefine* d = check(node->IP, 0xFFFF, guard ? "GL" : "IPG", TDevSim::UnitModel(node->IPNodeType));
    ASSERT_NE(d, nullptr);
    const TProperty* ip = d->FProperties.GetItemByID(10);
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(DecodeDPTValue(ip->FDPType->FID, sim.PropertyValue(node->IP, 0xFFFF, 10), ""), node->IP);
    struct TList {
      TDeviceNodes* Nodes;
      const char* Class;
      int Offset;
    };
    for (const TList& l : {TList{node->CSNodes(), "CS", 319}, TList{node->DSNodes(), "DS", 319},
                           TList{node->IMNodes(), "IM", 0}}) {
      if (!l.Nodes) continue;
      for (const auto& st : *l.Nodes) {
        const int bus = StrToInt(st->Addr);
        const auto addr = static_cast<uint16_t>(bus + l.Offset);
        TDeviceDefine* sd = check(node->IP, addr, l.Class, "");
        ASSERT_NE(sd, nullptr);
        const TProperty* busAddr = sd->FProperties.GetItemByID(14);
        ASSERT_NE(busAddr, nullptr);
        EXPECT_EQ(DecodeDPTValue(busAddr->FDPType->FID, sim.PropertyValue(node->IP, addr, 14), ""), std::to_string(bus));
      }
    }
  }
  EXPECT_GT(devices, 20);
}

}  // namespace
