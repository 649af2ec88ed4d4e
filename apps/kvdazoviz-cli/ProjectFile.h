#pragma once
// Loading a project for a command: a file that does not load is reported and
// never replaced by an empty or half-read project.
#include <memory>
#include <string>

#include "model/Project.h"

// Throws std::runtime_error with the reason when the file cannot be loaded.
std::unique_ptr<TProject> LoadProjectOrFail(const std::string& fileName);
