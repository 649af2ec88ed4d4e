#pragma once
// End-to-end rig: a copy of the tables fixture project whose units sit on
// 127.43.<n>.10.., served by an in-process simulator, and the CLI run in-process
// with --bind 127.43.<n>.250. Each test takes its own <n>, so ctest -j can run
// them together; the system and the units all use the real ports 25000/25008
// on their own addresses.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Cli.h"
#include "devsim/DevSim.h"
#include "model/Project.h"

namespace e2e {

namespace fs = std::filesystem;

struct TLine {
  std::string NodeID, IP, Status, Brief;
};

inline std::vector<TLine> ParseLines(const std::string& out) {
  std::vector<TLine> lines;
  std::istringstream in(out);
  std::string l;
  while (std::getline(in, l)) {
    TLine t;
    std::istringstream f(l);
    std::getline(f, t.NodeID, '\t');
    std::getline(f, t.IP, '\t');
    std::getline(f, t.Status, '\t');
    std::getline(f, t.Brief);
    lines.push_back(t);
  }
  return lines;
}

// A scratch folder `dir` holding a copy of the tables fixture project whose
// units sit on addr(10), addr(11)…, served by a started in-process simulator.
struct TSimSite {
  fs::path Dir;
  std::unique_ptr<TProject> Project;
  std::string ProjectFile;
  std::unique_ptr<TDevSim> Sim;

  TSimSite(fs::path dir, const std::function<std::string(int)>& addr, std::optional<bool> unicode,
           const std::function<void(TDevSimOptions&)>& setup)
      : Dir(std::move(dir)) {
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    Project = std::make_unique<TProject>();
    if (!Project->LoadFromFile(std::string(KV_TEST_DATA) + "/tables/tables.pf")) throw std::runtime_error("fixture");
    int host = 10;
    for (auto& node : Project->IPNodes) node->IP = addr(host++);
    if (unicode) Project->EnableUnicode = *unicode;
    ProjectFile = (Dir / "site.pf").string();
    Project->SaveToFile(ProjectFile);

    TDevSimOptions o;
    o.StoreDir = (Dir / "store").string();
    o.LogFile = (Dir / "sim.txt").string();
    o.DefaultFaults.InstallDelayMs = 150;
    if (setup) setup(o);
    Sim = std::make_unique<TDevSim>(o);
    std::string why;
    if (!Sim->LoadProject(ProjectFile, &why) || !Sim->Start(&why)) throw std::runtime_error("simulator: " + why);
  }
  ~TSimSite() {
    Sim.reset();
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  TSimSite(const TSimSite&) = delete;
  TSimSite& operator=(const TSimSite&) = delete;
};

struct TRig : TSimSite {
  explicit TRig(int n, const std::function<void(TDevSimOptions&)>& setup = {}, bool unicode = true)
      : TSimSite(fs::temp_directory_path() / ("kve2e-" + std::to_string(::getpid()) + "-" + std::to_string(n)),
                 [n](int host) { return Address(n, host); }, unicode, setup),
        N(n), Bind(Addr(250)) {}
  static std::string Address(int n, int host) { return "127.43." + std::to_string(n) + "." + std::to_string(host); }
  std::string Addr(int host) const { return Address(N, host); }
  std::string IPOf(int nodeID) const { return Project->IPNodes.GetNodeByNodeID(nodeID)->IP; }

  // kvdazoviz-cli --bind <rig> ARGS...; stdout and stderr are kept.
  int Cli(std::vector<std::string> args) {
    std::vector<std::string> argv = {"kvdazoviz-cli", "--bind", Bind};
    argv.insert(argv.end(), args.begin(), args.end());
    std::ostringstream out, err;
    int rc = CliMain(argv, out, err);
    Out = out.str();
    Err = err.str();
    Lines = ParseLines(Out);
    return rc;
  }
  // The bytes `table` prints for a table of a unit, as an installer would produce them.
  std::string TableOutput(const std::string& kind, int nodeID) {
    const TIPNode* node = Project->IPNodes.GetNodeByNodeID(nodeID);
    std::vector<std::string> args = {"table", ProjectFile, kind};
    if (kind != "gateway" && kind != "video" && kind != "im-gu-map") args.insert(args.end(), {"--building", node->Building});
    if (kind != "gateway" && kind != "room") args.insert(args.end(), {"--node", node->ID});
    std::ostringstream out, err;
    std::vector<std::string> argv = {"kvdazoviz-cli"};
    argv.insert(argv.end(), args.begin(), args.end());
    if (CliMain(argv, out, err) != 0) throw std::runtime_error("table: " + err.str());
    return out.str();
  }
  // Frames of a command code/sub-code a unit received, from the simulator's log (call last).
  int Received(uint8_t code, uint8_t sub, const std::string& ip) {
    if (Sim) Sim.reset();  // stops the units and closes their log; the test is done with them
    std::ifstream in(Dir / "sim.txt", std::ios::binary);
    std::string line;
    char want[5];
    std::snprintf(want, sizeof want, "%02X%02X", code, sub);
    int n = 0;
    const std::string mark = "UDP R:";
    while (std::getline(in, line)) {
      if (line.find(ip + "  ") == std::string::npos) continue;
      size_t at = line.find(mark);
      if (at == std::string::npos) continue;
      size_t hex = line.find(' ', at + mark.size());
      if (hex != std::string::npos && line.compare(hex + 1 + 16, 4, want) == 0) ++n;
    }
    return n;
  }

  int N;
  std::string Bind;
  std::string Out, Err;
  std::vector<TLine> Lines;
};

}  // namespace e2e
