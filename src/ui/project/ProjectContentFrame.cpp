/*
 * Builds the project node's pages and the Utility page's buttons, and keeps the project-level
 * grids consistent with each other. SetProject passes the project to the property and Utility
 * pages at once, but fills only the grid page in view and stores the fills for the others in
 * FDeferredFills. PageChanged runs a stored fill the first time its page is entered, or else
 * reloads a grid whose flag IPNodeNotify set. Row edits reported by the gateway, room and name
 * list grids go through RefreshRows, which refreshes matching rows on the other pages and marks
 * the project changed. Building reports refresh the IP node page and update the tree.
 */
#include "ui/project/ProjectContentFrame.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QVBoxLayout>

#include "i18n/Messages.h"
#include "model/Project.h"
#include "tables/GenerateTable.h"
#include "ui/download/DownloadWindows.h"
#include "ui/project/AuditInstallationForm.h"
#include "ui/project/ProjectCheckForm.h"
#include "ui/project/BuildingConfigFrame.h"
#include "ui/project/GatewayTableFrame.h"
#include "ui/project/IPNodeConfigFrame.h"
#include "ui/project/NameListFrame.h"
#include "ui/project/ProjectPropertyFrame.h"
#include "ui/project/RoomTableFrame.h"
#include "ui/project/ProjectViewFrame.h"
#include "ui/widgets/QtText.h"

namespace {

// Captions in the order of the page.
const char* const kUtilityButtons[] = {
    "DM_Btn_DownloadGT",      "DM_Btn_DownloadRT",     "DM_Btn_DownloadDSNL",   "DM_Btn_DownloadIMNL",
    "DM_Btn_DownloadVideoRes", "DM_Btn_DownloadIMMapGU", "DM_Btn_DownloadAllRes", "DM_Btn_UpgradeFirmware",
    "DM_Btn_ExportNameList",  "DM_Btn_ImportNameList",  "DM_VAL_CheckProject",   "DM_AUD_Caption",
};

// Qt file dialog filter: two entries separated by ";;", the first preselected.
const char* const kCsvFilter = "csv file (*.csv);;all file (*)";

}  // namespace

// ---- Utility page -----------------------------------------------------------------

TUtilityPage::TUtilityPage(QWidget* parent) : TContentPage(parent) {
  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(10);
  outer->setContentsMargins(24, 24, 24, 24);
  outer->addLayout(grid);
  outer->addStretch(1);
  // Two buttons per row in array order. For example index 5 lands in row 2, column 1.
  int i = 0;
  for (const char* key : kUtilityButtons) {
    QPushButton* b = FButtons.Add(this, key);
    b->setMinimumSize(220, 36);
    grid->addWidget(b, i / 2, i % 2);
    ++i;
  }
  // An empty third column takes the spare width, so the buttons keep their size at the left.
  grid->setColumnStretch(2, 1);
  // The first eight open the download and firmware upgrade windows.
  for (size_t k = 0; k < 8; ++k) {
    // The caption key is copied into the lambda and tells OpenDownloadWindow which window to open.
    const std::string key = kUtilityButtons[k];
    connect(Button(kUtilityButtons[k]), &QPushButton::clicked, this,
            [this, key] {
              // The open runs inside RunUserCommand, so the user's report of a failure is handled
              // there and not in the Qt signal.
              RunUserCommand([this, key] {
                // The window reads the project: nothing still typed may be left out.
                if (CommitContentFrameOf(this)) OpenDownloadWindow(key, this, FProject);
              });
            });
  }
  connect(Button("DM_Btn_ExportNameList"), &QPushButton::clicked, this,
          [this] { RunUserCommand([this] { ExportNameList(); }); });
  connect(Button("DM_Btn_ImportNameList"), &QPushButton::clicked, this,
          [this] { RunUserCommand([this] { ImportNameList(); }); });
  connect(Button("DM_VAL_CheckProject"), &QPushButton::clicked, this,
          [this] { RunUserCommand([this] { OpenProjectCheck(this, FProject); }); });
  connect(Button("DM_AUD_Caption"), &QPushButton::clicked, this,
          [this] { RunUserCommand([this] { OpenAuditInstallation(this, FProject); }); });
  // The buttons were created without text; this gives them their captions in the current language.
  ApplyLanguage();
}

