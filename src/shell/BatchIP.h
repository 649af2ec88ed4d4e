#pragma once
// Batch IP assignment: consecutive host numbers for the selected IP nodes,
// walking the rows in the project's order.
#include <string>
#include <vector>

#include "model/Project.h"

struct TBatchIPSettings {
  int IP[4] = {192, 168, 243, 1};
  int Mask[4] = {255, 255, 255, 0};
  int Gateway[4] = {192, 168, 243, 200};
};

struct TBatchIPRow {
  std::string ID;
  bool Selected = false;
};

struct TBatchIPAssignment {
  std::string ID, IP, Mask, Gateway;
};

// The refusal of OK, or "" when the assignment may go ahead: nothing selected,
// or more selected rows than host numbers from the start up to 253.
std::string CheckBatchIP(int selectedCount, int startHost);
// The addresses of the selected rows in order; unselected rows use none.
std::vector<TBatchIPAssignment> AssignBatchIP(const std::vector<TBatchIPRow>& rows, const TBatchIPSettings& s);
// Writes the addresses into the project's IP nodes (missing IDs are skipped).
void ApplyBatchIP(TProject& project, const std::vector<TBatchIPAssignment>& list);
