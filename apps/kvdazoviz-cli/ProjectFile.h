#pragma once
// Loading a project for a command: a file that does not load is reported and
// never replaced by an empty or half-read project.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "model/Project.h"

// Throws std::runtime_error with the reason when the file cannot be loaded.
std::unique_ptr<TProject> LoadProjectOrFail(const std::string& fileName);

class TIPNode;
// The units a --nodes list names; false (the reason written to `err`) when the
// list names a unit the project lacks or is malformed.
bool SelectNodesOrReport(const TProject& project, const std::string& list, std::vector<TIPNode*>& nodes,
                         std::ostream& err);
