/*
 * Runs the command-line entry point in-process, with captured output and error streams, to check
 * the project commands: info, resave, new and import-names. Each test works on files in a
 * temporary directory. It then reloads the saved project, or compares raw bytes, to see what was
 * really written. A failed command must give exit 1 for a load or write failure, or 2 for a bad
 * option value. It must also create no output file and leave its input unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "Cli.h"
#include "model/Project.h"
#include "model/TempDir.h"

namespace {
struct TRun {
  int Code;
  std::string Out, Err;
};

// args is taken by value, so inserting the program name as argv[0] leaves the caller's vector
// alone.
TRun Cli(std::vector<std::string> args) {
  args.insert(args.begin(), "kvdazoviz-cli");
  std::ostringstream out, err;
  int code = CliMain(args, out, err);
  return {code, out.str(), err.str()};
}

const std::string kDemo = std::string(KV_SOURCE_DIR) + "/samples/demo.pf";
}  // namespace

// Each expected line is searched for anywhere in the output, so line order is not checked. The
// trailing newline keeps "IP nodes: 9" from matching a longer count such as 90.
TEST(ProjectCli, InfoOnTheShippedSample) {
  TRun r = Cli({"info", kDemo});
  ASSERT_EQ(r.Code, 0) << r.Err;
  for (const char* line : {"Project: Lindenhof Demo\n", "IP nodes: 9\n", "  Guard units: 2\n",
                           "  Common-station units: 2\n", "  DS & IM units: 5\n", "  Door stations: 10\n",
                           "  Indoor monitors: 24\n", "Buildings: 3\n", "Video resources: 26\n"})
    EXPECT_NE(r.Out.find(line), std::string::npos) << line << r.Out;
}

TEST(ProjectCli, SampleUnitsSitOnLoopback) {
  TProject p;
  ASSERT_TRUE(p.LoadFromFile(kDemo));
  // rfind with position 0 is a prefix test, so every unit's address must start with 127.0.
  for (const auto& n : p.IPNodes) EXPECT_EQ(n->IP.rfind("127.0.", 0), 0u) << n->Name << " " << n->IP;
}

// The second resave must match the first byte for byte, and both must match the sample, so a load
// and save round trip changes nothing.
TEST(ProjectCli, ResaveOfResaveIsIdentical) {
  TTempDir dir;
  ASSERT_EQ(Cli({"resave", kDemo, dir.File("a.pf")}).Code, 0);
  ASSERT_EQ(Cli({"resave", dir.File("a.pf"), dir.File("b.pf")}).Code, 0);
  EXPECT_EQ(ReadBytes(dir.File("a.pf")), ReadBytes(dir.File("b.pf")));
  EXPECT_EQ(ReadBytes(dir.File("a.pf")), ReadBytes(kDemo));  // the sample is in the program's own form
}

TEST(ProjectCli, BadProjectIsNeverOverwritten) {
  TTempDir dir;
  const std::string bad = std::string(KV_TEST_DATA) + "/bad_projects/";
  // info, resave and import-names must each fail with exit 1 on every broken file. The CSV is well
  // formed, so only the project can cause the failure.
  for (const char* file : {"malformed.pf", "nodeid_missing.pf", "wrong_filetype.pf"}) {
    std::string copy = dir.File(file);
    std::filesystem::copy_file(bad + file, copy);
    const std::string before = ReadBytes(copy);
    TRun info = Cli({"info", copy});
    EXPECT_EQ(info.Code, 1) << file;
    EXPECT_NE(info.Err.find(file), std::string::npos) << info.Err;
    EXPECT_EQ(Cli({"resave", copy, dir.File("out.pf")}).Code, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.pf")));
    WriteBytes(dir.File("n.csv"), "ID,TYPE,IP,GATEWAY_SN,ADDR,INPUT,NAME\r\nX,GU,,201,0,8,G\r\n");
    EXPECT_EQ(Cli({"import-names", copy, dir.File("n.csv")}).Code, 1);
    EXPECT_EQ(ReadBytes(copy), before) << file;
  }
  EXPECT_EQ(Cli({"info", dir.File("missing.pf")}).Code, 1);
}

TEST(ProjectCli, NewProjectOptions) {
  TTempDir dir;
  TRun r = Cli({"new", dir.File("n.pf"), "--name", "Caf\xC3\xA9", "--segment", "127.0.5", "--gu", "2", "--cs", "1",
                "--dsim", "3", "--unicode"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  TProject p;
  ASSERT_TRUE(p.LoadFromFile(dir.File("n.pf")));
  EXPECT_EQ(p.Name, "Caf\xC3\xA9");
  EXPECT_TRUE(p.EnableUnicode);
  ASSERT_EQ(p.IPNodes.Count(), 6u);
  EXPECT_EQ(p.IPNodes[0]->IP, "127.0.5.1");
  EXPECT_EQ(p.IPNodes[3]->Name, "Unit_004");
  EXPECT_EQ(p.IPNodes[5]->Name, "GU_202");

  ASSERT_EQ(Cli({"new", dir.File("d.pf")}).Code, 0);
  TProject d;
  ASSERT_TRUE(d.LoadFromFile(dir.File("d.pf")));
  EXPECT_EQ(d.IPNodes.Count(), 0u);
  EXPECT_FALSE(d.EnableUnicode);

  // Each case must give exit 2, name the bad option or the conflict, and leave no file. The last
  // case's counts are each allowed, but together they collide on node ID 201.
  struct Case { std::vector<std::string> args; const char* err; };
  const Case bad[] = {
      {{"--segment", "127.0"}, "--segment"},
      {{"--segment", "127.0.255"}, "--segment"},
      {{"--segment", "1.2.3.4"}, "--segment"},
      {{"--segment", "a.b.c"}, "--segment"},
      {{"--dsim", "501"}, "--dsim"},
      {{"--cs", "x"}, "--cs"},
      {{"--gu", "1", "--cs", "32", "--dsim", "500"}, "Node ID 201 would be used twice"},
  };
  for (const auto& c : bad) {
    std::vector<std::string> args = {"new", dir.File("x.pf")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    TRun b = Cli(args);
    EXPECT_EQ(b.Code, 2) << c.err;
    EXPECT_NE(b.Err.find(c.err), std::string::npos) << b.Err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.pf")));
  }
  // A folder that does not exist is a write failure (exit 1), not a usage error (exit 2).
  EXPECT_EQ(Cli({"new", dir.File("no/such/dir/x.pf")}).Code, 1);
}

TEST(ProjectCli, ImportNamesSavesInPlace) {
  TTempDir dir;
  std::string pf = dir.File("p.pf");
  ASSERT_EQ(Cli({"new", pf, "--cs", "1", "--gu", "1"}).Code, 0);
  // The CSV starts with a byte order mark. After the import, the GATEWAY_SN values (201 and 1) are
  // the node IDs that carry the new names, and the INPUT column ends up in Input.
  WriteBytes(dir.File("n.csv"),
             "\xEF\xBB\xBFID,TYPE,IP,GATEWAY_SN,ADDR,INPUT,NAME\r\nX,GU,,201,0,8,Wache \xC3\x9F\r\nY,IP_CS,,1,0,3,Hall\r\n");
  ASSERT_EQ(Cli({"import-names", pf, dir.File("n.csv")}).Code, 0);
  TProject p;
  ASSERT_TRUE(p.LoadFromFile(pf));
  EXPECT_EQ(p.IPNodes.GetNodeByNodeID(201)->Name, "Wache \xC3\x9F");
  EXPECT_EQ(p.IPNodes.GetNodeByNodeID(201)->Input, "8");
  EXPECT_EQ(p.IPNodes.GetNodeByNodeID(1)->Name, "Hall");

  // A wrong header or a bad number: exit 1, project file untouched.
  const std::string before = ReadBytes(pf);
  WriteBytes(dir.File("bad.csv"), "ID;TYPE\r\nX,GU,,201,0,8,Other\r\n");
  TRun r = Cli({"import-names", pf, dir.File("bad.csv")});
  EXPECT_EQ(r.Code, 1);
  EXPECT_NE(r.Err.find("ID,TYPE,IP,GATEWAY_SN,ADDR,INPUT,NAME"), std::string::npos);
  // The first data row is valid and the second has 2x as a number. The byte check below shows that
  // nothing is saved when any row fails.
  WriteBytes(dir.File("bad.csv"), "ID,TYPE,IP,GATEWAY_SN,ADDR,INPUT,NAME\r\nX,GU,,201,0,8,Other\r\nY,GU,,2x,0,8,Z\r\n");
  EXPECT_EQ(Cli({"import-names", pf, dir.File("bad.csv")}).Code, 1);
  EXPECT_EQ(Cli({"import-names", pf, dir.File("missing.csv")}).Code, 1);
  EXPECT_EQ(ReadBytes(pf), before);
}
