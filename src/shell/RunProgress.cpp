/*
 * Turns the state of long runs into status-bar text and keeps one line per owner in a process-wide
 * registry. Windows compute counts with CountOf, format them with RunProgressText and post the
 * result with SetRunProgress; each change rebuilds the joined line and passes it to the sink when
 * one is installed.
 */
#include "shell/RunProgress.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engines/FirmUpgradeList.h"
#include "engines/ResDownloadSession.h"
#include "engines/ResRun.h"
#include "i18n/Lang.h"
#include "i18n/TextFill.h"
#include "shell/InstallationAudit.h"

namespace {
struct TRegistry {
  std::vector<std::pair<const void*, std::string>> Lines;  // in the order the runs started
  std::function<void(const std::string&)> Sink;
};
TRegistry& Registry() {
  static TRegistry r;
  return r;
}
}  // namespace

TRunCount CountOf(const TResRun& run) {
  const auto& rows = run.Rows();
  return {static_cast<size_t>(std::count_if(rows.begin(), rows.end(), [](const TResRunRow& r) { return r.Done; })),
          rows.size()};
}

TRunCount CountOf(const TFirmUpgradeList& list) {
  const auto& rows = list.Rows();
  const auto busy = std::count_if(rows.begin(), rows.end(), [](const TFirmRow& r) {
    // Only rows downloading, installing or stopping are busy; every other row, idle ones included,
    // counts as done.
    return r.Sync == svDownloading || r.Sync == svInstalling || r.Sync == svStopping;
  });
  return {rows.size() - static_cast<size_t>(busy), rows.size()};
}

TRunCount CountOf(const TInstallationAudit& audit) {
  const auto& units = audit.Units();
  const auto busy = std::count_if(units.begin(), units.end(), [](const TUnitAudit& u) {
    return u.State == TUnitAuditState::Waiting || u.State == TUnitAuditState::Running;
  });
  return {units.size() - static_cast<size_t>(busy), units.size()};
}

std::string RunProgressText(TRunKind kind, TRunCount count) {
  const char* key = "DM_STS_Downloading";
  switch (kind) {
    case TRunKind::Download: break;
    case TRunKind::Check: key = "DM_STS_Checking"; break;
    case TRunKind::Upgrade: key = "DM_STS_Upgrading"; break;
    case TRunKind::Audit: key = "DM_STS_Auditing"; break;
    case TRunKind::Discovery:
      return FillText(LangStr("DM_STS_Discovering"), {std::to_string(count.Done)});
  }
  // For 37 finished of 200 downloads the key is filled with "37" and "200"; discovery above passes
  // only its found count.
  return FillText(LangStr(key), {std::to_string(count.Done), std::to_string(count.Total)});
}

std::string RunProgressText(const TResDownloadSession& session) {
  if (!session.Running() || !session.Run()) return {};
  return RunProgressText(session.WorkType() == rwtCheck ? TRunKind::Check : TRunKind::Download, CountOf(*session.Run()));
}

std::string RunProgressText(const TFirmUpgradeList& list) {
  return list.AnyInProgress() ? RunProgressText(TRunKind::Upgrade, CountOf(list)) : std::string();
}

std::string RunProgressText(const TInstallationAudit& audit) {
  return audit.Busy() ? RunProgressText(TRunKind::Audit, CountOf(audit)) : std::string();
}

std::string RunProgressLine() {
  std::string line;
  // Lines join with three spaces in the order their owners first posted, since an updated line
  // keeps its place.
  for (const auto& [owner, text] : Registry().Lines) line += (line.empty() ? "" : "   ") + text;
  return line;
}

void SetRunProgress(const void* owner, const std::string& text) {
  auto& lines = Registry().Lines;
  auto it = std::find_if(lines.begin(), lines.end(), [owner](const auto& l) { return l.first == owner; });
  if (text.empty()) {
    if (it == lines.end()) return;
    lines.erase(it);
  } else if (it != lines.end()) {
    // Unchanged text returns early, so a timer posting the same count each tick does not call the
    // sink.
    if (it->second == text) return;
    it->second = text;
  } else {
    lines.emplace_back(owner, text);
  }
  if (Registry().Sink) Registry().Sink(RunProgressLine());
}

void SetRunProgressSink(std::function<void(const std::string&)> sink) {
  Registry().Sink = std::move(sink);
  // The sink gets the current line at once, so one installed after runs started shows them; an
  // empty function clears the sink.
  if (Registry().Sink) Registry().Sink(RunProgressLine());
}
