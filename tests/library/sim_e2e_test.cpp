// Parameter and property transfers against the device simulator over loopback,
// through the real property transceiver. Addresses 127.61.4.x and 127.61.5.x,
// ports of their own, so the test runs beside the others under ctest -j.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "Cli.h"
#include "LibTestUtil.h"
#include "devsim/LibraryDefaults.h"
#include "library/DevicePage.h"
#include "library/ParamTransceiverExchange.h"
#include "library/ViewDefaults.h"
#include "model/IPNode.h"
#include "net/NetRuntime.h"
#include "net/ParamTransceiver.h"

namespace {

// The newest view of the DS & IM unit, the model a unit of that kind is.
std::string IPGViewID() {
  // Loads the shipped view defaults and picks the IPG entry for the model the simulator reports
  // for a DS & IM unit; when no entry matches, an empty ID is returned.
  const std::vector<TViewDefaults> all = LoadViewDefaults(ShippedLib());
  const TViewDefaults* d = FindViewDefaults(all, "IPG", TDevSim::UnitModel(ipntDSandIM));
  return d ? d->ViewID : std::string();
}

// Calls Tick about once a millisecond while the page is running, with a thirty-second limit so a
// transfer that never ends fails the expectation instead of hanging the test; Stop is called
// either way.
void RunToEnd(TDevicePage& p) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (p.Running() && std::chrono::steady_clock::now() < until) {
    p.Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(p.Running());
  p.Stop();
}

// One simulated unit of type 3 at node 1; pages built by the same lambda then run a parameter
// upload, a download of only the edited items, a second upload to confirm them, and a property
// upload.
TEST(SimulatorTransfers, UploadAndDownloadThroughTheTransceiver) {
  TDevSimOptions o;
  o.ResPort = 13101;
  o.OnlinePort = 13102;
  TDevSim sim(o);
  sim.SetPropertyDefaults(LibraryDefaults(ShippedLib()));
  TDevSimUnitConfig unit;
  unit.IP = "127.61.4.2";
  unit.NodeID = 1;
  unit.IPNodeType = 3;
  ASSERT_TRUE(sim.AddUnit(unit));
  ASSERT_TRUE(sim.Start());

  TNetRuntime net({"127.61.4.1", "", ""});
  TLibRuntime lib;
  lib.LoadLibrary(ShippedLib());
  TParamTransceiver tr(13101, 13101);  // devices answer to the port they serve
  TParamTransceiverExchange exchange(tr);
  std::vector<std::string> messages;
  // Each call makes a fresh page of the given kind, aimed at the unit's IP and address 65535
  // through the shared exchange; every page appends its status texts to the same list, which is
  // why later checks read messages.back().
  auto page = [&](TParamType kind) {
    auto p = std::make_unique<TDevicePage>(kind);
    p->FDevIP = unit.IP;
    p->FDevAddr = 65535;
    p->FExchange = &exchange;
    p->OnMessage = [&](const std::string& m) { messages.push_back(m); };
    p->SetViewID(IPGViewID());
    EXPECT_TRUE(p->LoadContent());
    return p;
  };

  auto params = page(ptParameter);
  // The page's local values are replaced by the device's on upload: item 100 goes from "0" to "6",
  // and item 121 from "30" to "120".
  params->Values().GetItemByID(100)->SetValueStr("0");
  params->Values().GetItemByID(121)->SetValueStr("30");
  params->StartUpload();
  RunToEnd(*params);
  EXPECT_EQ(messages, (std::vector<std::string>{"Upload Succeed!"}));
  EXPECT_EQ(params->Values().GetItemByID(100)->ValueStr(), "6") << "the device's default";
  EXPECT_EQ(params->Values().GetItemByID(121)->ValueStr(), "120");
  EXPECT_EQ(params->Values().GetItemByID(160)->ValueStr(), "0.0.0.0");
  EXPECT_EQ(params->Values().GetItemByID(163)->ValueStr(), "");

  // Edit two values and write only what changed.
  for (const auto& r : params->Rows()) {
    // Group rows and read-only rows are passed over, so only editable rows reach their editors.
    if (r->IsGroup || !r->Editable) continue;
    // Item 100 gets only UserEdit, while 163 also gets CommitEdit; both count as changed, since
    // the download that follows has a ProgressMax of 2.
    if (r->Item->FID == 100) r->Editor->UserEdit(int64_t{9});
    if (r->Item->FID == 163) {
      r->Editor->UserEdit(std::string("Hello"));
      r->Editor->CommitEdit();
    }
  }
  params->StartDownloadModified();
  EXPECT_EQ(params->ProgressMax(), 2);
  RunToEnd(*params);
  EXPECT_EQ(messages.back(), "Download Succeed!");
  // The device holds item 100 as one raw byte of value 9, and item 163 as "Hello" followed by
  // space padding, which the next upload trims back to "Hello".
  EXPECT_EQ(sim.PropertyValue(unit.IP, 65535, 100), std::string("\x09", 1));
  EXPECT_EQ(sim.PropertyValue(unit.IP, 65535, 163), "Hello         ");

  // A new page is used so the values come from the device and not from the edited page's memory.
  auto again = page(ptParameter);
  again->StartUpload();
  RunToEnd(*again);
  EXPECT_EQ(again->Values().GetItemByID(100)->ValueStr(), "9");
  EXPECT_EQ(again->Values().GetItemByID(163)->ValueStr(), "Hello");

  auto props = page(ptProperty);
  props->StartUpload();
  RunToEnd(*props);
  EXPECT_EQ(messages.back(), "Upload Succeed!");
  EXPECT_EQ(props->Values().GetItemByID(2)->ValueStr(), "KV-IPG2100");
  EXPECT_EQ(props->Values().GetItemByID(3)->ValueStr(), "1.4.12");
  // The unit's own network settings, not the library's examples.
  EXPECT_EQ(props->Values().GetItemByID(10)->ValueStr(), unit.IP);
  EXPECT_EQ(props->Values().GetItemByID(11)->ValueStr(), "255.0.0.0");
  EXPECT_EQ(props->Values().GetItemByID(12)->ValueStr(), "127.0.0.1");
  EXPECT_EQ(props->Values().GetItemByID(13)->ValueStr(), "1");
  sim.Stop();
}

// Runs the command-line entry point in-process, with a program name put in front of the arguments,
// and captures standard output and error as strings; the return value is the exit code.
int Cli(const std::vector<std::string>& args, std::string* out = nullptr, std::string* err = nullptr) {
  std::vector<std::string> argv{"kvdazoviz-cli"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::ostringstream o, e;
  const int rc = CliMain(argv, o, e);
  if (out) *out = o.str();
  if (err) *err = e.str();
  return rc;
}

// Works on a scratch copy of the shipped library so import and remove can change files there.
TEST(LibCommands, ListImportRemove) {
  TScratchDir lib;
  for (const auto& f : std::filesystem::directory_iterator(ShippedLib()))
    std::filesystem::copy(f.path(), lib.Path() + f.path().filename().string());
  std::string out, err;
  ASSERT_EQ(Cli({"lib", "list", "--lib", lib.Path()}, &out, &err), 0) << err;
  EXPECT_NE(out.find("KV-DS4300"), std::string::npos) << out;
  EXPECT_NE(out.find("IPG"), std::string::npos);

  int shipped = 0;
  {
    // The count is read in its own scope before the import and serves as the baseline for the
    // checks below.
    TLibRuntime before;
    before.LoadLibrary(lib.Path());
    shipped = ViewLib().Count();
  }
  // The import takes a copy whose file name is arbitrary; the library copy must match the shipped
  // file byte for byte.
  const std::string ipgFile = ShippedLib() + IPGViewID() + ".dvf";
  TScratchDir src;
  std::filesystem::copy(ipgFile, src.File("any name.dvf"));
  ASSERT_EQ(Cli({"lib", "import", src.File("any name.dvf"), "--lib", lib.Path()}, &out, &err), 0) << err;
  TLibRuntime rt;
  rt.LoadLibrary(lib.Path());
  ASSERT_EQ(ViewLib().Count(), shipped + 1);
  // The imported view is listed right after the shipped ones, at index shipped.
  TViewFile* added = ViewLib().Items(shipped);
  EXPECT_EQ(added->DeviceType(), "KV-IPG2100");
  EXPECT_EQ(added->Version(), "01.04.12");
  EXPECT_EQ(ReadAll(lib.Path() + added->FileName()), ReadAll(ipgFile)) << "the library copy is in the writer's form";

  // Refused: not a view, and a view naming catalog entries that do not exist.
  src.Write("bad.dvf", "<Root FileType=\"Project\"/>");
  // Refused imports return 1 and put the reason on standard error.
  EXPECT_EQ(Cli({"lib", "import", src.File("bad.dvf"), "--lib", lib.Path()}, &out, &err), 1);
  EXPECT_NE(err.find("Invalid device view file!"), std::string::npos) << err;
  EXPECT_EQ(Cli({"lib", "import", LibData("small.dvf"), "--lib", lib.Path()}, &out, &err), 1);
  EXPECT_NE(err.find("Property 9 refers to a view type"), std::string::npos) << err;

  ASSERT_EQ(Cli({"lib", "remove", added->ViewID(), "--lib", lib.Path()}, &out, &err), 0) << err;
  EXPECT_FALSE(std::filesystem::exists(lib.Path() + added->FileName()));
  EXPECT_EQ(Cli({"lib", "remove", added->ViewID(), "--lib", lib.Path()}, &out, &err), 1);
  TLibRuntime after;
  after.LoadLibrary(lib.Path());
  EXPECT_EQ(ViewLib().Count(), shipped);
  // An unknown subcommand returns 2, as a missing required option does below, whereas refused
  // operations return 1.
  EXPECT_EQ(Cli({"lib", "frobnicate", "--lib", lib.Path()}), 2);
}

// Uploads the unit's parameters to a file, changes one value in the file text, downloads the whole
// file, and then checks uploads that must fail.
TEST(ParamsCommand, UploadToFileAndDownloadFromIt) {
  TDevSim sim;
  sim.SetPropertyDefaults(LibraryDefaults(ShippedLib()));
  TDevSimUnitConfig unit;
  unit.IP = "127.61.5.2";
  unit.IPNodeType = 3;
  // The door station at 320 is the device of the wrong type that is used at the end.
  unit.Stations = {{320, "DS", ""}};
  ASSERT_TRUE(sim.AddUnit(unit));
  ASSERT_TRUE(sim.Start());
  TScratchDir dir;
  const std::string file = dir.File("unit.pvf");
  const std::vector<std::string> common{"--ip", unit.IP, "--addr", "65535", "--lib", ShippedLib()};
  // The global --bind option comes before the params subcommand, and the shared target options are
  // appended after the subcommand's own arguments.
  auto params = [&](std::vector<std::string> a) {
    a.insert(a.begin(), {"--bind", "127.61.5.1", "params"});
    a.insert(a.end(), common.begin(), common.end());
    return a;
  };
  std::string out, err;
  ASSERT_EQ(Cli(params({"upload", "--view", IPGViewID(), "--file", file}), &out, &err), 0) << err << out;
  EXPECT_NE(out.find("Upload Succeed!"), std::string::npos);
  std::string text = ReadAll(file);
  ASSERT_NE(text.find("PVFVer=\"PVF2016V1\""), std::string::npos);
  const std::string item = "<Item ID=\"110\" Value=\"5\"";
  ASSERT_NE(text.find(item), std::string::npos) << "door open time";
  // Item 110 is rewritten from 5 to 12, and the download stores it on the device as a single byte
  // of 12.
  text.replace(text.find(item), item.size(), "<Item ID=\"110\" Value=\"12\"");
  dir.Write("unit.pvf", text);

  ASSERT_EQ(Cli(params({"download-all", "--file", file}), &out, &err), 0) << err << out;
  EXPECT_EQ(sim.PropertyValue(unit.IP, 65535, 110), std::string("\x0C", 1));

  // An unknown view ID returns 1, and a missing --view returns 2.
  EXPECT_EQ(Cli(params({"upload", "--view", "NO-SUCH-VIEW"}), &out, &err), 1);
  EXPECT_EQ(Cli(params({"upload"}), &out, &err), 2) << "a view is needed";
  // A device of another type (the door station at 320): the transfer does not start.
  EXPECT_EQ(Cli({"--bind", "127.61.5.1", "params", "upload", "--view", IPGViewID(), "--ip", unit.IP, "--addr", "320",
                 "--lib", ShippedLib()},
                &out, &err),
            1);
  EXPECT_NE(err.find("Upload Error,Invalid device type!"), std::string::npos) << err;
  sim.Stop();
}

}  // namespace
