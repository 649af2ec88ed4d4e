#include "ui/project/ContentFrameFactory.h"

#include "ui/device/DeviceContentFrame.h"
#include "ui/project/GroupContentFrame.h"
#include "ui/project/ProjectContentFrame.h"

namespace {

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
      auto* f = new TIPNodeContentFrame(node.Kind());
      f->SetOwner(node.Item->Ref<TIPNode>());
      frame = f;
      break;
    }
    case titCSGroup:
    case titDSGroup:
    case titIMGroup: {
      auto* f = new TGroupContentFrame(node.Kind());
      f->SetOwner(OwnerAbove(&node, 1));
      frame = f;
      break;
    }
    case titCS:
    case titDS:
    case titIM: {
      auto* f = new TStationContentFrame(node.Kind());
      f->SetOwner(OwnerAbove(&node, 2));
      frame = f;
      break;
    }
    default:
      return nullptr;
  }
  frame->SetRefObj(ref);
  return frame;
}
