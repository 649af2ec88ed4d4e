// kvdazoviz-cli validate: findings as text or JSON, and the exit code that
// tells a script whether the project may go to the devices.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "Cli.h"
#include "model/TempDir.h"
#include "model/TestUnits.h"

namespace {

struct TRun {
  int Code;
  std::string Out, Err;
};

// args is taken by value, so the program name can be inserted as argv[0] without touching the
// caller's vector.
TRun Cli(std::vector<std::string> args) {
  args.insert(args.begin(), "kvdazoviz-cli");
  std::ostringstream out, err;
  int code = CliMain(args, out, err);
  return {code, out.str(), err.str()};
}

// One unit 3 with a door station, saved after `change`.
std::string SaveProject(const TTempDir& dir, const std::function<void(TProject&, TIPNode&)>& change) {
  // Every case starts from the same one-unit project, so each finding comes only from its change.
  // The file name is fixed, so each call overwrites the last one.
  TProject p;
  p.IPSeg = "127.0.0";
  TIPNode* u = testunits::AddUnit(p, 3, ipntDSandIM);
  testunits::AddStation<TDSNode>(u->DSNodes(), "01", "Front");
  change(p, *u);
  const std::string file = dir.File("site.pf");
  p.SaveToFile(file);
  return file;
}

// A clean project or notes alone give exit 0, and any warning or error gives 3. A text line starts
// with the severity, the code, the node ID and the element it concerns.
TEST(ValidateCli, ExitCodeFollowsTheWorstFinding) {
  TTempDir dir;
  struct {
    const char* Name;
    std::function<void(TProject&, TIPNode&)> Change;
    int Code;
    std::string FirstLine;  // start of the text output
  } cases[] = {
      {"clean", [](TProject&, TIPNode&) {}, 0, ""},
      {"a note only", [](TProject&, TIPNode& u) { u.IP.clear(); }, 0, "note NO_IP 3 Unit 3 \"Unit 3\": "},
      {"a warning", [](TProject&, TIPNode& u) { u.Name.clear(); }, 3, "warning EMPTY_NAME 3 Unit 3: "},
      {"an error", [](TProject&, TIPNode& u) { (*u.DSNodes())[0]->Name = "Front, left"; }, 3,
       "error COMMA_IN_TABLE 3 Door station 01 \"Front, left\": "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = SaveProject(dir, c.Change);
    TRun text = Cli({"validate", file});
    EXPECT_EQ(text.Code, c.Code) << text.Err;
    EXPECT_EQ(text.Out.rfind(c.FirstLine, 0), 0u) << text.Out;
    TRun json = Cli({"validate", file, "--format", "json"});
    EXPECT_EQ(json.Code, c.Code);
    // Only a project with no findings is checked for an empty JSON array.
    if (c.Code == 0 && c.FirstLine.empty()) {
      EXPECT_EQ(json.Out, "[]\n");
    }
  }
  // In JSON the node is a number and the quotes inside the message are escaped.
  const std::string file = SaveProject(dir, [](TProject&, TIPNode& u) { (*u.DSNodes())[0]->Addr = "x1"; });
  TRun json = Cli({"validate", file, "--format", "json"});
  EXPECT_NE(json.Out.find("{\"severity\": \"error\", \"code\": \"ADDR_NOT_NUMBER\", \"node\": 3, \"message\": \"Door "
                          "station x1 \\\"Front\\\": the address \\\"x1\\\" is not a decimal number"),
            std::string::npos)
      << json.Out;
}

// A project that cannot be loaded gives exit 1, with the load error on the error stream and
// nothing on the output. An unknown --format value is a usage error and gives exit 2.
TEST(ValidateCli, BadInputGivesTheLoadErrorOrUsage) {
  TTempDir dir;
  TRun missing = Cli({"validate", dir.File("none.pf")});
  EXPECT_EQ(missing.Code, 1);
  EXPECT_NE(missing.Err.find("Cannot load project"), std::string::npos) << missing.Err;
  EXPECT_EQ(missing.Out, "");
  WriteBytes(dir.File("bad.pf"), "<Root><IPNodes><IPNode NodeType=\"x\"/></IPNodes></Root>");
  EXPECT_EQ(Cli({"validate", dir.File("bad.pf")}).Code, 1);
  const std::string file = SaveProject(dir, [](TProject&, TIPNode&) {});
  EXPECT_EQ(Cli({"validate", file, "--format", "xml"}).Code, 2);
}

}  // namespace
