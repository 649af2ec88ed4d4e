#pragma once
// What the upgrade selection window shows and decides, without widgets: one row
// per IP node with its type and its device view, the chosen firmware package
// (kept only when valid) and the OK rules.
#include <string>
#include <vector>

#include "engines/FirmwarePackage.h"

class TProject;
class TIPNode;

struct TUpgradeSelRow {
  bool Select = false;
  int NodeID = 0;
  std::string IP;
  std::string Name;
  std::string ID;
  std::string NodeType;  // "Gard Unit", "Common Station" …
  std::string DevType;   // the assigned view as "name(type_version)", or empty
};

class TUpgradeSelection {
public:
  explicit TUpgradeSelection(TProject& project);

  // Reads the package; a valid one replaces the choice, an invalid one leaves
  // it as it was and gives "Bad firmware file!" (with the reason in `why`).
  bool ChoosePackage(const std::string& path, std::string* why = nullptr);
  // "" when the window may close with OK, else the message to show.
  std::string CheckOK() const;
  // What the chosen package holds ("Device type: … Version: …"), or "".
  std::string PackageText() const;
  // The question before the upgrades start: how many units, with which package.
  std::string ConfirmText() const;
  void SelectAll(bool on);
  // The selected units, top to bottom.
  std::vector<TIPNode*> SelectedNodes() const;

  // The staged rollout: the first `Pilots` selected units go alone (0: off);
  // units already at the package's version are left out.
  int Pilots = 0;
  bool SkipCurrent = false;

  std::vector<TUpgradeSelRow>& Rows() { return FRows; }
  const std::vector<TUpgradeSelRow>& Rows() const { return FRows; }
  const std::string& Package() const { return FPackage; }
  const TFirmwarePackageInfo& Info() const { return FInfo; }
  const std::string& DevType() const { return FInfo.DevType; }
  const std::string& FirmVersion() const { return FInfo.FirmVersion; }

private:
  TProject& FProject;
  std::vector<TUpgradeSelRow> FRows;
  std::string FPackage;
  TFirmwarePackageInfo FInfo;
};

// The caption of an IP node type (0 "None" … 5 "Indoor Monitor"); other numbers show as themselves.
std::string IPNodeTypeText(int type);
// The choices of the Device Type column: an empty entry, then the library's
// "IPG" views, then its "GL" views, as (view ID, "name(type_version)").
std::vector<std::pair<std::string, std::string>> UpgradeViewChoices();
