#pragma once
// The logic of the project frame base: it owns the one open project and its
// file name, saves it, and reports every change. The project view frame of
// the desktop program derives from it and builds its tree in the virtual
// hooks.
#include <functional>
#include <memory>
#include <string>

#include "model/Project.h"

enum class TProjectViewType { pvtIP = 0, pvtBuilding = 1 };

class TBaseProjectFrame {
public:
  TBaseProjectFrame() = default;
  virtual ~TBaseProjectFrame() = default;
  TBaseProjectFrame(const TBaseProjectFrame&) = delete;
  TBaseProjectFrame& operator=(const TBaseProjectFrame&) = delete;

  // Reads the file into a new project and takes it. A file that cannot be
  // read throws (EFileError with the reader's reason, or EConvertError) and
  // leaves the frame without a project, so nothing is ever saved over it.
  virtual void LoadProject(const std::string& fileName);
  // Takes the project and saves it to the file at once. When that save fails
  // the project stays (modified) so the user can save it elsewhere.
  virtual void NewProject(const std::string& fileName, std::unique_ptr<TProject> project);
  void SaveProject();
  // Saves to the file, then remembers it as the project's file.
  void SaveAs(const std::string& fileName);
  bool GetModifyed() const { return FProject && FProject->Modifyed; }
  // Every editing frame calls this after changing the model.
  void ProjectChange();
  void SetViewType(TProjectViewType type);

  // Commits what the user is still editing in the shown content (every
  // grid's current row, with the checks of leaving it). False when a check
  // refused: its box was shown and the row stays as typed, so the command
  // that asked (Save, Close, a view switch …) must stop.
  virtual bool CommitPendingEdits() { return true; }
  virtual void CloseView() {}
  virtual void ReloadView() {}
  virtual void ApplyLanguage() {}

  TProject* Project() const { return FProject.get(); }
  const std::string& FileName() const { return FFileName; }
  TProjectViewType ViewType() const { return FViewType; }
  std::function<void(TBaseProjectFrame&)> OnProjectChange;

protected:
  std::unique_ptr<TProject> FProject;
  std::string FFileName;
  TProjectViewType FViewType = TProjectViewType::pvtIP;
};
