// Page-position memory, the device identity of tree nodes and the
// asynchronous device type check.
#include <gtest/gtest.h>

#include <map>

#include "shell/PagePos.h"
#include "shell/ProjectTreeDevice.h"

TEST(PagePosTest, KeepsOnePagePerFrameKindAndInstallsItself) {
  TPagePosManager pos;
  // The accessor returns the manager constructed most recently, which here is pos.
  EXPECT_EQ(&PagePosManager(), &pos);
  EXPECT_EQ(pos.GetLastPos("TBaseDeviceContentFrame"), "");
  pos.SaveLastPos("TBaseDeviceContentFrame", "Page_VRes");
  pos.SaveLastPos("TProjectContentFrame", "Page_Building");
  // A second save under the same key replaces "Page_VRes", so the read below gets "Page_Parameter"
  // while the other key keeps its own page.
  pos.SaveLastPos("TBaseDeviceContentFrame", "Page_Parameter");
  EXPECT_EQ(pos.GetLastPos("TBaseDeviceContentFrame"), "Page_Parameter");
  EXPECT_EQ(pos.GetLastPos("TProjectContentFrame"), "Page_Building");
  {
    TPagePosManager inner;  // a test's own memory starts empty
    // While inner lives, the accessor reaches inner, which holds none of the pages saved into pos.
    EXPECT_EQ(PagePosManager().GetLastPos("TProjectContentFrame"), "");
  }
  // Once inner has left its scope, the accessor reaches pos again.
  EXPECT_EQ(&PagePosManager(), &pos);
}

// Each unit kind gives the unit's IP with address 65535 and class "IPG" or "GL". A door or common
// station adds 319 to its numeric address, so "05" becomes 324. A monitor keeps its address, so
// "128" stays 128.
TEST(DeviceIdentityTest, TableOfFrameKinds) {
  TIPNode unit;
  unit.IP = "127.0.3.4";
  TDSNode ds;
  ds.Addr = "05";
  TIMNode im;
  im.Addr = "128";
  TCSNode bad;
  // A station address that is not a number makes the identity invalid.
  bad.Addr = "x1";
  struct Case {
    TTreeItemType Kind;
    const TBaseDeviceNode* Station;
    bool Valid;
    int Addr;
    const char* Class;
  } cases[] = {
      {titIPNode_CS, nullptr, true, 65535, "IPG"},   {titIPNode_DS, nullptr, true, 65535, "IPG"},
      {titIPNode_IM, nullptr, true, 65535, "IPG"},   {titIPNode_DSIM, nullptr, true, 65535, "IPG"},
      {titIPNode_GL, nullptr, true, 65535, "GL"},    {titDS, &ds, true, 5 + 319, "DS"},
      {titCS, &ds, true, 5 + 319, "CS"},             {titIM, &im, true, 128, "IM"},
      {titCS, &bad, false, 0, ""},                   {titIPNode_None, nullptr, false, 0, ""},
      {titProject, nullptr, false, 0, ""},
  };
  for (const auto& c : cases) {
    TDeviceIdentity id = GetDeviceIdentity(c.Kind, &unit, c.Station);
    EXPECT_EQ(id.Valid, c.Valid) << int(c.Kind);
    // For invalid identities only the Valid flag is compared.
    if (!c.Valid) continue;
    EXPECT_EQ(id.DevIP, "127.0.3.4");
    EXPECT_EQ(id.DevAddr, c.Addr) << int(c.Kind);
    EXPECT_EQ(id.DevClass, c.Class) << int(c.Kind);
  }
}

namespace {
// Each read start records its arguments and hands out NextHandle with status crsNone, or returns 0
// when NextHandle is 0. Tests steer the check by setting Status for handle 1.
class TFakeExchange : public IParamExchange {
public:
  int NextHandle = 1;
  std::map<int, TCmdReturnStatus> Status;
  std::string Data;
  std::vector<int> Released;
  int LastAddr = -1, LastProp = -1, LastLen = -1;

  int StartPropertyRead(const std::string&, int devAddr, int prop, int n, int) override {
    LastAddr = devAddr, LastProp = prop, LastLen = n;
    if (!NextHandle) return 0;
    Status[NextHandle] = crsNone;
    return NextHandle;
  }
  int StartPropertyWrite(const std::string&, int, int, int, const std::string&) override { return 0; }
  // Data is copied out only on crsExecSucc. Because operator[] is used, a handle with no entry
  // reads as crsNone.
  TCmdReturnStatus CheckPropertyRead(int h, std::string& data) override {
    if (Status[h] == crsExecSucc) data = Data;
    return Status[h];
  }
  TCmdReturnStatus CheckPropertyWrite(int) override { return crsSendError; }
  // Released handles are kept so the tests can see whether the check freed its request.
  void Release(int h) override { Released.push_back(h); }
};
}  // namespace

TEST(DeviceTypeCheckTest, SucceedsFailsAndNeverWaitsForAnUnsentRequest) {
  // Address 324 is the identity of DS station "05" in the table above.
  TDeviceIdentity dev{true, "127.0.3.4", 324, "DS"};
  {
    TFakeExchange ex;
    // The 18 bytes are two spaces, "DS-700" and ten NULs. The expected type "DS-700" shows that
    // leading spaces and the NUL padding are stripped.
    ex.Data = std::string("  DS-700\0\0\0\0\0\0\0\0\0\0", 18);
    TDeviceTypeCheck check(&ex);
    check.Start(dev);
    EXPECT_EQ(ex.LastAddr, 324);
    EXPECT_EQ(ex.LastProp, 2);
    EXPECT_EQ(ex.LastLen, 18);
    // Tick reports false while the handle's status is still crsNone.
    EXPECT_FALSE(check.Tick());  // still waiting
    ex.Status[1] = crsExecSucc;
    EXPECT_TRUE(check.Tick());
    EXPECT_TRUE(check.Succeeded());
    EXPECT_EQ(check.DevType(), "DS-700");
    // After success, handle 1 has been released exactly once.
    EXPECT_EQ(ex.Released, std::vector<int>{1});
  }
  // Each of these statuses ends the check on the first Tick, with no success and an empty type.
  for (TCmdReturnStatus st : {crsExecError, crsTimeout, crsSendError}) {
    TFakeExchange ex;
    TDeviceTypeCheck check(&ex);
    check.Start(dev);
    ex.Status[1] = st;
    EXPECT_TRUE(check.Tick());
    EXPECT_FALSE(check.Succeeded());
    EXPECT_EQ(check.DevType(), "");
  }
  {
    TFakeExchange ex;
    // With handle 0 from Start, the check is Done at once, before any Tick.
    ex.NextHandle = 0;  // the request cannot be sent
    TDeviceTypeCheck check(&ex);
    check.Start(dev);
    EXPECT_TRUE(check.Done());
    EXPECT_FALSE(check.Succeeded());
  }
  {
    TDeviceTypeCheck noExchange(nullptr);
    noExchange.Start(dev);
    EXPECT_TRUE(noExchange.Done());
  }
  {
    TFakeExchange ex;  // a frame that goes while waiting frees its request
    { TDeviceTypeCheck check(&ex); check.Start(dev); }
    EXPECT_EQ(ex.Released, std::vector<int>{1});
  }
}
