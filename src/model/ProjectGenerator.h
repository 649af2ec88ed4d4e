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

// Empty when the values can be generated; otherwise the message to show (a value
// out of range, or door-station-and-monitor numbers running into the guard units').
std::string CheckNewProjectData(const TNewProjectData& data);

// Common-station units 1..cs, guard units 201.., door-station-and-monitor units
// cs+1..; throws EConvertError with CheckNewProjectData's message when it is not empty.
std::unique_ptr<TProject> GetProjectData(const TNewProjectData& data);

// The three runs, each adding its nodes with SortAdd.
void BuildCSNode(TProject& project, const TNewProjectData& data);
void BuildGUNode(TProject& project, const TNewProjectData& data);
void BuildDSIMNode(TProject& project, const TNewProjectData& data);
