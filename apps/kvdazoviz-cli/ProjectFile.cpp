#include "ProjectFile.h"

#include <stdexcept>

std::unique_ptr<TProject> LoadProjectOrFail(const std::string& fileName) {
  auto p = std::make_unique<TProject>();
  if (!p->LoadFromFile(fileName)) throw std::runtime_error("Cannot load project: " + p->LoadError());
  return p;
}
