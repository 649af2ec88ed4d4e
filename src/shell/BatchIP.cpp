/*
 * Validates a batch IP assignment and hands out consecutive host numbers to the selected nodes,
 * starting from the last byte of the settings' IP. Mask and gateway are copied to every node.
 * ApplyBatchIP writes the results into the project's IP nodes by ID.
 */
#include "shell/BatchIP.h"

#include "i18n/Lang.h"

namespace {
std::string Dotted(int a, int b, int c, int d) {
  return std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c) + "." + std::to_string(d);
}
std::string Dotted(const int (&v)[4]) { return Dotted(v[0], v[1], v[2], v[3]); }
}  // namespace

std::string CheckBatchIP(int selectedCount, int startHost) {
  if (selectedCount <= 0) return LangStr("DM_TIP_SelectNode");
  // Example: start 250 with 4 selected gives 254 and passes; 5 selected gives 255 and is refused.
  if (startHost + selectedCount > 254) return LangStr("DM_ERR_NoEnoughIP");
  return {};
}

std::vector<TBatchIPAssignment> AssignBatchIP(const std::vector<TBatchIPRow>& rows, const TBatchIPSettings& s) {
  std::vector<TBatchIPAssignment> out;
  int h = s.IP[3];
  for (const auto& r : rows) {
    if (!r.Selected) continue;
    // No host above 254 is handed out, so the list can hold fewer entries than the selected rows.
    if (h > 254) break;
    out.push_back({r.ID, Dotted(s.IP[0], s.IP[1], s.IP[2], h), Dotted(s.Mask), Dotted(s.Gateway)});
    ++h;
  }
  return out;
}

void ApplyBatchIP(TProject& project, const std::vector<TBatchIPAssignment>& list) {
  for (const auto& a : list)
    if (TIPNode* n = project.IPNodes.GetNodeByID(a.ID)) {
      n->IP = a.IP;
      n->NetMask = a.Mask;
      n->Gateway = a.Gateway;
    }
}
