/*
 * Writes audit unit records as tab-separated text, CSV, JSON and a standalone HTML report.
 * AuditColumnCaptions and AuditRowCells define the one column order shared by the text, CSV and
 * HTML writers. JSON builds its own fields from fixed tokens. The HTML writer lists units through
 * ProblemsFirst and chooses cell colours by column index: seven fixed columns come first, then
 * kAuditTableCount verdict columns, then the differences column.
 */
#include "shell/AuditReport.h"

#include <algorithm>

#include "i18n/Lang.h"
#include "i18n/TextFill.h"
#include "shell/ProjectValidation.h"
#include "tables/ResourceTable.h"

namespace {

const char* StateToken(TUnitAuditState s) {
  switch (s) {
    case TUnitAuditState::Waiting: return "waiting";
    case TUnitAuditState::Running: return "running";
    case TUnitAuditState::Offline: return "offline";
    case TUnitAuditState::InStep: return "in-step";
    // Problem and any other state fall back to "problem".
    default: return "problem";
  }
}

const char* VerdictToken(TAuditVerdict v) {
  switch (v) {
    case TAuditVerdict::Synchronized: return "synchronized";
    case TAuditVerdict::Differs: return "differs";
    case TAuditVerdict::NotHeld: return "not-held";
    case TAuditVerdict::NoAnswer: return "no-answer";
    case TAuditVerdict::NotGenerated: return "not-generated";
    default: return "unchecked";
  }
}

// Colour class of a state or a verdict in the HTML report.
const char* StateClass(TUnitAuditState s) {
  switch (s) {
    case TUnitAuditState::InStep: return "ok";
    case TUnitAuditState::Offline: return "off";
    case TUnitAuditState::Problem: return "bad";
    default: return "wait";
  }
}

const char* VerdictClass(TAuditVerdict v) {
  switch (v) {
    case TAuditVerdict::Synchronized: return "ok";
    case TAuditVerdict::Unchecked: return "wait";
    case TAuditVerdict::NoAnswer: return "off";
    // Differs, NotHeld and NotGenerated all fall to "bad".
    default: return "bad";
  }
}

std::string CsvCell(const std::string& s) {
  // Only text containing a comma, quote, CR or LF is quoted, and inner quotes are doubled: a"b
  // becomes "a""b".
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string OneLine(const std::string& s) {
  std::string out = s;
  // Tabs and line breaks become spaces so a cell cannot split the tab-separated line.
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}

constexpr const char* kStyle =
    "body{font-family:sans-serif;font-size:10pt;margin:1.5em;color:#222}"
    "h1{font-size:16pt;margin:0 0 .4em}"
    "table{border-collapse:collapse;margin:.6em 0}"
    "th,td{border:1px solid #999;padding:3px 6px;text-align:left;vertical-align:top}"
    "th{background-color:#e8e8e8}"
    "table.info th,table.info td{border:none;background:none;padding:1px 10px 1px 0}"
    ".ok{background-color:#d4edda;color:#155724}"
    ".bad{background-color:#f8d7da;color:#721c24;font-weight:bold}"
    ".off{background-color:#e2e3e5;color:#383d41;font-weight:bold}"
    ".wait{background-color:#fff3cd;color:#856404}"
    "@media print{body{margin:0}tr{page-break-inside:avoid}}";

}  // namespace

std::string AuditStateText(TUnitAuditState s) {
  switch (s) {
    case TUnitAuditState::Waiting: return LangStr("DM_AUD_StateWaiting");
    case TUnitAuditState::Running: return LangStr("DM_AUD_StateRunning");
    case TUnitAuditState::Offline: return LangStr("DM_AUD_StateOffline");
    case TUnitAuditState::InStep: return LangStr("DM_AUD_StateInStep");
    default: return LangStr("DM_AUD_StateProblem");
  }
}

std::string TableVerdictText(TAuditVerdict v) {
  switch (v) {
    case TAuditVerdict::Synchronized: return LangStr("DM_AUD_Synchronized");
    case TAuditVerdict::Differs: return LangStr("DM_AUD_Differs");
    case TAuditVerdict::NotHeld: return LangStr("DM_AUD_NotHeld");
    case TAuditVerdict::NoAnswer: return LangStr("DM_AUD_NoAnswer");
    case TAuditVerdict::NotGenerated: return LangStr("DM_AUD_NotGenerated");
    // Unchecked and any other verdict give an empty cell.
    default: return "";
  }
}

std::string AuditTableCaption(size_t i) {
  static const char* const keys[] = {"DM_AUD_TblGateway", "DM_AUD_TblRoom",  "DM_AUD_TblDSNames",
                                     "DM_AUD_TblIMNames", "DM_AUD_TblVideo", "DM_AUD_TblIMMap"};
  return i < std::size(keys) ? LangStr(keys[i]) : std::string();
}

std::string AuditViewText(const TUnitAudit& u) {
  // The view cell stays empty for a unit that is offline.
  if (!u.Online) return "";
  return LangStr(u.LibraryHasView ? "DM_AUD_ViewYes" : "DM_AUD_ViewNo");
}

std::string AuditDifferencesText(const TUnitAudit& u) {
  std::string out;
  for (const auto& d : u.Differences) {
    if (!out.empty()) out += "; ";
    out += FillText(LangStr("DM_AUD_Difference"), {d.Caption, d.ProjectValue, d.DeviceValue});
  }
  return out;
}

std::vector<std::string> AuditColumnCaptions() {
  std::vector<std::string> c = {LangStr("DM_AUD_ColNodeID"), LangStr("DM_AUD_ColIP"),      LangStr("DM_AUD_ColName"),
                                LangStr("DM_AUD_ColState"),  LangStr("DM_AUD_ColDevType"), LangStr("DM_AUD_ColView"),
                                LangStr("DM_AUD_ColFirmware")};
  for (size_t i = 0; i < kAuditTableCount; ++i) c.push_back(AuditTableCaption(i));
  c.push_back(LangStr("DM_AUD_ColDifferences"));
  c.push_back(LangStr("DM_AUD_ColBrief"));
  return c;
}

std::vector<std::string> AuditRowCells(const TUnitAudit& u) {
  std::vector<std::string> c = {std::to_string(u.NodeID), u.IP, u.Name, AuditStateText(u.State),
                                u.DevType, AuditViewText(u), u.Firmware};
  for (TAuditVerdict v : u.Tables) c.push_back(TableVerdictText(v));
  c.push_back(AuditDifferencesText(u));
  c.push_back(u.Brief);
  return c;
}

std::vector<const TUnitAudit*> ProblemsFirst(const std::vector<TUnitAudit>& units) {
  std::vector<const TUnitAudit*> out;
  for (const auto& u : units) out.push_back(&u);
  auto rank = [](const TUnitAudit* u) {
    // Problem and Offline rank 0, InStep ranks 2, and every other state ranks 1. stable_sort keeps
    // the input order inside each rank.
    return u->State == TUnitAuditState::InStep ? 2 : u->State == TUnitAuditState::Problem || u->State == TUnitAuditState::Offline ? 0 : 1;
  };
  std::stable_sort(out.begin(), out.end(), [&](auto* a, auto* b) { return rank(a) < rank(b); });
  return out;
}

std::string AuditToText(const std::vector<TUnitAudit>& units) {
  std::string out;
  for (const auto& u : units) {
    const auto cells = AuditRowCells(u);
    for (size_t i = 0; i < cells.size(); ++i) {
      // Cells are joined by tabs. No header line is written, unlike the CSV.
      if (i) out += '\t';
      out += OneLine(cells[i]);
    }
    out += '\n';
  }
  return out;
}

std::string AuditToCsv(const std::vector<TUnitAudit>& units) {
  auto line = [](const std::vector<std::string>& cells) {
    std::string l;
    for (size_t i = 0; i < cells.size(); ++i) l += (i ? "," : "") + CsvCell(cells[i]);
    return l + "\r\n";
  };
  // Rows end in CRLF, and the first row holds the captions.
  std::string out = line(AuditColumnCaptions());
  for (const auto& u : units) out += line(AuditRowCells(u));
  return out;
}

std::string AuditToJson(const std::vector<TUnitAudit>& units) {
  auto str = [](const std::string& s) { return "\"" + JsonEscape(s) + "\""; };
  std::string out = "[";
  const auto& kinds = TInstallationAudit::Tables();
  for (size_t k = 0; k < units.size(); ++k) {
    const TUnitAudit& u = units[k];
    out += k ? ",\n  {" : "\n  {";
    out += "\"node\": " + std::to_string(u.NodeID) + ", \"ip\": " + str(u.IP) + ", \"name\": " + str(u.Name);
    out += ", \"state\": \"" + std::string(StateToken(u.State)) + "\", \"online\": " + (u.Online ? "true" : "false");
    out += ", \"device_type\": " + str(u.DevType) + ", \"library_has_view\": " + (u.LibraryHasView ? "true" : "false");
    out += ", \"view\": " + str(u.ViewID) + ", \"firmware\": " + str(u.Firmware) + ", \"tables\": {";
    // Stops at the shorter of Tables() and u.Tables. A kind not found in the resource table is
    // keyed "?".
    for (size_t i = 0; i < kinds.size() && i < u.Tables.size(); ++i) {
      const TResourceTableEntry* e = FindResourceByKind(kinds[i]);
      // Duplicate KindName values would produce duplicate keys in the "tables" object.
      out += (i ? ", \"" : "\"") + std::string(e ? e->KindName : "?") + "\": \"" + VerdictToken(u.Tables[i]) + "\"";
    }
    out += "}, \"differences\": [";
    for (size_t i = 0; i < u.Differences.size(); ++i) {
      const auto& d = u.Differences[i];
      out += i ? ", {" : "{";
      out += "\"kind\": \"" + std::string(d.Property ? "property" : "parameter") + "\", \"id\": " + std::to_string(d.ID) +
             ", \"caption\": " + str(d.Caption) + ", \"project\": " + str(d.ProjectValue) + ", \"device\": " +
             str(d.DeviceValue) + "}";
    }
    out += "], \"brief\": " + str(u.Brief) + "}";
  }
  // An empty list is written as "[]"; otherwise each unit gets its own indented line.
  out += units.empty() ? "]\n" : "\n]\n";
  return out;
}

std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      case '\r':
        // A CR LF pair becomes a single <br>, and so does a lone CR or LF.
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += "<br>";
        break;
      case '\n': out += "<br>"; break;
      default: out += c;
    }
  }
  return out;
}

