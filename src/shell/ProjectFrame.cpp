/*
 * Holds the open project and its file name, and runs load, create, save and view-type changes,
 * with virtual hooks that subclasses fill.
 */
#include "shell/ProjectFrame.h"

#include "model/Errors.h"

void TBaseProjectFrame::LoadProject(const std::string& fileName) {
  auto project = std::make_unique<TProject>();
  // The new project is built in a local, so a failed load leaves the frame's current project and
  // file name untouched.
  if (!project->LoadFromFile(fileName)) throw EFileError(project->LoadError());
  FProject = std::move(project);
  FFileName = fileName;
}

void TBaseProjectFrame::NewProject(const std::string& fileName, std::unique_ptr<TProject> project) {
  FProject = std::move(project);
  FFileName = fileName;
  try {
    FProject->SaveToFile(FFileName);
  } catch (...) {
    FProject->Modifyed = true;  // not on disk yet: Save stays available
    throw;
  }
}

void TBaseProjectFrame::SaveProject() {
  if (FProject) FProject->SaveToFile(FFileName);
}

void TBaseProjectFrame::SaveAs(const std::string& fileName) {
  if (!FProject) return;
  FProject->SaveToFile(fileName);
  FFileName = fileName;
}

void TBaseProjectFrame::ProjectChange() {
  if (FProject) FProject->Modifyed = true;
  if (OnProjectChange) OnProjectChange(*this);
}

void TBaseProjectFrame::SetViewType(TProjectViewType type) {
  if (!FProject || type == FViewType) {
    FViewType = type;
    return;
  }
  // CloseView runs while FViewType still holds the old type; with no project, or the same type,
  // only the type is recorded.
  CloseView();
  FViewType = type;
  ReloadView();
}
