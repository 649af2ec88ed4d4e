#pragma once
// The content frames shown beside the project tree: the base every frame
// derives from, and the paged base whose pages are tabs and whose active
// page is remembered per kind of frame.
#include <QWidget>
#include <string>
#include <vector>

#include "shell/ProjectTree.h"

class QTabWidget;
class TContentPage;
class TProjectViewFrame;

class TBaseContentFrame : public QWidget {
  Q_OBJECT
public:
  explicit TBaseContentFrame(QWidget* parent = nullptr) : QWidget(parent) {}

  TProject* FProject = nullptr;
  TTreeRef FRefObj;
  TProjectViewFrame* FProjectFrame = nullptr;

  virtual void ApplyLanguage() {}
  // Takes the project and loads the frame's pages from it.
  virtual void SetProject(TProject* project) { FProject = project; }
  virtual void SetRefObj(const TTreeRef& ref) { FRefObj = ref; }
  // Commits pending edits; never refuses.
  virtual void QueryLeave() {}
  // QueryLeave, then whether every grid took its row: false when one refused
  // (its box was shown; the row stays pending as typed).
  bool CommitPendingEdits();
  // Makes the remembered page of this kind of frame active, if it has one.
  virtual void RestorePage() {}
  // The tree the frame reports to; none in a frame shown on its own.
  TProjectTree* Tree() const;
  // The base frame's ProjectChange (modified flag, menus).
  void ProjectChange();
  // Tells the tree that an IP node was added, changed or deleted (the tree marks
  // the project modified); without a tree only the project is marked.
  void ReportIPNodeChange(TDeviceNodeNotifyEventType event, TIPNode& node, const std::string& deletedID);
};

// CommitPendingEdits of the content frame that holds `w`; true without one.
bool CommitContentFrameOf(QWidget* w);

class TPagedContentFrame : public TBaseContentFrame {
  Q_OBJECT
public:
  // `posKey`: the key of the page-position memory ("TProjectContentFrame" …).
  TPagedContentFrame(std::string posKey, QWidget* parent = nullptr);
  // Records the active page under the frame's key.
  ~TPagedContentFrame() override;

  void ApplyLanguage() override;
  void QueryLeave() override;
  void RestorePage() override;

  QTabWidget* Tabs() const { return FTabs; }
  // The page with this component name, or none.
  TContentPage* Page(const std::string& name) const;
  std::string ActivePageName() const;
  void SetActivePage(const std::string& name);
  const std::string& PosKey() const { return FPosKey; }

protected:
  // Appends a page named `name` (Page_…) captioned by the language string.
  TContentPage* AddPage(TContentPage* page, const std::string& name, const char* captionKey);
  // A page became active; `left` is the page it replaced (or none).
  virtual void PageChanged(TContentPage* /*left*/, TContentPage* /*entered*/) {}
  bool FDestroying = false;

private:
  struct TPageInfo {
    TContentPage* Page;
    std::string Name;
    const char* CaptionKey;
  };
  std::string FPosKey;
  QTabWidget* FTabs;
  std::vector<TPageInfo> FPages;
  TContentPage* FCurrent = nullptr;
};
