// The simulator follows the shipped device library: each unit is the model of
// its kind, answers every item with the library's default until written, and
// keeps what was written for the run and, with a store, across runs.
// Units on 127.22.47.x.
#include <gtest/gtest.h>

#include "SimTestUtil.h"
#include "devsim/LibraryDefaults.h"
#include "library/ValueCodec.h"
#include "net/Bytes.h"
#include "net/DataParse.h"

namespace {

// Defaults come from the library tree in the source checkout named by KV_SOURCE_DIR.
const std::string kLib = std::string(KV_SOURCE_DIR) + "/Lib/";

TEST(DevSimLibrary, EachUnitIsTheModelOfItsKind) {
  TDevSim sim;
  sim.SetPropertyDefaults(LibraryDefaults(kLib));
  for (uint8_t kind = 1; kind <= 5; ++kind) {
    TDevSimUnitConfig c;
    c.IP = "127.22.47." + std::to_string(kind);
    c.IPNodeType = kind;
    // Only the kind-3 unit gets stations; the third field gives station 321 a type of its own,
    // checked below.
    if (kind == 3) c.Stations = {{320, "DS", ""}, {5, "IM", ""}, {321, "CS", "KV-OTHER"}};
    ASSERT_TRUE(sim.AddUnit(c));
    EXPECT_EQ(TrimCtl(sim.PropertyValue(c.IP, 0xFFFF, 2)), TDevSim::UnitModel(kind)) << int(kind);
  }
  TDevSimUnitConfig own;
  own.IP = "127.22.47.9";
  own.IPNodeType = 2;
  own.DevType = "KV-IPG2100";
  ASSERT_TRUE(sim.AddUnit(own));
  EXPECT_EQ(TrimCtl(sim.PropertyValue(own.IP, 0xFFFF, 2)), "KV-IPG2100") << "a type of its own wins";

  const std::string dsim = "127.22.47.3";
  EXPECT_EQ(sim.PropertyValue(dsim, 0xFFFF, 3), EncodeDPTValue(DPT2_Version, "1.4.12")) << "the newest version";
  EXPECT_EQ(sim.PropertyValue(dsim, 0xFFFF, 110), "\x05") << "door release time, its default";
  // Kind 2 has no door property, so the read comes back empty rather than a default.
  EXPECT_EQ(sim.PropertyValue("127.22.47.2", 0xFFFF, 110), "") << "a common-station unit has no door";
  EXPECT_EQ(TrimCtl(sim.PropertyValue(dsim, 320, 2)), "KV-DS4300");
  EXPECT_EQ(TrimCtl(sim.PropertyValue(dsim, 5, 2)), "KV-IM7100");
  EXPECT_EQ(TrimCtl(sim.PropertyValue(dsim, 321, 2)), "KV-OTHER");
  // Identity is the device's own: address, serial number, bus address.
  EXPECT_EQ(DecodeDPTValue(DPT15_IP, sim.PropertyValue(dsim, 0xFFFF, 10), ""), dsim);
  EXPECT_EQ(TrimCtl(sim.PropertyValue(dsim, 0xFFFF, 5)), "SIM022047003");
  // Each station's bus address comes back as an unsigned value: 1 for the station at 320 and 5 for
  // the one at 5.
  EXPECT_EQ(DecodeDPTValue(DPT2_UnsignedValue, sim.PropertyValue(dsim, 320, 14), ""), "1");
  EXPECT_EQ(DecodeDPTValue(DPT2_UnsignedValue, sim.PropertyValue(dsim, 5, 14), ""), "5");
  // Stations of one unit get distinct serial numbers.
  EXPECT_NE(sim.PropertyValue(dsim, 320, 5), sim.PropertyValue(dsim, 5, 5));
}

TEST(DevSimLibrary, WrittenValuesLastForTheRunAndAcrossRuns) {
  // An empty setup keeps the fixture's option defaults; with zero units the fixture's own
  // simulator only serves as a source for Options.
  const auto setup = [](TDevSimOptions&) {};
  TSimFixture fx(47, 0, setup);
  // The copied options carry the store directory, so each start() rebuilds on the same store.
  TDevSimOptions options = fx.Sim->Options();
  auto start = [&] {
    // Assigning a new simulator destroys the one the fixture held before.
    fx.Sim = std::make_unique<TDevSim>(options);
    fx.Sim->SetPropertyDefaults(LibraryDefaults(kLib));
    for (int i = 0; i < 2; ++i) {
      TDevSimUnitConfig c;
      c.IP = fx.Unit(i);
      c.IPNodeType = 3;
      c.Stations = {{320, "DS", ""}};
      ASSERT_TRUE(fx.Sim->AddUnit(c));
    }
    ASSERT_TRUE(fx.Sim->Start());
  };
  // Writes always go to unit 0, so unit 1 shows what an unwritten unit answers.
  auto write = [&](uint16_t addr, uint16_t id, const std::string& bytes) {
    TParse_WriteProperty_S w;
    w.DeviceAddr = addr;
    w.PropertyID = id;
    w.PropData = bytes;
    // Len is the byte count of the data written, 1 in every call below.
    w.Len = static_cast<uint8_t>(bytes.size());
    auto* r = fx.Ask<TParse_WriteProperty_R>(w, fx.Unit(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ReturnCode, 0);
  };
  auto read = [&](int unit, uint16_t addr, uint16_t id) -> std::string {
    TParse_ReadProperty_S q;
    q.DeviceAddr = addr;
    q.PropertyID = id;
    q.Len = 1;
    auto* r = fx.Ask<TParse_ReadProperty_R>(q, fx.Unit(unit));
    // A missing reply becomes a text no real value equals, so the comparison fails instead of
    // dereferencing null.
    return r ? r->PropData : "<no return>";
  };
  start();
  EXPECT_EQ(read(0, 0xFFFF, 100), "\x06");
  write(0xFFFF, 100, "\x09");
  write(320, 110, "\x0C");
  EXPECT_EQ(read(0, 0xFFFF, 100), "\x09");
  EXPECT_EQ(read(0, 320, 110), "\x0C");
  EXPECT_EQ(read(1, 0xFFFF, 100), "\x06") << "values are per unit";

  // Stopping before rebuilding lets the new run start from what the store holds.
  fx.Sim->Stop();
  start();  // a new run on the same store
  EXPECT_EQ(read(0, 0xFFFF, 100), "\x09");
  EXPECT_EQ(read(0, 320, 110), "\x0C");
  EXPECT_EQ(read(0, 320, 100), "\x07") << "what was never written keeps its default";
  EXPECT_EQ(read(1, 0xFFFF, 100), "\x06");
  fx.Sim->Stop();
}

}  // namespace
