/*
 * Implements the base content frame's link to the project tree and a tabbed frame that remembers
 * its active page. The base frame reaches the tree through its project view frame and passes IP
 * node add, update and delete events to it. The paged frame keeps its pages in a document-mode tab
 * widget and records each page's name and caption key. It turns tab switches into PageChanged
 * calls that carry both the page left and the page entered. On destruction it saves the active
 * page name under its position key, and RestorePage reads that name back.
 */
#include "ui/project/ContentFrame.h"

#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "shell/PagePos.h"
#include "ui/project/ProjectViewFrame.h"
#include "ui/widgets/ContentPage.h"
#include "ui/widgets/DataSetGrid.h"
#include "ui/widgets/QtText.h"

// Yields null whenever no project view frame is set, so every caller checks the result.
TProjectTree* TBaseContentFrame::Tree() const { return FProjectFrame ? &FProjectFrame->Tree() : nullptr; }

void TBaseContentFrame::ProjectChange() {
  if (FProjectFrame) FProjectFrame->ProjectChange();
}

bool TBaseContentFrame::CommitPendingEdits() {
  // QueryLeave runs first so each grid tries to post its row; only then can RefusedPendingIn tell
  // whether any grid under this frame kept a row unposted.
  QueryLeave();
  return !TDataSetGrid::RefusedPendingIn(this);
}

bool CommitContentFrameOf(QWidget* w) {
  // Walks up the parent chain and lets the nearest content frame decide; a widget under no frame
  // has nothing to commit.
  for (; w; w = w->parentWidget())
    if (auto* frame = qobject_cast<TBaseContentFrame*>(w)) return frame->CommitPendingEdits();
  return true;
}

void TBaseContentFrame::ReportIPNodeChange(TDeviceNodeNotifyEventType event, TIPNode& node,
                                           const std::string& deletedID) {
  TProjectTree* tree = Tree();
  if (!tree) return ProjectChange();
  switch (event) {
    case dnnetAdd: tree->OnAddIPNode(node); break;
    case dnnetUpdate: tree->OnUpdateIPNode(node); break;
    // A non-empty deletedID takes precedence; an empty one falls back to the node's own ID.
    case dnnetDelete: tree->OnDeleteIPNode(deletedID.empty() ? node.ID : deletedID); break;
  }
}

TPagedContentFrame::TPagedContentFrame(std::string posKey, QWidget* parent)
    : TBaseContentFrame(parent), FPosKey(std::move(posKey)), FTabs(new QTabWidget(this)) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(FTabs);
  FTabs->setDocumentMode(true);
  // FCurrent holds the page that was active before the switch, so PageChanged receives both the
  // page left and the page entered; FDestroying stops switches fired during teardown from calling
  // PageChanged.
  connect(FTabs, &QTabWidget::currentChanged, this, [this](int i) {
    if (FDestroying) return;
    TContentPage* entered = qobject_cast<TContentPage*>(FTabs->widget(i));
    TContentPage* left = FCurrent;
    FCurrent = entered;
    PageChanged(left, entered);
  });
}

TPagedContentFrame::~TPagedContentFrame() {
  FDestroying = true;
  FTabs->disconnect(this);  // the pages go after this object
  // An empty name means no tab is current, and nothing is saved.
  std::string page = ActivePageName();
  if (!page.empty()) {
    try {
      PagePosManager().SaveLastPos(FPosKey, page);
    } catch (const std::logic_error&) {
      // No runtime (a frame shown on its own): nothing to remember.
    }
  }
}

TContentPage* TPagedContentFrame::AddPage(TContentPage* page, const std::string& name, const char* captionKey) {
  // The object name is what ActivePageName reads back, so it must equal the name used for Page
  // lookups.
  page->setObjectName(Q(name));
  FPages.push_back({page, name, captionKey});
  QSignalBlocker quiet(FTabs);  // no page change while the frame is being built
  FTabs->addTab(page, L(captionKey));
  // The first page added becomes FCurrent here, because the signal that would report it is
  // blocked.
  if (!FCurrent) FCurrent = page;
  return page;
}

TContentPage* TPagedContentFrame::Page(const std::string& name) const {
  for (const auto& p : FPages)
    if (p.Name == name) return p.Page;
  return nullptr;
}

std::string TPagedContentFrame::ActivePageName() const {
  QWidget* w = FTabs->currentWidget();
  return w ? S(w->objectName()) : std::string();
}

void TPagedContentFrame::SetActivePage(const std::string& name) {
  // An unknown name leaves the current tab as it is.
  if (TContentPage* p = Page(name)) FTabs->setCurrentWidget(p);
}

void TPagedContentFrame::RestorePage() {
  try {
    // A remembered name that matches no page changes nothing, through SetActivePage.
    SetActivePage(PagePosManager().GetLastPos(FPosKey));
  } catch (const std::logic_error&) {
  }
}

void TPagedContentFrame::ApplyLanguage() {
  for (const auto& p : FPages) {
    // Each caption is looked up again from its key, and the tab is found by its page, so the order
    // of tabs does not matter.
    FTabs->setTabText(FTabs->indexOf(p.Page), L(p.CaptionKey));
    p.Page->ApplyLanguage();
  }
}

void TPagedContentFrame::QueryLeave() {
  // Every page is asked, not only the visible one, so edits on hidden tabs are committed too.
  for (const auto& p : FPages) p.Page->QueryLeave();
}
