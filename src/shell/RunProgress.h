#pragma once
// Long runs in the main window's status bar: a window that downloads, checks,
// upgrades, audits or searches reports "Downloading: 37 of 200 units" as its
// timer ticks and clears its line when the run is over (or the window goes).
// The desktop program installs the sink; without one nothing is shown.
#include <cstddef>
#include <functional>
#include <string>

class TResRun;
class TResDownloadSession;
class TFirmUpgradeList;
class TInstallationAudit;

enum class TRunKind { Download, Check, Upgrade, Audit, Discovery };

struct TRunCount {
  size_t Done = 0;   // units finished (discovery: units found)
  size_t Total = 0;  // units in the run (discovery: unused)
};
TRunCount CountOf(const TResRun& run);
TRunCount CountOf(const TFirmUpgradeList& list);  // rows upgrading or stopping are not done
TRunCount CountOf(const TInstallationAudit& audit);

std::string RunProgressText(TRunKind kind, TRunCount count);
// A window's line while its run goes on; empty once it is over.
std::string RunProgressText(const TResDownloadSession& session);
std::string RunProgressText(const TFirmUpgradeList& list);
std::string RunProgressText(const TInstallationAudit& audit);

// `owner`'s line; empty text removes it. The sink gets every line, joined.
void SetRunProgress(const void* owner, const std::string& text);
std::string RunProgressLine();
void SetRunProgressSink(std::function<void(const std::string&)> sink);
