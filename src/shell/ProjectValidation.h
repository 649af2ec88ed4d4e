#pragma once
// Project validation: what the device tables would make of the project, told
// before anything is sent. One pass over the model gives a list of findings,
// each with a stable code (for scripts and tests), a severity, the object it
// concerns and a message in the current language.
//
// Severities: an error means a download would fail or put wrong data on a
// device; a warning means the device gets something other than the installer
// meant; a note is worth knowing. Reads the project only; runs on the thread
// that owns it. Never throws for anything the project holds.
#include <cstdint>
#include <string>
#include <vector>

class TProject;

enum class TFindingSeverity { Error, Warning, Note };

// What a finding points at, so a window can select the object and its page.
enum class TFindingTarget {
  Project,
  Unit,      // the IP node itself (its grid row)
  CSNode,    // a common station of the unit
  DSNode,    // a door station of the unit
  IMNode,    // an indoor monitor of the unit
  Video,     // a video resource of the unit
};

struct TFinding {
  TFindingSeverity Severity = TFindingSeverity::Note;
  std::string Code;      // stable, e.g. "COMMA_IN_TABLE"
  TFindingTarget Target = TFindingTarget::Project;
  std::string UnitID;    // ID of the IP node concerned, "" for the project
  int32_t UnitNodeID = 0;  // its NodeID (meaningful when UnitID is not empty)
  std::string ObjectID;  // ID of the station, monitor or video resource, else the unit's ID
  std::string Message;   // current language
};

// Every finding of the project, units in list order, each unit's findings
// together. `codePage` is the ANSI code page of the tables (0: the system's).
std::vector<TFinding> ValidateProject(const TProject& project, int codePage = 0);

// "error", "warning" or "note": the fixed words of the machine-readable outputs.
const char* SeverityToken(TFindingSeverity s);
// The severity in the current language ("Error", "Warning", "Note").
std::string SeverityText(TFindingSeverity s);
// True when any finding is an error (a download must not start).
bool HasErrors(const std::vector<TFinding>& findings);
// True when any finding is an error or a warning.
bool HasErrorsOrWarnings(const std::vector<TFinding>& findings);
// The NODEID column of the text output: the unit's NodeID, or "-" for the project.
std::string FindingNodeText(const TFinding& f);
// Text output: one line per finding, "SEVERITY CODE NODEID message".
std::string FindingsToText(const std::vector<TFinding>& findings);
// JSON output: an array of objects with severity, code, node and message.
std::string FindingsToJson(const std::vector<TFinding>& findings);
// The text escaped as a JSON string body (no quotes around it).
std::string JsonEscape(const std::string& text);
