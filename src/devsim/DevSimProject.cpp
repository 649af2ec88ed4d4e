// Units of a project file for the simulator.
#include <exception>

#include "devsim/DevSim.h"
#include "model/DeviceNode.h"
#include "model/Project.h"

// Accepts only station addresses of one to four decimal digits. Any other address is listed in
// `skipped` with the unit's IP. The stored address is the number plus `offset`, so a CS station at
// "5" with offset 319 becomes 324.
static void AddStations(const TDeviceNodes* list, const char* cls, int offset, std::vector<TDevSimStation>& out,
                        std::vector<std::string>& skipped, const std::string& unitIP) {
  if (!list) return;
  for (const auto& n : *list) {
    const std::string& a = n->Addr;
    if (a.empty() || a.size() > 4 || a.find_first_not_of("0123456789") != std::string::npos) {
      skipped.push_back(unitIP + ": station address '" + a + "' is not a number");
      continue;
    }
    out.push_back({static_cast<uint16_t>(std::stoi(a) + offset), cls, ""});
  }
}

// A load failure, whether returned as false or thrown, yields false with the message in `error`
// and adds no units. A loaded project returns true even when nodes or stations were skipped,
// because those are only listed in FSkipped.
bool TDevSim::LoadProject(const std::string& fileName, std::string* error) {
  TProject project;
  try {
    if (!project.LoadFromFile(fileName)) {
      if (error) *error = "cannot load " + fileName + ": " + project.LoadError();
      return false;
    }
  } catch (const std::exception& e) {
    if (error) *error = "cannot load " + fileName + ": " + e.what();
    return false;
  }
  for (const auto& node : project.IPNodes) {
    if (node->IP.empty()) {
      FSkipped.push_back("node " + std::to_string(node->NodeID) + " has no address");
      continue;
    }
    TDevSimUnitConfig c;
    c.IP = node->IP;
    c.NodeID = node->NodeID;
    c.IPNodeType = node->IPNodeType;
    c.DevType = node->DevType;
    c.Serialno = node->Serialno;
    c.Mac = node->Mac;
    c.Mask = node->NetMask;
    c.Gateway = node->Gateway;
    // CS and DS stations are shifted by 319 and IM stations are kept as written; InitDevices
    // undoes the same shift when it derives a station's bus address.
    AddStations(node->CSNodes(), "CS", 319, c.Stations, FSkipped, c.IP);
    AddStations(node->DSNodes(), "DS", 319, c.Stations, FSkipped, c.IP);
    AddStations(node->IMNodes(), "IM", 0, c.Stations, FSkipped, c.IP);
    std::string why;
    // A unit that AddUnit rejects is recorded with its node ID and reason; the other nodes still
    // load.
    if (!AddUnit(std::move(c), &why)) FSkipped.push_back("node " + std::to_string(node->NodeID) + ": " + why);
  }
  return true;
}
