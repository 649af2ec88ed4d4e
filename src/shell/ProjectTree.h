#pragma once
// The project tree without widgets: its nodes in both views (by IP node, by
// building), their labels and sort orders, the notifications through which
// the content frames report model changes, and the selection. The desktop
// program draws it through ITreeObserver; the tests drive it directly.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "model/Project.h"
#include "shell/ProjectFrame.h"  // TProjectViewType

enum TTreeItemType : uint8_t {
  titProject = 0,
  titIPNode_None = 1,
  titIPNode_GL = 2,
  titIPNode_CS = 3,
  titIPNode_DS = 4,
  titIPNode_IM = 5,
  titIPNode_DSIM = 6,
  titBuilding = 7,
  titDSGroup = 8,
  titDS = 9,
  titCSGroup = 10,
  titCS = 11,
  titIMGroup = 12,
  titIM = 13,
  titNone = 14,
};

// The model object a node stands for (not owned); empty for the Unassigned node.
using TTreeRef = std::variant<std::monostate, TProject*, TBuilding*, TIPNode*, TDeviceNodes*, TBaseDeviceNode*>;

struct TTreeItem {
  TTreeItemType FItemType = titNone;
  TTreeRef FRefObj;

  template <class T>
  T* Ref() const {
    auto p = std::get_if<T*>(&FRefObj);
    return p ? *p : nullptr;
  }
};

class TTreeNode {
public:
  std::string Text;
  std::unique_ptr<TTreeItem> Item;

  TTreeNode* Parent() const { return FParent; }
  int Count() const { return static_cast<int>(FChildren.size()); }
  TTreeNode* Child(int i) const {
    return i >= 0 && i < Count() ? FChildren[static_cast<size_t>(i)].get() : nullptr;
  }
  int Index() const;  // position among its siblings; 0 for the root
  TTreeItemType Kind() const { return Item ? Item->FItemType : titNone; }
  bool IsIPNode() const { return Kind() >= titIPNode_None && Kind() <= titIPNode_DSIM; }
  bool IsUnassigned() const { return Kind() == titBuilding && !Item->Ref<TBuilding>(); }
  // Does this node lie inside the subtree of `ancestor` (itself included)?
  bool IsWithin(const TTreeNode* ancestor) const;

private:
  friend class TProjectTree;
  TTreeNode* FParent = nullptr;
  std::vector<std::unique_ptr<TTreeNode>> FChildren;
};

// How the drawing follows the tree. Rows are positions among the parent's
// children; a move's destination row counts as before the move, so moving
// row 3 up one is (p, 3, p, 2) and down one is (p, 3, p, 5).
class ITreeObserver {
public:
  virtual ~ITreeObserver() = default;
  virtual void BeginInsert(TTreeNode* parent, int row) = 0;
  virtual void EndInsert() = 0;
  virtual void BeginRemove(TTreeNode* parent, int row) = 0;
  virtual void EndRemove() = 0;
  virtual void BeginMove(TTreeNode* srcParent, int srcRow, TTreeNode* dstParent, int dstRow) = 0;
  virtual void EndMove() = 0;
  virtual void NodeChanged(TTreeNode* node) = 0;
  virtual void Expand(TTreeNode* node) = 0;
  // The tree moved the selection itself (loading, or the selected node went).
  virtual void SelectionMoved(TTreeNode* node) = 0;
};

class TProjectTree {
public:
  struct THooks {
    std::function<void()> ProjectChange;                    // the base frame's ProjectChange
    std::function<void(TTreeNode* leaving)> SelectionChanging;  // QueryLeave of the content
    std::function<void(TTreeNode* node)> SelectionChanged;      // show the node's content
  };

  TProjectTree();
  ~TProjectTree();
  TProjectTree(const TProjectTree&) = delete;
  TProjectTree& operator=(const TProjectTree&) = delete;

  THooks Hooks;
  void SetObserver(ITreeObserver* observer) { FObserver = observer; }

  // Builds the tree of the project in the view, then selects the node of
  // `keep` (a view switch keeps the user's place) or else the root.
  void LoadProjectTree(TProject& project, TProjectViewType viewType, const TTreeRef& keep = {});
  // The node standing for a model object; none when this view has none.
  TTreeNode* FindByRef(const TTreeRef& ref) const;
  // Deletes every node, last to first, without selection notifications.
  void Clear();
  // Group and Unassigned labels from the current language.
  void ApplyLanguage();

  // The project node; none before loading and after Clear.
  TTreeNode* Root() const { return FTop->Child(0); }
  // The invisible parent of the project node (the observer's top level).
  TTreeNode* Top() const { return FTop.get(); }
  TProject* Project() const { return FProject; }
  TProjectViewType ViewType() const { return FViewType; }
  TTreeNode* UnknownBuildingNode() const { return FUnknownBuildingNode; }
  bool InClear() const { return FInClear; }
  // True while a notification from a content frame is being handled: the
  // frame that raised it is on the call stack and must not be destroyed now.
  bool InNotification() const { return FNotifyDepth > 0; }

