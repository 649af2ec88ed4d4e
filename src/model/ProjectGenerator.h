#pragma once
// Builds a new project from the values of the new-project dialog.
#include <memory>
#include <string>

#include "model/Project.h"

struct TNewProjectData {
  std::string Name;
  std::string Description;
  std::string Mark;  // becomes the project's Brief
  int Seg[3] = {192, 168, 243};  // IP segment, 0..254 each
  int GUCount = 0;    // 0..32
  int CSCount = 0;    // 0..32
  int DSIMCount = 0;  // 0..500
  bool EnableUnicode = false;
};

inline constexpr int kMaxSegPart = 254;
inline constexpr int kMaxGUCount = 32;
inline constexpr int kMaxCSCount = 32;
inline constexpr int kMaxDSIMCount = 500;
inline constexpr int kGUBase = 200;  // guard units are numbered from kGUBase + 1

// The refusals' wording; each "%d" / "%s" is filled in order. The defaults
// are English; the desktop program passes its language's texts.
struct TNewProjectTexts {
  std::string SegPart = "Each part of the IP segment must be from 0 to %d, not %d.";
  std::string GUCount = "The guard unit count must be from 0 to %d, not %d.";
  std::string CSCount = "The CS count must be from 0 to %d, not %d.";
  std::string DSIMCount = "The DS & IM count must be from 0 to %d, not %d.";
  std::string Range = "%d to %d";
  std::string NodeIDClash = "Node ID %s would be used twice: DS & IM units get %s, guard units %s. "
                            "Lower the DS & IM count to at most %d or create no guard units.";
  std::string NodeIDsClash = "Node IDs %s would be used twice: DS & IM units get %s, guard units %s. "
                             "Lower the DS & IM count to at most %d or create no guard units.";
};

// Empty when the values can be generated; otherwise the message to show (a value
// out of range, or door-station-and-monitor numbers running into the guard units').
std::string CheckNewProjectData(const TNewProjectData& data, const TNewProjectTexts& texts = {});

// Common-station units 1..cs, guard units 201.., door-station-and-monitor units
// cs+1..; throws EConvertError with CheckNewProjectData's message when it is not empty.
std::unique_ptr<TProject> GetProjectData(const TNewProjectData& data);

// The three runs, each adding its nodes with SortAdd.
void BuildCSNode(TProject& project, const TNewProjectData& data);
void BuildGUNode(TProject& project, const TNewProjectData& data);
void BuildDSIMNode(TProject& project, const TNewProjectData& data);
