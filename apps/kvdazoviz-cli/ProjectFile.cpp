/*
 * Wraps project loading and --nodes selection for the commands: a load failure becomes an
 * exception carrying the project's own load error, and a bad selection becomes a message on err
 * and a false return.
 */
#include "ProjectFile.h"

#include <stdexcept>

#include "engines/DownloadPlan.h"

std::unique_ptr<TProject> LoadProjectOrFail(const std::string& fileName) {
  auto p = std::make_unique<TProject>();
  if (!p->LoadFromFile(fileName)) throw std::runtime_error("Cannot load project: " + p->LoadError());
  return p;
}

bool SelectNodesOrReport(const TProject& project, const std::string& list, std::vector<TIPNode*>& nodes,
                         std::ostream& err) {
  std::string why;
  if (SelectNodes(project, list, nodes, why)) return true;
  err << why << "\n";
  return false;
}
