/*
 * Builds a new content frame for a tree node according to its kind. IP node kinds get a frame for
 * their type that owns the node itself. Group nodes take the IP node one level up as owner, and
 * station nodes take the one two levels up. Every frame except the project frame is then given the
 * node's reference. The result is null for the Unassigned building and for kinds not listed.
 */
#include "ui/project/ContentFrameFactory.h"

#include "ui/device/DeviceContentFrame.h"
#include "ui/project/BuildingContentFrame.h"
#include "ui/project/GroupContentFrame.h"
#include "ui/project/ProjectContentFrame.h"

namespace {

// Climbs `levels` parents and returns that ancestor's IP node; example: a station's parent is its
// group and its grandparent the IP node, so levels is 2. Null if the tree runs out or the ancestor
// has no item.
TIPNode* OwnerAbove(const TTreeNode* n, int levels) {
  for (int i = 0; i < levels && n; ++i) n = n->Parent();
  return n && n->Item ? n->Item->Ref<TIPNode>() : nullptr;
}

}  // namespace

TBaseContentFrame* CreateContentFrame(const TTreeNode& node) {
  const TTreeRef& ref = node.Item->FRefObj;
  TBaseContentFrame* frame = nullptr;
  switch (node.Kind()) {
    case titProject:
      // Returns before SetRefObj, so the project frame keeps an empty reference.
      return new TProjectContentFrame;  // no FRefObj
    case titBuilding:
      if (node.IsUnassigned()) return nullptr;
      frame = new TBuildingContentFrame;
      break;
    case titIPNode_GL:
    case titIPNode_CS:
    case titIPNode_DS:
    case titIPNode_IM:
    case titIPNode_DSIM: {
      TIPNodeContentFrame* f = nullptr;
      switch (node.Kind()) {
        case titIPNode_GL: f = new TIPNodeContent_GLFrame; break;
        case titIPNode_CS: f = new TIPNodeContent_CSFrame; break;
        case titIPNode_DS: f = new TIPNodeContent_DSFrame; break;
        case titIPNode_IM: f = new TIPNodeContent_IMFrame; break;
        // The outer case list already narrows the kind, so default here can only be the DSIM kind.
        default: f = new TIPNodeContent_DSIMFrame; break;
      }
      f->SetOwner(node.Item->Ref<TIPNode>());
      frame = f;
      break;
    }
    case titCSGroup:
    case titDSGroup:
    case titIMGroup: {
      TGroupContentFrame* f = node.Kind() == titCSGroup   ? static_cast<TGroupContentFrame*>(new TCSGroupContentFrame)
                              : node.Kind() == titDSGroup ? static_cast<TGroupContentFrame*>(new TDSGroupContentFrame)
                                                          : static_cast<TGroupContentFrame*>(new TIMGroupContentFrame);
      // A group sits directly under its IP node.
      f->SetOwner(OwnerAbove(&node, 1));
      frame = f;
      break;
    }
    case titCS:
    case titDS:
    case titIM: {
      TStationContentFrame* f = node.Kind() == titCS   ? static_cast<TStationContentFrame*>(new TCSContentFrame)
                                : node.Kind() == titDS ? static_cast<TStationContentFrame*>(new TDSContentFrame)
                                                       : static_cast<TStationContentFrame*>(new TIMContentFrame);
      f->SetOwner(OwnerAbove(&node, 2));
      frame = f;
      break;
    }
    default:
      return nullptr;
  }
  // Reached by every building, IP node, group and station frame.
  frame->SetRefObj(ref);
  return frame;
}
