/*
 * Tests loading and saving of project files: the full fixture, a byte-stable resave, round trips
 * of awkward texts, the exact output layout and attribute order, and the reading rules of each
 * element. It also covers a manifest-driven corpus of bad files, conversion errors, huge and
 * deeply nested inputs, failed writes, malformed XML and unreadable paths. LoadBody wraps a body
 * between kHead and a closing Root tag, writes it and loads it. SaveToString saves a project and
 * returns the file's bytes. Each test works in its own temporary directory.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "model/Errors.h"
#include "model/Project.h"
#include "model/TempDir.h"

namespace {
const char* kHead = "<?xml version=\"1.0\"?>\n<Root FileType=\"QM-Project\">";

// Loads `body` wrapped in a Root element.
std::unique_ptr<TProject> LoadBody(const TTempDir& dir, const std::string& body) {
  std::string f = dir.File("in.pf");
  WriteBytes(f, kHead + body + "</Root>");
  auto p = std::make_unique<TProject>();
  // EXPECT is used rather than ASSERT because gtest's ASSERT macros only work in functions
  // returning void. The load error is streamed so that a failure shows why.
  EXPECT_TRUE(p->LoadFromFile(f)) << p->LoadError();
  return p;
}

std::string SaveToString(TProject& p, const TTempDir& dir) {
  std::string f = dir.File("out.pf");
  EXPECT_TRUE(p.SaveToFile(f));
  return ReadBytes(f);
}
}  // namespace

TEST(ProjectFile, FullFixtureLoads) {
  TProject p;
  ASSERT_TRUE(p.LoadFromFile(TestData("projects/full.pf"))) << p.LoadError();
  EXPECT_EQ(p.Name, "R\xC3\xA9sidence \xC3\x84hre");
  EXPECT_EQ(p.Brief, "line one\r\nline two");
  EXPECT_EQ(p.Description, "Tab\tand \"quotes\" <x> & \xE4\xBD\x8F\xE5\xAE\x85");
  EXPECT_EQ(p.IPSeg, "10.1.2");
  EXPECT_TRUE(p.EnableUnicode);
  // A project that has just been loaded counts as unmodified.
  EXPECT_FALSE(p.Modifyed);
  ASSERT_EQ(p.IPNodes.Count(), 3u);

  TIPNode* cs = p.IPNodes[0];
  EXPECT_EQ(cs->IPNodeType, ipntCS);
  EXPECT_EQ(cs->ExtendMode, ipemExt_None);
  EXPECT_EQ(cs->Serialno, "SN-1");
  EXPECT_EQ(cs->DevType, "IPG");
  EXPECT_EQ(cs->ViewID, "VIEWCS");
  ASSERT_NE(cs->CSNodes(), nullptr);
  EXPECT_EQ(cs->DSNodes(), nullptr);
  EXPECT_EQ(cs->CSNodes()->Items(0)->Uni_Name, "Lobby U");
  EXPECT_EQ(cs->CSNodes()->Items(0)->NodeType, dntCS);

  TIPNode* dsim = p.IPNodes.GetNodeByNodeID(3);
  ASSERT_NE(dsim, nullptr);
  EXPECT_EQ(dsim->ExtendMode, ipemExt_32);  // missing: 1 for every type but a guard unit
  EXPECT_EQ(dsim->DSNodes()->Count(), 1u);
  ASSERT_EQ(dsim->IMNodes()->Count(), 2u);
  // The IM list holds base device-node pointers; dynamic_cast reaches IM-only fields such as
  // VirtualAddr and gives null for another class.
  auto* im2 = dynamic_cast<TIMNode*>(dsim->IMNodes()->Items(1));
  ASSERT_NE(im2, nullptr);
  EXPECT_EQ(im2->VirtualAddr, "201");
  EXPECT_EQ(im2->Uni_Name, "");
  const auto& vr = dsim->VideoResources;
  ASSERT_EQ(vr.Count(), 3u);
  EXPECT_TRUE(vr[0]->Enabled);
  EXPECT_TRUE(vr[1]->Enabled);   // "TRUE"
  EXPECT_FALSE(vr[2]->Enabled);  // "1" is not true
  EXPECT_EQ(vr[1]->ResProp, rpMap);
  EXPECT_EQ(vr[2]->ResType, rtQSW);

  TIPNode* gu = p.IPNodes[2];
  EXPECT_EQ(gu->IPNodeType, ipntGL);
  EXPECT_EQ(gu->ExtendMode, ipemExt_None);
  EXPECT_NE(gu->Properties, nullptr);  // a guard unit has its (empty) holder without a Properties element

  ASSERT_EQ(p.Buildings.Count(), 1u);
  EXPECT_EQ(p.Buildings[0]->BuildingNo, "1");
  EXPECT_EQ(p.Buildings[0]->Brief, "near the gate");

  ASSERT_EQ(p.ValueStoreManager.Count(), 1u);
  const TDeviceValueStore* s = p.ValueStoreManager.GetByID("00000000000000000000000000000003");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->ParamValues.GetValueByID(12), "on");  // Param before Prop in the file
  EXPECT_EQ(s->PropertyValues.Count(), 2u);
  EXPECT_EQ(s->PropertyValues.GetValueByID(2), "");
}

TEST(ProjectFile, ResaveIsStableAndKeepsEverything) {
  TTempDir dir;
  TProject a;
  ASSERT_TRUE(a.LoadFromFile(TestData("projects/full.pf")));
  // The flag is set by hand so that the save can be seen to clear it.
  a.Modifyed = true;
  ASSERT_TRUE(a.SaveToFile(dir.File("1.pf")));
  EXPECT_FALSE(a.Modifyed);
  TProject b;
  ASSERT_TRUE(b.LoadFromFile(dir.File("1.pf"))) << b.LoadError();
  // A reloaded copy must save to the same bytes, so reading and writing agree on every field the
  // writer emits.
  ASSERT_TRUE(b.SaveToFile(dir.File("2.pf")));
  EXPECT_EQ(ReadBytes(dir.File("1.pf")), ReadBytes(dir.File("2.pf")));
  // What was read the first time comes back the same.
  EXPECT_EQ(b.Description, a.Description);
  EXPECT_EQ(b.Brief, a.Brief);
  EXPECT_EQ(b.IPSeg, "10.1.2");
  EXPECT_EQ(b.IPNodes.GetNodeByNodeID(3)->IMNodes()->Items(0)->Name, "M\xC3\xBCller");
  EXPECT_EQ(b.IPNodes.GetNodeByNodeID(3)->VideoResources[1]->MapNodeID, "00000000000000000000000000000201");
}

TEST(ProjectFile, TextsSurviveSaveAndLoad) {
  TTempDir dir;
  // Covers each line-break form, tabs, both quote kinds, markup characters with an entity-like
  // sequence and a CDATA end, multi-byte UTF-8, outer spaces and the empty string. All must come
  // back byte for byte.
  const std::string texts[] = {"a\r\nb\nc\rd", "\ttab\t", "\"double\" 'single'", "<tag> & &amp; ]]>",
                               "\xE4\xB8\xAD\xE6\x96\x87 \xC3\xA9 \xF0\x9F\x98\x80", "  lead and trail  ", ""};
  for (const auto& t : texts) {
    TProject p;
    p.Name = p.Description = p.Brief = p.IPSeg = t;
    auto n = std::make_unique<TIPNode>();
    n->SetIPNodeType(IpntIM);
    auto im = std::make_unique<TIMNode>();
    im->Name = im->Uni_Name = im->VirtualAddr = t;
    n->IMNodes()->Add(std::move(im));
    auto b = std::make_unique<TBuilding>();
    b->Name = t;
    p.Buildings.Add(std::move(b));
    // The text also serves as the store's device ID, so IDs must survive the same way as values
    // do.
    p.ValueStoreManager.CreateNew(t)->ParamValues.SetValueByID(1, t);
    p.IPNodes.Add(std::move(n));
    ASSERT_TRUE(p.SaveToFile(dir.File("t.pf")));
    TProject q;
    ASSERT_TRUE(q.LoadFromFile(dir.File("t.pf"))) << q.LoadError();
    EXPECT_EQ(q.Name, t);
    EXPECT_EQ(q.Description, t);
    EXPECT_EQ(q.Brief, t);
    EXPECT_EQ(q.IPSeg, t);
    auto* qim = dynamic_cast<TIMNode*>(q.IPNodes[0]->IMNodes()->Items(0));
    EXPECT_EQ(qim->Name, t);
    EXPECT_EQ(qim->VirtualAddr, t);
    EXPECT_EQ(q.Buildings[0]->Name, t);
    EXPECT_EQ(q.ValueStoreManager[0]->DeviceID, t);
    EXPECT_EQ(q.ValueStoreManager[0]->ParamValues.GetValueByID(1), t);
  }
}

TEST(ProjectFile, FreshProjectWritesTheEmptySkeleton) {
  TTempDir dir;
  TProject p;
  std::string s = SaveToString(p, dir);
  // Compared whole: a declaration with UTF-8 encoding, a two-space indent, every Project attribute
  // written even when empty, EnableUnicode as "0", and each list as an empty element with a space
  // before "/>".
  EXPECT_EQ(s,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Root FileType=\"QM-Project\">\n"
            "  <Project Name=\"\" Brief=\"\" IPSeg=\"\" Description=\"\" EnableUnicode=\"0\" />\n"
            "  <IPNodes />\n"
            "  <Buildings />\n"
            "  <NameLists />\n"
            "  <ValueStores />\n"
            "</Root>\n");
}

TEST(ProjectFile, AttributesAreWrittenInTheirOrder) {
  TTempDir dir;
  auto p = LoadBody(dir,
                    "<IPNodes><IPNode ID=\"N\" NodeType=\"5\" NodeID=\"7\" ExtendMode=\"2\">"
                    "<Properties><IMNodes><DeviceNode ID=\"M\" NodeType=\"3\" Addr=\"01\"/></IMNodes></Properties>"
                    "<VideoResources><VideoResource ID=\"V\" ResID=\"3\" ResType=\"3\" ResProp=\"1\" Enabled=\"True\"/>"
                    "</VideoResources></IPNode></IPNodes>"
                    "<Buildings><Building ID=\"B\" No=\"2\" Name=\"n\"/></Buildings>");
  std::string s = SaveToString(*p, dir);
  // Every attribute is written, empty ones included, in a fixed order. The input gave NodeID right
  // after NodeType, but the output puts it after Uni_Name.
  EXPECT_NE(s.find("<IPNode ID=\"N\" NodeType=\"5\" Addr=\"\" Name=\"\" Input=\"\" ViewID=\"\" Brief=\"\" "
                   "Uni_Name=\"\" NodeID=\"7\" IP=\"\" Mac=\"\" Building=\"\" ExtendMode=\"2\" NetMask=\"\" "
                   "Gateway=\"\" SerialNo=\"\" DevType=\"\">"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("<DeviceNode ID=\"M\" NodeType=\"3\" Addr=\"01\" Name=\"\" Input=\"\" ViewID=\"\" Brief=\"\" "
                   "Uni_Name=\"\" VirtualAddr=\"\" />"),
            std::string::npos)
      << s;
  // Enabled is written first for a video resource, in lower case whatever case was read.
  EXPECT_NE(s.find("<VideoResource Enabled=\"true\" ID=\"V\" ResID=\"3\" Name=\"\" ResType=\"3\" ResProp=\"1\" "
                   "MapResID=\"\" MapNodeID=\"\" />"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("<Building ID=\"B\" No=\"2\" Name=\"n\" Brief=\"\" />"), std::string::npos) << s;
}

TEST(ProjectFile, ReadingRulesOfTheElements) {
  TTempDir dir;
  // Root without Project: nodes load, texts stay empty; EnableUnicode only for "1".
  {
    auto p = LoadBody(dir, "<IPNodes><IPNode NodeType=\"1\" NodeID=\"201\"/></IPNodes>");
    EXPECT_EQ(p->Name, "");
    EXPECT_EQ(p->IPNodes.Count(), 1u);
    EXPECT_FALSE(p->EnableUnicode);
    EXPECT_NE(SaveToString(*p, dir).find("EnableUnicode=\"0\""), std::string::npos);
  }
  for (auto [attr, want] : {std::pair{"", false}, {" EnableUnicode=\"true\"", false}, {" EnableUnicode=\"1\"", true}}) {
    auto p = LoadBody(dir, std::string("<Project Name=\"x\"") + attr + "/>");
    EXPECT_EQ(p->EnableUnicode, want) << attr;
  }
  // ExtendMode default by type; a type outside 0..5 has no holder and no Properties element.
  {
    auto p = LoadBody(dir,
                      "<IPNodes><IPNode NodeType=\"1\" NodeID=\"201\"/><IPNode NodeType=\"3\" NodeID=\"2\"/>"
                      "<IPNode NodeType=\"0\" NodeID=\"3\"/><IPNode NodeType=\"9\" NodeID=\"4\">"
                      "<Properties><DSNodes><DeviceNode NodeType=\"2\"/></DSNodes></Properties></IPNode></IPNodes>");
    ASSERT_EQ(p->IPNodes.Count(), 4u);
    // Without an ExtendMode attribute, type 1 reads 0 and types 3 and 0 read 1. Type 9 keeps its
    // number but gets no holder, so its DSNodes content is dropped.
    EXPECT_EQ(p->IPNodes[0]->ExtendMode, 0);
    EXPECT_EQ(p->IPNodes[1]->ExtendMode, 1);
    EXPECT_EQ(p->IPNodes[2]->ExtendMode, 1);
    EXPECT_EQ(p->IPNodes[3]->IPNodeType, 9);
    EXPECT_EQ(p->IPNodes[3]->Properties, nullptr);
    std::string s = SaveToString(*p, dir);
    // Guard unit: empty Properties; types 0 and 9: none.
    EXPECT_NE(s.find("NodeID=\"201\" IP=\"\" Mac=\"\" Building=\"\" ExtendMode=\"0\" NetMask=\"\" Gateway=\"\" "
                     "SerialNo=\"\" DevType=\"\">\n      <Properties />"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("NodeType=\"9\""), std::string::npos);
    size_t n9 = s.find("NodeType=\"9\"");
    // No Properties tag appears after the type-9 node, because it is the last IP node and no later
    // section writes one.
    EXPECT_EQ(s.find("<Properties", n9), std::string::npos);
  }
  // Device nodes: class by NodeType, not by list; other kinds and missing NodeType skipped.
  {
    auto p = LoadBody(dir,
                      "<IPNodes><IPNode NodeType=\"4\" NodeID=\"1\"><Properties><DSNodes>"
                      "<DeviceNode NodeType=\"2\" Addr=\"01\"/><DeviceNode NodeType=\"4\"/><DeviceNode/>"
                      "<Other NodeType=\"3\" Addr=\"02\" VirtualAddr=\"201\"/></DSNodes><IMNodes>"
                      "<DeviceNode NodeType=\"3\"/></IMNodes></Properties></IPNode></IPNodes>");
    // Only NodeType decides the class; the element name is not checked. So NodeType 2 and the
    // "Other" element with NodeType 3 are read, the latter as an IM node in the DS list, while
    // NodeType 4 and the untyped element are skipped, which gives 2.
    TDeviceNodes* ds = p->IPNodes[0]->DSNodes();
    ASSERT_EQ(ds->Count(), 2u);
    EXPECT_EQ(ds->Items(1)->NodeType, dntIM);
    EXPECT_EQ(dynamic_cast<TIMNode*>(ds->Items(1))->VirtualAddr, "201");
    EXPECT_EQ(p->IPNodes[0]->IMNodes(), nullptr);  // a door-station unit has no monitor list
  }
  // At most 24 video resources are read.
  {
    // Thirty resources with ResIDs 1 to 30 are offered. Reading keeps the first 24 in file order,
    // so the last one kept has ResID 24.
    std::string body = "<IPNodes><IPNode NodeType=\"3\" NodeID=\"1\"><VideoResources>";
    for (int i = 1; i <= 30; ++i)
      body += "<VideoResource ResID=\"" + std::to_string(i) + "\" ResType=\"3\" ResProp=\"1\"/>";
    auto p = LoadBody(dir, body + "</VideoResources></IPNode></IPNodes>");
    EXPECT_EQ(p->IPNodes[0]->VideoResources.Count(), 24u);
    EXPECT_EQ(p->IPNodes[0]->VideoResources[23]->ResID, 24);
  }
  // NameLists content is ignored and written empty; a Building without No reads empty.
  {
    // The building element here is named X and is still read as a building.
    auto p = LoadBody(dir, "<NameLists><Item a=\"1\"/></NameLists><Buildings><X Name=\"n\"/></Buildings>");
    EXPECT_EQ(p->Buildings[0]->BuildingNo, "");
    EXPECT_NE(SaveToString(*p, dir).find("<NameLists />"), std::string::npos);
  }
  // The first Project element wins; order of the Root children does not matter.
  {
    auto p = LoadBody(dir, "<ValueStores/><Project Name=\"first\"/><Project Name=\"second\"/>");
    EXPECT_EQ(p->Name, "first");
  }
}

TEST(ProjectFile, BadFileCorpus) {
  const std::string dir = TestData("bad_projects");
  std::ifstream manifest(dir + "/expected.tsv");
  ASSERT_TRUE(manifest) << "missing expected.tsv";
  std::string line;
  int checked = 0;
  // Each manifest line holds file, kind and expected text, separated by tabs. Empty lines and
  // lines starting with '#' are skipped.
  while (std::getline(manifest, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
    std::string file = line.substr(0, t1), kind = line.substr(t1 + 1, t2 - t1 - 1), text = line.substr(t2 + 1);
    SCOPED_TRACE(file);
    TProject p;
    // "convert" expects an EConvertError whose message contains both the expected text and the
    // file name. "false" expects a false return with the text in LoadError and no nodes kept. Any
    // other kind must load.
    if (kind == "convert") {
      try {
        p.LoadFromFile(dir + "/" + file);
        ADD_FAILURE() << "no conversion error";
      } catch (const EConvertError& e) {
        EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
      }
    } else if (kind == "false") {
      EXPECT_FALSE(p.LoadFromFile(dir + "/" + file));
      EXPECT_NE(p.LoadError().find(text), std::string::npos) << p.LoadError();
      EXPECT_EQ(p.IPNodes.Count(), 0u);
    } else {
      EXPECT_TRUE(p.LoadFromFile(dir + "/" + file)) << p.LoadError();
    }
    ++checked;
  }
  // Stops a manifest holding only comments from passing while checking nothing.
  EXPECT_GT(checked, 0);
}

TEST(ProjectFile, ConversionErrorKeepsWhatWasRead) {
  TTempDir dir;
  std::string f = dir.File("p.pf");
  WriteBytes(f, std::string(kHead) +
                    "<Project Name=\"kept\"/><IPNodes><IPNode NodeType=\"2\" NodeID=\"1\"/>"
                    "<IPNode NodeType=\"2\"/></IPNodes></Root>");
  TProject p;
  EXPECT_THROW(p.LoadFromFile(f), EConvertError);
  // Loading is not rolled back: the name and the first node, read before the error, stay.
  EXPECT_EQ(p.Name, "kept");
  EXPECT_EQ(p.IPNodes.Count(), 1u);
}

TEST(ProjectFile, HostileShapesAreHandled) {
  TTempDir dir;
  std::string f = dir.File("h.pf");
  // Very deep nesting below an IP node: the parser copes and the loader ignores it.
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "<d>";
  for (int i = 0; i < 200000; ++i) deep += "</d>";
  WriteBytes(f, std::string(kHead) + "<IPNodes><IPNode NodeType=\"0\" NodeID=\"1\">" + deep +
                    "</IPNode></IPNodes></Root>");
  TProject p;
  EXPECT_TRUE(p.LoadFromFile(f)) << p.LoadError();
  // A huge attribute value is kept whole; a huge number is a conversion error with a short message.
  std::string huge(8 << 20, 'x');
  WriteBytes(f, std::string(kHead) + "<Project Name=\"" + huge + "\"/><IPNodes><IPNode NodeType=\"0\" NodeID=\"" +
                    std::string(1 << 20, '9') + "\"/></IPNodes></Root>");
  TProject q;
  try {
    q.LoadFromFile(f);
    ADD_FAILURE() << "no conversion error";
  } catch (const EConvertError& e) {
    // The message stays short, so the huge value is not copied into it whole.
    EXPECT_LT(std::string(e.what()).size(), 400u);
  }
  // Project is read before IPNodes, so the name is already stored when NodeID fails.
  EXPECT_EQ(q.Name.size(), huge.size());
}

TEST(ProjectFile, FailedSaveKeepsFileAndFlag) {
  TTempDir dir;
  std::string f = dir.File("p.pf");
  TProject p;
  ASSERT_TRUE(p.LoadFromFile(TestData("projects/full.pf")));
  ASSERT_TRUE(p.SaveToFile(f));
  const std::string before = ReadBytes(f);

  p.Name = "changed";
  p.Modifyed = true;
  // Saving into a folder that does not exist throws and leaves Modifyed set.
  EXPECT_THROW(p.SaveToFile(dir.File("missing/p.pf")), EFileError);
  EXPECT_TRUE(p.Modifyed);

  // The disk "fills up" half-way through the write.
  struct rlimit old {};
  // RLIMIT_FSIZE caps how large the process may make a file. Crossing it raises SIGXFSZ, which
  // ends the process by default, so the signal is ignored and the write fails with an error
  // instead. The 1024-byte soft limit is what makes this save fail.
  getrlimit(RLIMIT_FSIZE, &old);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  EXPECT_THROW(p.SaveToFile(f), EFileError);
  // The limit and the handler are restored right after the save, so later tests run without them.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(p.Modifyed);
  // The earlier save is unchanged byte for byte.
  EXPECT_EQ(ReadBytes(f), before);
}

TEST(ProjectFile, MalformedFileNamesLineAndColumn) {
  TTempDir dir;
  std::string f = dir.File("m.pf");
  WriteBytes(f, std::string(kHead) + "\n<Project Name=\"a&amp;b\"/>\n<IPNodes>\n  <IPNode NodeID=\"1\" <\n</Root>");
  TProject p;
  EXPECT_FALSE(p.LoadFromFile(f));
  EXPECT_NE(p.LoadError().find("m.pf\" is not a well-formed XML file"), std::string::npos) << p.LoadError();
  const size_t lines = static_cast<size_t>(std::count(kHead, kHead + std::strlen(kHead), '\n'));
  EXPECT_NE(p.LoadError().find("line " + std::to_string(lines + 4) + ", column 22"), std::string::npos) << p.LoadError();
}

TEST(ProjectFile, UnreadableFileReportsWhy) {
  TTempDir dir;
  TProject p;
  EXPECT_FALSE(p.LoadFromFile(dir.File("none.pf")));
  EXPECT_NE(p.LoadError().find("none.pf"), std::string::npos);
  // A directory cannot be loaded as a file; only a non-empty error is required.
  EXPECT_FALSE(p.LoadFromFile(dir.Path().string()));
  EXPECT_FALSE(p.LoadError().empty());
}
