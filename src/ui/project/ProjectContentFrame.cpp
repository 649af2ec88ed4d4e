#include "ui/project/ProjectContentFrame.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QVBoxLayout>

#include "i18n/Messages.h"
#include "model/Project.h"
#include "tables/GenerateTable.h"
#include "ui/project/ProjectPropertyFrame.h"
#include "ui/project/ProjectViewFrame.h"
#include "ui/widgets/QtText.h"

namespace {

// Captions in the order of the page; the download windows are not part of
// this version yet, so their buttons say so instead of doing nothing.
const char* const kUtilityButtons[] = {
    "DM_Btn_DownloadGT",      "DM_Btn_DownloadRT",     "DM_Btn_DownloadDSNL",   "DM_Btn_DownloadIMNL",
    "DM_Btn_DownloadVideoRes", "DM_Btn_DownloadIMMapGU", "DM_Btn_DownloadAllRes", "DM_Btn_UpgradeFirmware",
    "DM_Btn_ExportNameList",  "DM_Btn_ImportNameList",
};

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
  int i = 0;
  for (const char* key : kUtilityButtons) {
    auto* b = new QPushButton(this);
    b->setMinimumSize(220, 36);
    FButtons.push_back({key, b});
    grid->addWidget(b, i / 2, i % 2);
    ++i;
  }
  grid->setColumnStretch(2, 1);
  for (size_t k = 0; k < 8; ++k) {
    FButtons[k].Btn->setEnabled(false);
    FButtons[k].Btn->setToolTip(tr("Not available in this version yet"));
  }
  connect(Button("DM_Btn_ExportNameList"), &QPushButton::clicked, this,
          [this] { RunUserCommand([this] { ExportNameList(); }); });
  connect(Button("DM_Btn_ImportNameList"), &QPushButton::clicked, this,
          [this] { RunUserCommand([this] { ImportNameList(); }); });
  ApplyLanguage();
}

void TUtilityPage::ApplyLanguage() {
  for (auto& b : FButtons) b.Btn->setText(L(b.Key));
}

QPushButton* TUtilityPage::Button(const char* captionKey) const {
  for (const auto& b : FButtons)
    if (std::string(b.Key) == captionKey) return b.Btn;
  return nullptr;
}

QString TUtilityPage::ProposedFile() const { return "NameList.csv"; }

void TUtilityPage::ExportNameList() {
  if (!FProject) return;
  QString file = AskExportFile ? AskExportFile(ProposedFile())
                               : QFileDialog::getSaveFileName(this, QString(), ProposedFile(), kCsvFilter);
  if (file.isEmpty()) return;
  if (QFileInfo(file).suffix().isEmpty()) file += ".csv";
  ::ExportNameList(*FProject, PathS(file));  // a file that cannot be written reports its error
}

void TUtilityPage::ImportNameList() {
  if (!FProject) return;
  QString file = AskImportFile ? AskImportFile(ProposedFile())
                               : QFileDialog::getOpenFileName(this, QString(), ProposedFile(), kCsvFilter);
  if (file.isEmpty()) return;
  if (!FProject->ImportNames(PathS(file)))
    ErrorMsg(S(tr("The file is not a name list: it lacks the header line or has no rows.")));
}

// ---- project content frame ------------------------------------------------------

TProjectContentFrame::TProjectContentFrame(QWidget* parent)
    : TPagedContentFrame("TProjectContentFrame", parent),
      FPropertyPage(new TProjectPropertyFrame),
      FUtilityPage(new TUtilityPage) {
  AddPage(FPropertyPage, "Page_Property", "DM_LABEL_ProjectProp");
  AddPage(new TPlaceholderPage("DM_LABEL_IPNodeConfig"), "Page_IPNode", "DM_LABEL_IPNodeConfig");
  AddPage(new TPlaceholderPage("DM_LABEL_Building"), "Page_Building", "DM_LABEL_Building");
  AddPage(new TPlaceholderPage("DM_LABEL_GatewayTable"), "Page_GatewayTable", "DM_LABEL_GatewayTable");
  AddPage(new TPlaceholderPage("DM_LABEL_RoomTable"), "Page_RoomTable", "DM_LABEL_RoomTable");
  AddPage(new TPlaceholderPage("DM_LABEL_NameList"), "Page_NameList", "DM_LABEL_NameList");
  AddPage(FUtilityPage, "Page_Utility", "DM_LABEL_Utility");
  FPropertyPage->OnChange = [this] { ProjectChange(); };
}

