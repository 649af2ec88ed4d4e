#pragma once
// What a check found for one table of one unit, and a unit's verdict over the
// tables it was checked for. A unit reads Synchronized only when every one of
// its tables does: no cell and no row may contradict each other. Shared by the
// check runs of the table windows, the CLI and the audits.
#include <cstdint>
#include <string>
#include <vector>

class TResChecker;

enum TTableVerdict : uint8_t {
  tvNone,          // not checked (yet, or the unit's chain ended before it)
  tvSynchronized,  // the unit holds exactly what the project would send now
  tvDiffers,       // the unit holds another content
  tvNotHeld,       // the unit holds no such table
  tvError,         // the query failed; Error says why
};

struct TTableCheck {
  TTableVerdict Verdict = tvNone;
  std::string Error;  // tvError: the engine's message
  bool operator==(const TTableCheck&) const = default;
};

// The verdict of a checker that has ended (rcsDone or rcsError).
TTableCheck VerdictOf(const TResChecker& c);
// The word a table cell shows: "Synchronized", "Differs", "Not held", the error, or "".
std::string VerdictText(const TTableCheck& t);
// True when every table was checked and is synchronized (an empty list is not).
bool AllSynchronized(const std::vector<TTableCheck>& tables);
// The query result code by which a unit says it holds no such table.
constexpr uint8_t kResultNotHeld = 1;