void TUtilityPage::ApplyLanguage() { FButtons.ApplyLanguage(); }

QPushButton* TUtilityPage::Button(const char* captionKey) const { return FButtons.Button(captionKey); }

// Always proposes the same name for both export and import; the dialog starts on it.
QString TUtilityPage::ProposedFile() const { return "NameList.csv"; }

// Does nothing without a project or when the dialog is cancelled (empty path). AskExportFile, when
// a test has set it, replaces the dialog.
void TUtilityPage::ExportNameList() {
  if (!FProject) return;
  QString file = AskExportFile ? AskExportFile(ProposedFile())
                               : QFileDialog::getSaveFileName(this, QString(), ProposedFile(), kCsvFilter);
  if (file.isEmpty()) return;
  // Adds the extension only when there is none: "names" becomes "names.csv", while "names.txt" is
  // kept as it is.
  if (QFileInfo(file).suffix().isEmpty()) file += ".csv";
  ::ExportNameList(*FProject, PathS(file));  // a file that cannot be written reports its error
}

// Same flow as export: no project or a cancelled dialog means no import.
void TUtilityPage::ImportNameList() {
  if (!FProject) return;
  QString file = AskImportFile ? AskImportFile(ProposedFile())
                               : QFileDialog::getOpenFileName(this, QString(), ProposedFile(), kCsvFilter);
  if (file.isEmpty()) return;
  // A false result from ImportNames is reported as the file not being a name list.
  if (!FProject->ImportNames(PathS(file)))
    ErrorMsg(LangStr("DM_ERR_NotANameList"));
}

// ---- project content frame ------------------------------------------------------

TProjectContentFrame::TProjectContentFrame(QWidget* parent)
    : TPagedContentFrame("TProjectContentFrame", parent),
      FPropertyPage(new TProjectPropertyFrame),
      FUtilityPage(new TUtilityPage) {
  // Pages are added in tab order. The property and Utility pages are kept as members; the grids
  // are found later by page name.
  AddPage(FPropertyPage, "Page_Property", "DM_LABEL_ProjectProp");
  AddPage(NewProjectIPNodePage(*this), "Page_IPNode", "DM_LABEL_IPNodeConfig");
  auto* buildings = new TBuildingConfigFrame;
  auto* gateways = new TGatewayTableFrame;
  auto* rooms = new TRoomTableFrame;
  auto* names = new TNameListFrame;
  AddPage(buildings, "Page_Building", "DM_LABEL_Building");
  AddPage(gateways, "Page_GatewayTable", "DM_LABEL_GatewayTable");
  AddPage(rooms, "Page_RoomTable", "DM_LABEL_RoomTable");
  AddPage(names, "Page_NameList", "DM_LABEL_NameList");
  // Building reports go to BuildingNotify, which updates the IP node page and the tree.
  buildings->OnNotify = [this](TDeviceNodeNotifyEventType e, TBuilding& b, const std::string& id) {
    BuildingNotify(e, b, id);
  };
  // The IP node grid reloads again once a deleted building is gone, so that
  // neither its choices nor its rows keep the building.
  buildings->OnRemoved = [this](const std::string&) { IPNodePage()->RefreshBuildings(); };
  // A gateway row is an IP node, so its ID is passed as both the row ID and the IP node ID, with
  // an empty kind.
  gateways->OnChange = [this](const std::string& id) { GatewayTableRowChanged(id, std::string(), id); };
  rooms->OnChange = [this](const std::string& id, const std::string& kind, const std::string& ipNodeID) {
    RoomTableRowChanged(id, kind, ipNodeID);
  };
  names->OnChange = [this](const std::string& id, const std::string& kind, const std::string& ipNodeID) {
    NameListRowChanged(id, kind, ipNodeID);
  };
  AddPage(FUtilityPage, "Page_Utility", "DM_LABEL_Utility");
  // Property edits have already been written to the project by the page; this only marks the
  // project changed.
  FPropertyPage->OnChange = [this] { ProjectChange(); };
}

