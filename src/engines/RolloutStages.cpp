/*
 * Tracks three flags per unit: whether it is a pilot, whether it has started and whether it has
 * ended. Due hands out pilots first and the rest once all pilots have ended. Finished records ends
 * and pilot failures, and Continue or Cancel decide whether a failure keeps holding the rest.
 */
#include "engines/RolloutStages.h"

#include "model/Utility.h"

TRolloutStages::TRolloutStages(std::vector<std::string> ids, int pilots) {
  // Staging needs between 1 and n-1 pilots. For example, 3 ids with pilots 3 make no pilot, so the
  // first Due returns all three.
  const bool staged = pilots > 0 && static_cast<size_t>(pilots) < ids.size();
  for (size_t i = 0; i < ids.size(); ++i) FUnits.push_back({std::move(ids[i]), staged && i < static_cast<size_t>(pilots)});
}

std::vector<std::string> TRolloutStages::Due() {
  bool pilotsDone = true;
  for (const TUnit& u : FUnits) pilotsDone = pilotsDone && (!u.Pilot || u.Ended);
  // After a pilot failure the rest may start only after Continue, never after Cancel.
  const bool restMayStart = pilotsDone && (!FPilotFailed || (FDecided && !FCancelled));
  std::vector<std::string> due;
  for (TUnit& u : FUnits) {
    if (u.Started || (!u.Pilot && !restMayStart)) continue;
    u.Started = true;
    due.push_back(u.ID);
  }
  return due;
}

void TRolloutStages::Finished(const std::string& id, bool ok) {
  for (TUnit& u : FUnits) {
    // A unit ends only once, and only after it started. Unknown or repeated ids change nothing.
    if (u.ID != id || !u.Started || u.Ended) continue;
    u.Ended = true;
    if (u.Pilot && !ok) FPilotFailed = true;
  }
}

std::vector<std::string> TRolloutStages::NotStarted() const {
  std::vector<std::string> ids;
  for (const TUnit& u : FUnits)
    if (!u.Started) ids.push_back(u.ID);
  return ids;
}

bool AtPackageVersion(const std::string& reported, const std::string& packageVersion) {
  const std::string r = Trim(reported);
  return !r.empty() && r == Trim(packageVersion);
}
