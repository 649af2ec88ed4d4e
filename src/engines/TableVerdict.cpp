/*
 * Turns a finished checker into a per-table verdict. Also gives that verdict's label and the
 * all-tables-synchronized test that ends a chain check.
 */
#include "engines/TableVerdict.h"

#include <algorithm>

#include "engines/EngineText.h"
#include "engines/ResChecker.h"

TTableCheck VerdictOf(const TResChecker& c) {
  TTableCheck t;
  if (c.State == rcsDone) {
    // Compares the digest read from the device with the reference digest.
    t.Verdict = c.ResMD5 == c.RefMD5 ? tvSynchronized : tvDiffers;
  } else if (c.State == rcsError) {
    // A not-held result is a verdict of its own, not an error, so the chain goes on checking.
    if (c.ResultCode == kResultNotHeld) {
      t.Verdict = tvNotHeld;
    } else {
      t.Verdict = tvError;
      t.Error = c.ErrorStr;
    }
  }
  // A checker in any other state yields TTableCheck's default.
  return t;
}

std::string VerdictText(const TTableCheck& t) {
  switch (t.Verdict) {
    case tvSynchronized: return EngineText("DM_LABEL_Synchronized", "Synchronized");
    case tvDiffers: return EngineText("DM_LABEL_TableDiffers", "Differs");
    case tvNotHeld: return EngineText("DM_LABEL_TableNotHeld", "Not held");
    case tvError: return t.Error;
    default: return {};
  }
}

bool AllSynchronized(const std::vector<TTableCheck>& tables) {
  // An empty list never counts as synchronized.
  return !tables.empty() &&
         std::all_of(tables.begin(), tables.end(), [](const TTableCheck& t) { return t.Verdict == tvSynchronized; });
}
