// kvdazoviz-cli info PROJECT.pf: the project's name and what it holds.
#include <ostream>

#include "Commands.h"
#include "ProjectFile.h"

int CmdInfo(TCliContext& c) {
  TCliArgs args(c.Args, {});
  args.RequirePos(1, 1);
  auto p = LoadProjectOrFail(args.Pos(0));

  // byType is indexed by IPNodeType itself, so slot 0 stays unused; a unit whose type is outside 1
  // to 5 is counted once under untyped instead.
  size_t byType[6] = {}, untyped = 0, cs = 0, ds = 0, im = 0, vres = 0;
  for (const auto& n : p->IPNodes) {
    if (n->IPNodeType >= 1 && n->IPNodeType <= 5)
      ++byType[n->IPNodeType];
    else
      ++untyped;
    // A unit that has no station list of a kind returns null here and adds nothing; the "Stations"
    // line below is the sum of the three counts.
    if (auto* l = n->CSNodes()) cs += l->Count();
    if (auto* l = n->DSNodes()) ds += l->Count();
    if (auto* l = n->IMNodes()) im += l->Count();
    // Video resources are held per unit, so the project total is summed over all units.
    vres += n->VideoResources.Count();
  }
  c.Out << "Project: " << p->Name << "\n"
        << "Unicode name lists: " << (p->EnableUnicode ? "yes" : "no") << "\n"
        << "IP nodes: " << p->IPNodes.Count() << "\n"
        << "  Guard units: " << byType[ipntGL] << "\n"
        << "  Common-station units: " << byType[ipntCS] << "\n"
        << "  DS & IM units: " << byType[ipntDSandIM] << "\n"
        << "  Door-station units: " << byType[ipntDS] << "\n"
        << "  Indoor-monitor units: " << byType[IpntIM] << "\n"
        << "  Without type: " << untyped << "\n"
        << "Stations: " << cs + ds + im << "\n"
        << "  Common stations: " << cs << "\n"
        << "  Door stations: " << ds << "\n"
        << "  Indoor monitors: " << im << "\n"
        << "Buildings: " << p->Buildings.Count() << "\n"
        << "Video resources: " << vres << "\n";
  return kExitOk;
}
