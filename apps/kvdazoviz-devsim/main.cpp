// kvdazoviz-devsim: a simulated installation on loopback addresses, for
// rehearsing and testing without hardware.
#include <csignal>
#include <iostream>
#include <semaphore>
#include <thread>

#include "devsim/DevSim.h"
#include "devsim/DevSimArgs.h"
#include "devsim/FactoryUnit.h"
#include "devsim/LibraryDefaults.h"
#include "shell/AppPath.h"
#include "shell/Version.h"

// It starts at zero, so acquire blocks until a signal handler releases it once.
static std::binary_semaphore GStop{0};

// The handler only releases the semaphore, which wakes main to stop the simulator.
extern "C" void OnSignal(int) { GStop.release(); }

int main(int argc, char** argv) {
  // --version counts only as the sole argument. Alongside other arguments it goes to the parser.
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << VersionLine("kvdazoviz-devsim") << "\n" << LibraryNotices();
    return 0;
  }
  TDevSimCmdLine cl;
  std::string error;
  if (!ParseDevSimArgs(std::vector<std::string>(argv + 1, argv + argc), cl, error)) {
    std::cerr << error << "\n" << DevSimUsage();
    return 2;
  }
  if (cl.Help) {
    std::cout << DevSimUsage();
    return 0;
  }
  TDevSim sim(cl.Options);
  // Types and property values come from the device library, as the desktop
  // program sees them; without one the simulator makes up plain defaults.
  const std::string lib = cl.LibPath.empty() ? ComputeAppPaths(CurrentProgramFile()).LibPath : cl.LibPath + "/";
  try {
    sim.SetPropertyDefaults(LibraryDefaults(lib));
  } catch (const std::exception& e) {
    // A load failure from the default path is ignored and the made-up defaults remain. A failure
    // from an explicit path ends with exit 1.
    if (!cl.LibPath.empty()) {
      std::cerr << e.what() << "\n";
      return 1;
    }
  }
  if (!cl.Project.empty() && !sim.LoadProject(cl.Project, &error)) {
    std::cerr << error << "\n";
    return 1;
  }
  for (const auto& ip : cl.Units) {
    TDevSimUnitConfig c;
    c.IP = ip;
    // Each plain unit is given IPNodeType 3.
    c.IPNodeType = 3;
    if (!sim.AddUnit(c, &error)) {
      std::cerr << error << "\n";
      return 1;
    }
  }
  for (size_t i = 0; i < cl.FactoryUnits.size(); ++i) {
    TDevSimUnitConfig c;
    // Each factory unit gets its position in the list. A parse or add failure exits 2, as a
    // command-line error does; plain-unit failures exit 1.
    if (!ParseFactoryUnit(cl.FactoryUnits[i], static_cast<int>(i), c, error) || !sim.AddUnit(c, &error)) {
      std::cerr << error << "\n";
      return 2;
    }
  }
  // Skipped entries are only reported. Only an empty unit list stops the run.
  for (const auto& s : sim.Skipped()) std::cerr << "skipped: " << s << "\n";
  if (sim.UnitIPs().empty()) {
    std::cerr << "no unit to simulate\n";
    return 1;
  }
  if (!sim.Start(&error)) {
    std::cerr << error << "\n";
    return 1;
  }
  std::cout << "simulating " << sim.UnitIPs().size() << " unit(s) on ports " << cl.Options.OnlinePort << " and "
            << cl.Options.ResPort << ":";
  for (const auto& ip : sim.UnitIPs()) std::cout << " " << ip;
  std::cout << std::endl;
  // The handlers are installed only after the startup line is printed. A signal arriving earlier
  // gets the default action.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // With a positive duration, the wait ends at the duration or at a signal, whichever comes first.
  // Otherwise only a signal ends it.
  if (cl.DurationSec > 0)
    GStop.try_acquire_for(std::chrono::seconds(cl.DurationSec));
  else
    GStop.acquire();
  sim.Stop();
  std::cout << "stopped" << std::endl;
  return 0;
}