void TProjectContentFrame::SetProject(TProject* project) {
  TPagedContentFrame::SetProject(project);
  FPropertyPage->SetProject(project);
  FUtilityPage->FProject = project;
}

void TProjectContentFrame::QueryLeave() {
  for (const char* name : {"Page_IPNode", "Page_Building", "Page_Property", "Page_GatewayTable", "Page_RoomTable",
                           "Page_NameList"})
    Page(name)->QueryLeave();
}

bool TProjectContentFrame::ReloadPending(const std::string& pageName) const {
  if (pageName == "Page_GatewayTable") return FReload_GatewayTable;
  if (pageName == "Page_RoomTable") return FReload_RoomTable;
  if (pageName == "Page_NameList") return FReload_NameList;
  return false;
}

void TProjectContentFrame::PageChanged(TContentPage* left, TContentPage* entered) {
  // The page being left posts an edit of an existing row (grids only).
  if (left && (left == Page("Page_IPNode") || left == Page("Page_GatewayTable") || left == Page("Page_RoomTable") ||
               left == Page("Page_NameList")))
    left->PostPendingEdit();
  if (FDestroying || !entered) return;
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

void TProjectContentFrame::IPNodeNotify(TDeviceNodeNotifyEventType event, TIPNode& node, const std::string& deletedID) {
  if (TProjectTree* tree = Tree()) {
    switch (event) {
      case dnnetAdd: tree->OnAddIPNode(node); break;
      case dnnetUpdate: tree->OnUpdateIPNode(node); break;
      case dnnetDelete: tree->OnDeleteIPNode(deletedID.empty() ? node.ID : deletedID); break;
    }
  } else {
    ProjectChange();
  }
  FReload_GatewayTable = FReload_RoomTable = FReload_NameList = true;
}

void TProjectContentFrame::BuildingNotify(TDeviceNodeNotifyEventType event, TBuilding& building,
                                          const std::string& deletedID) {
  Page("Page_IPNode")->ReloadData();  // its building choices
  TProjectTree* tree = Tree();
  if (!tree) return ProjectChange();
  switch (event) {
    case dnnetAdd: tree->OnAddBuilding(building); break;
    case dnnetUpdate: tree->OnUpdateBuilding(building); break;
    case dnnetDelete: tree->OnDeleteBuilding(deletedID.empty() ? building.ID : deletedID); break;
  }
}

void TProjectContentFrame::RefreshIPNodeRow(TContentPage* page, int nodeID) {
  if (!FProject) return;
  if (TIPNode* n = FProject->IPNodes.GetNodeByNodeID(nodeID)) page->RefreshRow(n->ID);
}

void TProjectContentFrame::GatewayTableRowChanged(const std::string& rowID, const std::string&, int nodeID) {
  RefreshIPNodeRow(Page("Page_IPNode"), nodeID);
  TIPNode* n = FProject ? FProject->IPNodes.GetNodeByNodeID(nodeID) : nullptr;
  if (n && n->IPNodeType == ipntGL) {
    Page("Page_NameList")->RefreshRow(rowID);
    Page("Page_RoomTable")->RefreshRow(rowID);
  }
}

void TProjectContentFrame::NameListRowChanged(const std::string& rowID, const std::string& kind, int nodeID) {
  if (kind == "GL") {
    RefreshIPNodeRow(Page("Page_IPNode"), nodeID);
    RefreshIPNodeRow(Page("Page_GatewayTable"), nodeID);
  }
  Page("Page_RoomTable")->RefreshRow(rowID);
}

void TProjectContentFrame::RoomTableRowChanged(const std::string& rowID, const std::string& kind, int nodeID) {
  if (kind == "GL") {
    RefreshIPNodeRow(Page("Page_IPNode"), nodeID);
    RefreshIPNodeRow(Page("Page_GatewayTable"), nodeID);
  }
  Page("Page_NameList")->RefreshRow(rowID);
}
