/*
 * Builds the status-bar line for a tree node. The line holds a localized kind prefix and the
 * node's label. When an IP node lies at or above the node, the line adds that unit's IP and its
 * online state.
 */
#include "shell/ProjectTreeStatus.h"

#include "i18n/Lang.h"
#include "shell/ProjectTree.h"

namespace {

// Null for the project, group and other kinds, which then get no prefix.
const char* KindKey(TTreeItemType kind) {
  switch (kind) {
    case titIPNode_None: return "DM_LABEL_None";
    case titIPNode_GL: return "DM_LABEL_GardUnit";
    case titIPNode_CS: case titCS: return "DM_LABEL_CS";
    case titIPNode_DS: case titDS: return "DM_LABEL_DS";
    case titIPNode_IM: case titIM: return "DM_LABEL_IM";
    case titIPNode_DSIM: return "DM_LABEL_DSIM";
    case titBuilding: return "DM_LABEL_Building";
    default: return nullptr;
  }
}

std::string StateText(TDeviceState s) {
  switch (s) {
    case dtOnline: return LangStr("DM_LABEL_Online");
    case dtOffline: return LangStr("DM_LABEL_Offline");
    default: return LangStr("APP_Label_Unknown");
  }
}

// The IP node a node belongs to: itself, or the unit above its group.
const TIPNode* OwningUnit(const TTreeNode* n) {
  // From a station the walk goes station, group, unit. Project and building nodes, and group nodes
  // in the building view with no unit above, get the bare label.
  for (; n; n = n->Parent())
    if (n->IsIPNode()) return n->Item->Ref<TIPNode>();
  return nullptr;
}

}  // namespace

std::string TreeNodeStatus(const TTreeNode* node) {
  if (!node || !node->Item) return {};
  std::string text;
  if (const char* key = KindKey(node->Kind())) text = LangStr(key) + " ";
  text += node->Text;
  const TIPNode* unit = OwningUnit(node);
  if (!unit) return text;
  text += " | " + LangStr("DM_LABEL_IP") + ": " + unit->IP;
  // A station's own state when it is a station, else its unit's.
  const TBaseDeviceNode* dev = node->Item->Ref<TBaseDeviceNode>();
  // An IP node or a group shows its unit's state.
  if (!dev) dev = unit;
  text += " | " + StateText(dev->State);
  return text;
}
