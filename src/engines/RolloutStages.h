#pragma once
// The order in which a firmware rollout starts its units: the first `pilots`
// units alone, the rest only when every pilot has finished. A failed pilot
// holds the rest until the user continues or cancels.
#include <string>
#include <vector>

class TRolloutStages {
public:
  // `ids` in the order chosen; pilots 0 (or at least the unit count) means no staging.
  TRolloutStages(std::vector<std::string> ids, int pilots);

  // The units to start now, each given once.
  std::vector<std::string> Due();
  void Finished(const std::string& id, bool ok);
  // A pilot failed and the rest wait for Continue or Cancel.
  bool Held() const { return FPilotFailed && !FDecided; }
  void Continue() { FDecided = true; }
  void Cancel() { FDecided = FCancelled = true; }
  bool Cancelled() const { return FCancelled; }
  // Units never started (held, cancelled, or not yet due).
  std::vector<std::string> NotStarted() const;

private:
  struct TUnit {
    std::string ID;
    bool Pilot = false, Started = false, Ended = false;
  };
  std::vector<TUnit> FUnits;
  bool FPilotFailed = false, FDecided = false, FCancelled = false;
};

// True when a device's reported firmware version is the package's (both
// trimmed; an empty report never matches).
bool AtPackageVersion(const std::string& reported, const std::string& packageVersion);
