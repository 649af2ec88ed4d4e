#pragma once
// The installation audit written out: tab-separated text lines, CSV, JSON and
// the handover report, one self-contained HTML file (inline style, no scripts,
// no outside links) that an owner can open and print. Captions and words come
// from the language strings; every project text is escaped. The machine
// formats (JSON) use fixed English tokens so scripts can read them.
#include <string>
#include <vector>

#include "model/Utility.h"
#include "shell/InstallationAudit.h"

struct TAuditReportInfo {
  std::string ProjectName;
  std::string Description;
  TDateTime When = 0;
};

std::string AuditStateText(TUnitAuditState s);
std::string TableVerdictText(TAuditVerdict v);
// The column caption of the audit's table number `i` (Tables() order).
std::string AuditTableCaption(size_t i);
// "yes" / "no view" in the current language.
std::string AuditViewText(const TUnitAudit& u);
// The differing values of a unit, "Caption: project A, device B" joined by "; ".
std::string AuditDifferencesText(const TUnitAudit& u);
// The captions of the report's columns, in order.
std::vector<std::string> AuditColumnCaptions();
// One unit's cells in the order of AuditColumnCaptions().
std::vector<std::string> AuditRowCells(const TUnitAudit& u);
// Units with problems (offline or not in step) first, each group in the given order.
std::vector<const TUnitAudit*> ProblemsFirst(const std::vector<TUnitAudit>& units);

std::string AuditToText(const std::vector<TUnitAudit>& units);
std::string AuditToCsv(const std::vector<TUnitAudit>& units);
std::string AuditToJson(const std::vector<TUnitAudit>& units);
std::string AuditToHtml(const TAuditReportInfo& info, const std::vector<TUnitAudit>& units);

// & < > " ' as character references, line breaks as <br>.
std::string HtmlEscape(const std::string& text);
