#pragma once
// The IP node grid: lists and edits the project's IP nodes, and runs Check
// Online, Update IP, batch IP assignment and the discovery window from its
// buttons. In building mode (the building content frame's page) it shows only
// that building's IP nodes and offers Add, Edit, Delete and Check Online.
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dataset/DataSet.h"
#include "model/DeviceNode.h"
#include "net/IPNodeSearch.h"
#include "shell/IPNodeGrid.h"
#include "shell/NodeIDProposal.h"
#include "shell/UpdateIP.h"
#include "ui/widgets/ContentPage.h"

class QPushButton;
class TButtonRow;
class TActivityIndicator;
class TBatchIPAssignForm;
class TDataSetGrid;
class TDeviceTransceiver;
class TIPNodeDiscoveryForm;
class TProject;
class TPagedContentFrame;
class TProjectContentFrame;

class TIPNodeConfigFrame : public TContentPage, private IIPNodeRunHost, private IIPSetupSender {
  Q_OBJECT
public:
  explicit TIPNodeConfigFrame(QWidget* parent = nullptr);
  ~TIPNodeConfigFrame() override;

  // Building mode: only the IP nodes of this building. Call before SetProject.
  void SetBuilding(const std::string& buildingID);
  // Fills the choice lists, loads the rows, shows or hides "DS(unicode)".
  void SetProject(TProject* project);
  TProject* Project() const { return FProject; }

  // Reports of user changes: added, updated, or deleted (before the node is freed).
  std::function<void(TDeviceNodeNotifyEventType, TIPNode&, const std::string& deletedID)> OnNotify;
  // Where the project comes from when the host sets it after building its pages:
  // asked whenever the frame is about to work (see EnsureProject).
  std::function<TProject*()> ProjectSource;

  // TContentPage
  void QueryLeave() override;       // posts a pending new or edited row
  void PostPendingEdit() override;  // MakePost: an edited row only
  void ReloadData() override;       // building choices, then the rows
  void RefreshRow(const std::string& id) override { UpdateNode(id); }
  void ApplyLanguage() override;

  void OnBuildingChange();
  // A building was added, renamed or deleted: the Building choices and each
  // row's Building from the model; ticks, states and a running check stay.
  void RefreshBuildings();
  // Input, Name and DS(unicode) of that node's row from the model (no validation, no commit).
  void UpdateNode(const std::string& id);

  // The buttons' commands (each runs as a user command).
  void AddRow();
  void EditRow();
  void DeleteRow();
  void SelectAll(bool on);
  void BatchIP();
  void CheckOnline();
  void UpdateIP();
  void Discovery();
  bool Running() const;

  TDataSetGrid* Grid() const { return FGrid; }
  TMyADODataSet& Data() { return FData; }
  QPushButton* Button(const char* captionKey) const;
  TActivityIndicator* Indicator() const { return FIndicator; }

  // Tests replace the modal windows: return true for OK.
  std::function<bool(TBatchIPAssignForm&)> ExecBatch;
  std::function<void(TIPNodeDiscoveryForm&)> ExecDiscovery;
  // The discovery set-up of Update IP and the discovery window (defaults: the runtime's).
  std::function<TDiscoveryOptions()> DiscoveryOptions;
  // The local port of the online check (default: the command port).
  uint16_t OnlineLocalPort = 0;

protected:
  void showEvent(QShowEvent* e) override;

signals:
  // Check Online or Update IP has ended.
  void RunFinished();

private:
  void EnsureProject();
  void LoadRows();
  void SetButtonsEnabled(bool on);
  void UpdateButtons();
  void FinishCheckOnline();
  void FinishUpdateIP();
  void ReportAll(TDeviceNodeNotifyEventType ev, const std::vector<std::string>& ids);
  int RowOf(const char* field, const std::string& value) const;

  // IIPNodeRunHost
  int NodeCount() const override;
  std::string NodeIDText(int index) const override;
  int NodeNumber(int index) const override;
  std::string NodeIP(int index) const override;
  std::optional<TNetIPNode> SelectedRowByNodeID(int nodeID) const override;
  bool RowSelected(const std::string& id) const override;
  void SetStateByNodeID(int nodeID, int state) override;
  void SetStateByID(const std::string& id, int state) override;
  void SetFoundByNodeID(int nodeID, const std::string& serialno, const std::string& mac) override;
  // IIPSetupSender
  void SmallSearch(const TNetIPNode& node) override;
  void SetupNode(const TNetIPNode& node) override;

  TProject* FProject = nullptr;
  TIPNodeGridMode FMode;
  bool FProposeNew = false;  // the row being appended comes from Add
  TMyADODataSet FData;
  TNodeIDProposal FIDProposal{FData, [this] { return FProject; }};  // follows the new row's type
  TDataSetGrid* FGrid;
  TActivityIndicator* FIndicator;
  TButtonRow* FBar = nullptr;  // owned by the frame's layout

  QTimer FOnlineTimer, FUpdateTimer;
  std::unique_ptr<TDeviceTransceiver> FOnlineTrans;
  std::unique_ptr<IOnlineChecker> FChecker;
  std::unique_ptr<TCheckOnlineRun> FCheckRun;
  std::unique_ptr<TIPNodeSearchThread> FSearch;
  std::unique_ptr<TUpdateIPRun> FUpdateRun;
  int FSearchGeneration = 0;  // reports of a closed thread are dropped
};

// The IP node page of the project content frame, reporting to it.
TIPNodeConfigFrame* NewProjectIPNodePage(TProjectContentFrame& host);