  // ---- selection ----
  TTreeNode* Selected() const { return FSelected; }
  // The user (or a test) selects a node: QueryLeave, then the new content.
  void Select(TTreeNode* node);
  // The group a station notification concerns, from the selection; none when
  // the selection does not lead to a group of that kind.
  TTreeNode* StationGroup(uint8_t deviceNodeType) const;

  // ---- lookups ----
  TTreeNode* FindIPNode(const std::string& id) const;
  TTreeNode* FindBuildingNode(const std::string& id) const;
  TTreeNode* FindBuildingParent(const TIPNode& node);  // creates Unassigned when needed

  // ---- tree work ----
  TTreeNode* AddIPNode(TIPNode& node);
  void UpdateIPNode(TIPNode& node);
  void DeleteIPNodeByID(const std::string& id);
  TTreeNode* AddBuildingNode(TBuilding& building);
  void UpdateBuildingNode(TBuilding& building);
  void DeleteBuildingNodeByID(const std::string& id);
  TTreeNode* AddDeviceNode(TTreeNode* group, TBaseDeviceNode& station);
  void DeleteDeviceNode(TTreeNode* group, const TBaseDeviceNode& station);
  // The station's label follows its name.
  void UpdateDeviceNode(TTreeNode* group, const TBaseDeviceNode& station);
  // Exchanges two neighbouring siblings; each keeps its subtree.
  void SwapNode(TTreeNode* a, TTreeNode* b);
  void ResortIPNode(TTreeNode* node);
  void ResortBuildingNode(TTreeNode* node);

  // ---- notifications from the content frames (each ends in ProjectChange) ----
  void OnAddIPNode(TIPNode& node);
  void OnUpdateIPNode(TIPNode& node);
  void OnDeleteIPNode(const std::string& id);
  void OnAddBuilding(TBuilding& building);
  void OnUpdateBuilding(TBuilding& building);
  void OnDeleteBuilding(const std::string& id);
  // Call the delete notifications before the station is freed.
  void OnAddCSNode(TBaseDeviceNode& node) { OnAddStation(dntCS, node); }
  void OnUpdateCSNode(TBaseDeviceNode& node) { OnUpdateStation(dntCS, node); }
  void OnDeleteCSNode(const TBaseDeviceNode& node) { OnDeleteStation(dntCS, node); }
  void OnAddDSNode(TBaseDeviceNode& node) { OnAddStation(dntDS, node); }
  void OnUpdateDSNode(TBaseDeviceNode& node) { OnUpdateStation(dntDS, node); }
  void OnDeleteDSNode(const TBaseDeviceNode& node) { OnDeleteStation(dntDS, node); }
  void OnAddIMNode(TBaseDeviceNode& node) { OnAddStation(dntIM, node); }
  void OnUpdateIMNode(TBaseDeviceNode& node) { OnUpdateStation(dntIM, node); }
  void OnDeleteIMNode(const TBaseDeviceNode& node) { OnDeleteStation(dntIM, node); }
  // A station grid's report, relayed by its kind (dntCS, dntDS, dntIM).
  void OnDeviceNodeNotify(uint8_t deviceNodeType, TDeviceNodeNotifyEventType event, TBaseDeviceNode& node);

  // ---- labels ----
  static TTreeItemType GetIPNodeTreeItemType(uint8_t ipNodeType);
  static std::string IPNodeLabel(const TIPNode& node);        // "12(192.168.243.12) North Stair A"
  static std::string StationLabel(const TBaseDeviceNode& station);  // "01 Back door"
  static std::string BuildingLabel(const TBuilding& building);  // "3-North"

private:
  struct TNotifyScope;
  void NotifyDone();
  void OnAddStation(uint8_t type, TBaseDeviceNode& node);
  void OnDeleteStation(uint8_t type, const TBaseDeviceNode& node);
  void OnUpdateStation(uint8_t type, TBaseDeviceNode& node);

  TTreeNode* NewNode(TTreeNode* parent, int row, std::string text, TTreeItemType kind, TTreeRef ref);
  void RemoveNode(TTreeNode* node);
  void MoveNode(TTreeNode* node, TTreeNode* newParent, int row);
  void SetText(TTreeNode* node, const std::string& text);
  void AddGroups(TTreeNode* ipTreeNode, TIPNode& node);
  TTreeNode* AddGroup(TTreeNode* ipTreeNode, TTreeItemType groupKind, TDeviceNodes* list);
  TTreeNode* EnsureUnknownBuildingNode();
  int IPNodeInsertRow(const TTreeNode* parent, const TIPNode& node) const;
  std::vector<TTreeNode*> IPNodeParents() const;

  std::unique_ptr<TTreeNode> FTop;
  TProject* FProject = nullptr;
  TProjectViewType FViewType = TProjectViewType::pvtIP;
  TTreeNode* FUnknownBuildingNode = nullptr;
  TTreeNode* FSelected = nullptr;
  bool FInClear = false;
  int FNotifyDepth = 0;
  ITreeObserver* FObserver = nullptr;
};