std::string AuditToHtml(const TAuditReportInfo& info, const std::vector<TUnitAudit>& units) {
  const std::string title = LangStr("DM_AUD_ReportTitle");
  std::string h = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + HtmlEscape(title) + " - " +
                  HtmlEscape(info.ProjectName) + "</title>\n<style>" + kStyle + "</style></head>\n<body>\n";
  h += "<h1>" + HtmlEscape(title) + "</h1>\n<table class=\"info\">\n";
  auto infoRow = [&](const char* key, const std::string& value) {
    h += "<tr><th>" + HtmlEscape(LangStr(key)) + "</th><td>" + HtmlEscape(value) + "</td></tr>\n";
  };
  infoRow("DM_AUD_Project", info.ProjectName);
  infoRow("DM_AUD_Description", info.Description);
  infoRow("DM_AUD_DateTime", MyDateTimeToStr(info.When));
  h += "</table>\n<table class=\"counts\"><tr>";
  // The count cells come in a fixed order: in step, problem, offline. Waiting and running units
  // are counted only in the total.
  const TUnitAuditState order[] = {TUnitAuditState::InStep, TUnitAuditState::Problem, TUnitAuditState::Offline};
  for (TUnitAuditState s : order) {
    const auto n = std::count_if(units.begin(), units.end(), [&](const TUnitAudit& u) { return u.State == s; });
    h += "<td class=\"" + std::string(StateClass(s)) + "\">" + HtmlEscape(AuditStateText(s)) + ": " +
         std::to_string(n) + "</td>";
  }
  h += "<td>" + HtmlEscape(LangStr("DM_AUD_Total")) + ": " + std::to_string(units.size()) + "</td></tr></table>\n";

  h += "<table class=\"units\" width=\"100%\">\n<tr>";
  for (const auto& c : AuditColumnCaptions()) h += "<th>" + HtmlEscape(c) + "</th>";
  h += "</tr>\n";
  for (const TUnitAudit* u : ProblemsFirst(units)) {
    const auto cells = AuditRowCells(*u);
    h += "<tr>";
    for (size_t i = 0; i < cells.size(); ++i) {
      std::string cls;
      if (i == 3) cls = StateClass(u->State);
      // Verdict colours start at column 7, after the seven fixed columns. They apply only to
      // online units, so an offline unit's table cells stay uncoloured.
      if (i >= 7 && i < 7 + kAuditTableCount && u->Online) cls = VerdictClass(u->Tables[i - 7]);
      // The differences column follows the verdict columns and is marked bad whenever the unit has
      // any difference.
      if (i == 7 + kAuditTableCount && !u->Differences.empty()) cls = "bad";
      h += cls.empty() ? "<td>" : "<td class=\"" + cls + "\">";
      h += HtmlEscape(cells[i]) + "</td>";
    }
    h += "</tr>\n";
  }
  h += "</table>\n</body></html>\n";
  return h;
}
