// The table and export-names commands, driven in-process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "model/Project.h"
#include "model/TextFile.h"

namespace {

// KV_TEST_DATA comes from the build; every fixture of these tests lies under its tables folder.
std::string Fixture(const std::string& name) { return std::string(KV_TEST_DATA) + "/tables/" + name; }
// Pads a prefix with '0' to 32 characters, so "B1" becomes "B1" followed by 30 zeros, the form of
// the fixture's IDs.
std::string Id(const std::string& prefix) { return prefix + std::string(32 - prefix.size(), '0'); }

struct TRun {
  int Code;
  std::string Out, Err;
};

// Runs the command line in-process. The program name is prepended as the first argument, and
// output and errors go to string streams instead of the real ones.
TRun RunCli(std::vector<std::string> args) {
  args.insert(args.begin(), "kvdazoviz-cli");
  std::ostringstream out, err;
  int code = CliMain(args, out, err);
  return {code, out.str(), err.str()};
}

class CliTable : public ::testing::Test {
protected:
  // Pins the ANSI code page so the export bytes checked below do not depend on the machine.
  void SetUp() override { setenv("KVDAZOVIZ_ANSI_CODEPAGE", "1252", 1); }
  void TearDown() override { unsetenv("KVDAZOVIZ_ANSI_CODEPAGE"); }
  std::unique_ptr<TProject> Load(const std::string& file) {
    auto p = std::make_unique<TProject>();
    EXPECT_TRUE(p->LoadFromFile(file));
    return p;
  }
  std::string Temp(const std::string& name) { return ::testing::TempDir() + "/cli_table_" + name; }
};

// Every kind writes the generator's bytes, to standard output or to --output.
TEST_F(CliTable, WritesTheGeneratorsBytes) {
  auto p = Load(Fixture("tables.pf"));
  const std::string north = Id("B1"), tower = Id("A5");
  struct Case {
    std::vector<std::string> Args;
    std::string Expected;
  };
  // Expected bytes come from the project's own generators, so the command line is checked only for
  // passing them through unchanged. For export, the UTF-8 "Café" (five bytes) becomes "Caf" plus
  // byte 0xE9 in code page 1252.
  const std::vector<Case> cases = {
      {{"room"}, p->GenBuildingRoomTable("")},
      {{"room", "--building", north}, p->GenBuildingRoomTable(north)},
      {{"gateway"}, p->GenGatewayTable()},
      {{"ds-names", "--node", tower}, p->GenDSNameList("", tower)},
      {{"ds-names-utf8", "--building", north}, p->GenDSNameList_Unicode(north, "")},
      {{"im-names", "--building", north, "--node", tower}, p->GenIMNameList(north, tower)},
      {{"im-gu-map", "--node", tower}, p->GenIMMapGL(tower)},
      {{"video", "--node", Id("A3")}, p->GenVResTable(Id("A3"))},
      {{"export"}, std::string(p->GenExportRoomTable()).replace(p->GenExportRoomTable().find("Café"), 5, "Caf\xE9")},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"table", Fixture("tables.pf")};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    TRun r = RunCli(args);
    EXPECT_EQ(r.Code, 0) << c.Args[0] << ": " << r.Err;
    EXPECT_EQ(r.Out, c.Expected) << c.Args[0];

    // The same arguments plus --output must write identical bytes to the file and nothing to
    // standard output.
    const std::string file = Temp(c.Args[0] + ".csv");
    args.insert(args.end(), {"--output", file});
    r = RunCli(args);
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(ReadFileBytes(file), c.Expected) << c.Args[0];
    std::remove(file.c_str());
  }
}

TEST_F(CliTable, FailuresLeaveStandardOutputEmpty) {
  struct Case {
    std::vector<std::string> Args;
    int Code;
    std::string ErrHas;
  };
  // Exit code 1 marks a project that cannot be loaded or generated; exit code 2 marks bad
  // arguments.
  const std::vector<Case> cases = {
      {{"table", Fixture("bad.pf"), "room"}, 1, "'Back'"},
      {{"table", Fixture("bad.pf"), "ds-names"}, 1, "'Flat 1'"},
      {{"table", Fixture("missing.pf"), "room"}, 1, "Cannot load project"},
      {{"table", Fixture("tables.pf"), "rooms"}, 2, "unknown table kind 'rooms'"},
      {{"table", Fixture("tables.pf"), "gateway", "--node", Id("A1")}, 2, "takes no --node"},
      {{"table", Fixture("tables.pf")}, 2, "missing argument"},
  };
  for (const auto& c : cases) {
    TRun r = RunCli(c.Args);
    EXPECT_EQ(r.Code, c.Code) << c.Args.back();
    EXPECT_EQ(r.Out, "") << c.Args.back();
    EXPECT_NE(r.Err.find(c.ErrHas), std::string::npos) << r.Err;
  }
  // A failed generation does not create or replace the output file.
  const std::string file = Temp("kept.csv");
  WriteFileAtomic(file, "old");
  EXPECT_EQ(RunCli({"table", Fixture("bad.pf"), "room", "--output", file}).Code, 1);
  EXPECT_EQ(ReadFileBytes(file), "old");
  std::remove(file.c_str());
}

// export-names writes ANSI bytes without a byte-order mark; import-names reads them back.
TEST_F(CliTable, ExportThenImportNames) {
  const std::string project = Temp("project.pf"), names = Temp("names.csv");
  {
    auto p = Load(Fixture("tables.pf"));
    // The name is UTF-8 here; the export must write it as a single ANSI byte.
    p->IPNodes.GetNodeByID(Id("A5"))->IMNodes()->GetNodeByID(Id("E3"))->Name = "Flat \xC3\xA9";
    p->SaveToFile(project);
  }
  TRun r = RunCli({"export-names", project, names});
  ASSERT_EQ(r.Code, 0) << r.Err;
  const std::string bytes = ReadFileBytes(names);
  // rfind with start 0 matches only at the beginning, so this checks the first line and that no
  // byte-order mark comes before it.
  EXPECT_EQ(bytes.rfind("ID,TYPE,IP,GATEWAY_SN,ADDR,INPUT,NAME\r\n", 0), 0u);
  EXPECT_NE(bytes.find(",IM,127.0.0.5,5,01,201,Flat \xE9\r\n"), std::string::npos);

  {
    auto p = Load(project);
    // The name is changed after the export, so the import is what must bring the original back.
    p->IPNodes.GetNodeByID(Id("A5"))->IMNodes()->GetNodeByID(Id("E3"))->Name = "changed";
    p->SaveToFile(project);
  }
  r = RunCli({"import-names", project, names});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(Load(project)->IPNodes.GetNodeByID(Id("A5"))->IMNodes()->GetNodeByID(Id("E3"))->Name, "Flat \xC3\xA9");
  std::remove(project.c_str());
  std::remove(names.c_str());
}

}  // namespace