TIPNodeConfigFrame* TProjectContentFrame::IPNodePage() const {
  // Null if the page named "Page_IPNode" is not a TIPNodeConfigFrame. Callers dereference the
  // result without checking.
  return qobject_cast<TIPNodeConfigFrame*>(Page("Page_IPNode"));
}

void TProjectContentFrame::SetProject(TProject* project) {
  TPagedContentFrame::SetProject(project);
  FPropertyPage->SetProject(project);
  // The Utility page reads this pointer when a button is clicked, so it must be current before any
  // click.
  FUtilityPage->FProject = project;
  // An estate's grids hold thousands of rows (the name list one per station):
  // the page in view fills at once (the page memory may have made it current
  // already), the others when first shown.
  FDeferredFills.clear();
  // With no project, every page is set at once (cleared), so nothing keeps showing the old
  // project. Otherwise only the current tab fills now; for example, with the room table in view
  // the other four grid fills are stored.
  auto fill = [&](TContentPage* page, std::function<void()> f) {
    if (!project || page == Tabs()->currentWidget())
      f();
    else
      FDeferredFills[page] = std::move(f);
  };
  // Each stored fill captures the project pointer by value, so it sets the project that was
  // current at this call.
  fill(Page("Page_IPNode"), [this, project] { qobject_cast<TIPNodeConfigFrame*>(Page("Page_IPNode"))->SetProject(project); });
  fill(Page("Page_Building"),
       [this, project] { qobject_cast<TBuildingConfigFrame*>(Page("Page_Building"))->SetProject(project); });
  fill(Page("Page_GatewayTable"),
       [this, project] { qobject_cast<TGatewayTableFrame*>(Page("Page_GatewayTable"))->SetProject(project); });
  fill(Page("Page_RoomTable"), [this, project] { qobject_cast<TRoomTableFrame*>(Page("Page_RoomTable"))->SetProject(project); });
  fill(Page("Page_NameList"), [this, project] { qobject_cast<TNameListFrame*>(Page("Page_NameList"))->SetProject(project); });
}

// Every page except Utility gets the chance to write back or post what it still holds before the
// node is left.
void TProjectContentFrame::QueryLeave() {
  for (const char* name : {"Page_IPNode", "Page_Building", "Page_Property", "Page_GatewayTable", "Page_RoomTable",
                           "Page_NameList"})
    Page(name)->QueryLeave();
}

// Tells whether a grid will reload when next entered. Pages without a reload flag always report
// false.
bool TProjectContentFrame::ReloadPending(const std::string& pageName) const {
  if (pageName == "Page_GatewayTable") return FReload_GatewayTable;
  if (pageName == "Page_RoomTable") return FReload_RoomTable;
  if (pageName == "Page_NameList") return FReload_NameList;
  return false;
}

