/*
 * Runs the check before a download. The findings of ValidateProject are first narrowed to this
 * run, then split by severity, and each group is shown as a list built by FindingsListText. Any
 * error shows an error box and refuses the start. Warnings ask a Yes/No question. Findings of any
 * other severity are dropped.
 */
#include "shell/DownloadStartCheck.h"

#include <algorithm>

#include "i18n/Lang.h"
#include "i18n/Messages.h"
#include "i18n/TextFill.h"

std::string FindingsListText(const std::vector<TFinding>& findings) {
  std::string out;
  size_t listed = 0;
  for (const auto& f : findings) {
    // The check comes before the line is written, so with 20 findings the box lists 15 and then
    // one line counting the 5 left.
    if (listed == kStartCheckListed) {
      out += FillText(LangStr("DM_VAL_More"), {std::to_string(findings.size() - listed)}) + "\n";
      break;
    }
    out += SeverityText(f.Severity) + " " + f.Code + " " + FindingNodeText(f) + " " + f.Message + "\n";
    ++listed;
  }
  return out;
}

std::vector<TFinding> FindingsForRun(const std::vector<TFinding>& findings, const std::vector<std::string>& unitIDs,
                                     bool sendsVideo) {
  std::vector<TFinding> out;
  for (const auto& f : findings) {
    // Only video-target findings are filtered. One is dropped when the run sends no video, or when
    // its unit is not among unitIDs; every other target passes.
    if (f.Target == TFindingTarget::Video &&
        (!sendsVideo || std::find(unitIDs.begin(), unitIDs.end(), f.UnitID) == unitIDs.end()))
      continue;
    out.push_back(f);
  }
  return out;
}

bool ConfirmDownloadStart(const TProject& project, const std::vector<std::string>& unitIDs, bool sendsVideo) {
  std::vector<TFinding> findings = FindingsForRun(ValidateProject(project), unitIDs, sendsVideo);
  std::vector<TFinding> errors, warnings;
  // The findings are moved out, since the vector is not used after the split.
  for (auto& f : findings) {
    if (f.Severity == TFindingSeverity::Error) errors.push_back(std::move(f));
    else if (f.Severity == TFindingSeverity::Warning) warnings.push_back(std::move(f));
  }
  // Errors are tested first, so no warning question is asked while any error stands.
  if (!errors.empty()) {
    MessageBoxes().ShowError(LangStr("DM_VAL_StartErrors") + "\n\n" + FindingsListText(errors));
    return false;
  }
  if (warnings.empty()) return true;
  return GetYN(LangStr("DM_VAL_StartWarnings") + "\n\n" + FindingsListText(warnings) + "\n" +
               LangStr("DM_VAL_DownloadAnyway"));
}
