#pragma once
// The content of the project node: its seven pages, the lazy reloads and
// cross-updates between the project-level tables, and the Utility buttons.
#include <QPushButton>
#include <functional>
#include <map>
#include <vector>

#include "shell/CrossUpdate.h"
#include "ui/project/ContentFrame.h"
#include "ui/widgets/ContentPage.h"
#include "ui/widgets/KeyedButtons.h"

class TIPNodeConfigFrame;
class TProjectPropertyFrame;

// The Utility page: the download windows, the firmware upgrade and the name
// list export and import.
class TUtilityPage : public TContentPage {
  Q_OBJECT
public:
  explicit TUtilityPage(QWidget* parent = nullptr);
  void ApplyLanguage() override;
  TProject* FProject = nullptr;

  QPushButton* Button(const char* captionKey) const;
  void ExportNameList();
  void ImportNameList();
  // File dialogs, replaceable by tests: the chosen path, or empty.
  std::function<QString(const QString& proposed)> AskExportFile;
  std::function<QString(const QString& proposed)> AskImportFile;

private:
  QString ProposedFile() const;
  TKeyedButtons FButtons;
};

class TProjectContentFrame : public TPagedContentFrame {
  Q_OBJECT
public:
  explicit TProjectContentFrame(QWidget* parent = nullptr);

  void SetProject(TProject* project) override;
  void QueryLeave() override;

  // Reports of the project-level grids.
  void IPNodeNotify(TDeviceNodeNotifyEventType event, TIPNode& node, const std::string& deletedID = {});
  void BuildingNotify(TDeviceNodeNotifyEventType event, TBuilding& building, const std::string& deletedID = {});
  // A user edit in a table reached the model: the row's ID, its kind and its
  // IP node's ID (the gateway table's rows are IP nodes: all three name it).
  void GatewayTableRowChanged(const std::string& rowID, const std::string& kind, const std::string& ipNodeID);
  void NameListRowChanged(const std::string& rowID, const std::string& kind, const std::string& ipNodeID);
  void RoomTableRowChanged(const std::string& rowID, const std::string& kind, const std::string& ipNodeID);

  TProjectPropertyFrame* PropertyPage() const { return FPropertyPage; }
  TUtilityPage* UtilityPage() const { return FUtilityPage; }
  bool ReloadPending(const std::string& pageName) const;

protected:
  void PageChanged(TContentPage* left, TContentPage* entered) override;

private:
  TIPNodeConfigFrame* IPNodePage() const;
  void RefreshRows(TGridRole source, const std::string& rowID, const std::string& kind, const std::string& ipNodeID);

  TProjectPropertyFrame* FPropertyPage;
  TUtilityPage* FUtilityPage;
  bool FReload_GatewayTable = false;
  bool FReload_RoomTable = false;
  bool FReload_NameList = false;
  // Grid pages not yet shown since SetProject, and how each is filled.
  std::map<TContentPage*, std::function<void()>> FDeferredFills;
};
