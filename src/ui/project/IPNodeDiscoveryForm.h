#pragma once
// "IP Node Discovery": lists the devices that answer a LAN search, adds
// unknown ones to the project, copies live settings into known ones, and
// changes a device's node ID.
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataset/DataSet.h"
#include "net/IPNodeSearch.h"

class QPushButton;
class TButtonRow;
class TActivityIndicator;
class TDataSetGrid;
class TNewNodeIDForm;
class TProject;

class TIPNodeDiscoveryForm : public QDialog {
  Q_OBJECT
public:
  static constexpr int kScanMs = 5000;
  static constexpr int kNodeIDWaitMs = 10000;

  TIPNodeDiscoveryForm(TProject& project, TDiscoveryOptions options, QWidget* parent = nullptr);
  ~TIPNodeDiscoveryForm() override;

  void ApplyLanguage();
  // The buttons' commands.
  void Scan();
  void AddToConfiguration();
  void UpdateNodes();
  void ModifyNodeID();
  bool Busy() const { return FTimer.isActive(); }

  // IP nodes this window added to or updated in the project, for the grid to report.
  const std::vector<std::string>& AddedIDs() const { return FAddedIDs; }
  const std::vector<std::string>& UpdatedIDs() const { return FUpdatedIDs; }

  TDataSetGrid* Grid() const { return FGrid; }
  TMyADODataSet& Data() { return FData; }
  QPushButton* Button(const char* captionKey) const;
  // Tests answer the new-node-ID window: the new ID, or none for Cancel.
  std::function<std::optional<int>(TNewNodeIDForm&)> AskNewNodeID;

signals:
  // A scan or a node-ID change has ended.
  void Idle();

protected:
  void done(int r) override;

private:
  void OnTick();
  bool OpenThread(bool search);
  void CloseThread();
  void SetActionsEnabled(bool on);
  void EndWait();
  void WriteRowAt(TBookmark row, const std::function<void(TMyADODataSet&)>& write);
  void OnFound(const TNetIPNode& n);
  void OnNodeIDReply(uint8_t result, const TNetIPNode& n);
  void OnSetupReply(const TNetIPNode& n);

  TProject& FProject;
  TDiscoveryOptions FOptions;
  TMyADODataSet FData;
  TDataSetGrid* FGrid;
  TActivityIndicator* FIndicator;
  TButtonRow* FBar;  // owned by the form's layout
  QTimer FTimer;
  uint32_t FStartTick = 0;
  enum class TWait { None, Scan, NodeID } FWait = TWait::None;
  std::unique_ptr<TIPNodeSearchThread> FThread;
  int FGeneration = 0;
  std::optional<TNetIPNode> FPending;  // the record of a node-ID change
  TBookmark FPendingRow = 0;
  std::vector<std::string> FAddedIDs, FUpdatedIDs;
};