// Runs on each tab switch, with the page left and the page entered.
void TProjectContentFrame::PageChanged(TContentPage* left, TContentPage* entered) {
  // The page being left posts an edit of an existing row (grids only).
  if (left && (left == Page("Page_IPNode") || left == Page("Page_GatewayTable") || left == Page("Page_RoomTable") ||
               left == Page("Page_NameList")))
    left->PostPendingEdit();
  // During destruction, or with no page entered, only the post above happens.
  if (FDestroying || !entered) return;
  if (auto it = FDeferredFills.find(entered); it != FDeferredFills.end()) {
    auto fill = std::move(it->second);
    FDeferredFills.erase(it);
    // The fill is moved out and erased before it runs, so a page switch triggered inside the fill
    // cannot run it a second time.
    fill();  // fresh from the project: no reload needed
    // A deferred fill reads the current project, so any reload that was queued for the page is no
    // longer needed.
    if (entered == Page("Page_GatewayTable")) FReload_GatewayTable = false;
    if (entered == Page("Page_RoomTable")) FReload_RoomTable = false;
    if (entered == Page("Page_NameList")) FReload_NameList = false;
    return;
  }
  // A grid reloads only when it is entered while its flag is set; the flag is then cleared so
  // later entries reuse the loaded rows.
  auto reload = [&](const char* name, bool& flag) {
    if (entered == Page(name) && flag) {
      entered->ReloadData();
      flag = false;
    }
  };
  reload("Page_GatewayTable", FReload_GatewayTable);
  reload("Page_RoomTable", FReload_RoomTable);
  reload("Page_NameList", FReload_NameList);
}

// An IP node change can affect rows in all three project tables. Rather than reload them now, each
// is marked to reload when next shown.
void TProjectContentFrame::IPNodeNotify(TDeviceNodeNotifyEventType event, TIPNode& node, const std::string& deletedID) {
  ReportIPNodeChange(event, node, deletedID);
  FReload_GatewayTable = FReload_RoomTable = FReload_NameList = true;
}

void TProjectContentFrame::BuildingNotify(TDeviceNodeNotifyEventType event, TBuilding& building,
                                          const std::string& deletedID) {
  // Runs for every building event, before the tree update, because the IP node grid shows building
  // choices and labels.
  IPNodePage()->RefreshBuildings();  // its building choices and labels
  TProjectTree* tree = Tree();
  // Without a tree, the change is only recorded as a project modification.
  if (!tree) return ProjectChange();
  switch (event) {
    case dnnetAdd: tree->OnAddBuilding(building); break;
    case dnnetUpdate: tree->OnUpdateBuilding(building); break;
    // A delete prefers the ID given by the report and falls back to the building's own ID when
    // that is empty.
    case dnnetDelete: tree->OnDeleteBuilding(deletedID.empty() ? building.ID : deletedID); break;
  }
}

// Shared by the three table reports. The IP node's type (whether it is ipntGL) is part of deciding
// which pages must refresh.
void TProjectContentFrame::RefreshRows(TGridRole source, const std::string& rowID, const std::string& kind,
                                       const std::string& ipNodeID) {
  // An unknown IP node ID, or no project, counts as not GL.
  const TIPNode* node = FProject ? FProject->IPNodes.GetNodeByID(ipNodeID) : nullptr;
  for (TGridRole role : ProjectPageRefreshes(source, kind, node && node->IPNodeType == ipntGL)) {
    // Any role other than the three named maps to the name list page.
    const char* page = role == TGridRole::IPNodeGrid     ? "Page_IPNode"
                       : role == TGridRole::GatewayTable ? "Page_GatewayTable"
                       : role == TGridRole::RoomTable    ? "Page_RoomTable"
                                                         : "Page_NameList";
    // RefreshID forms the ID the target grid's row is keyed by, from the role, the edited row and
    // its IP node.
    Page(page)->RefreshRow(RefreshID(role, rowID, ipNodeID));
  }
  // Runs once per edit, after all affected rows have been refreshed.
  ProjectChange();
}

void TProjectContentFrame::GatewayTableRowChanged(const std::string& rowID, const std::string& kind,
                                                  const std::string& ipNodeID) {
  RefreshRows(TGridRole::GatewayTable, rowID, kind, ipNodeID);
}

void TProjectContentFrame::NameListRowChanged(const std::string& rowID, const std::string& kind,
                                              const std::string& ipNodeID) {
  RefreshRows(TGridRole::NameList, rowID, kind, ipNodeID);
}

void TProjectContentFrame::RoomTableRowChanged(const std::string& rowID, const std::string& kind,
                                               const std::string& ipNodeID) {
  RefreshRows(TGridRole::RoomTable, rowID, kind, ipNodeID);
}
