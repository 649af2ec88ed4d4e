/*
 * Builds the column and choice lists of the IP node grids. Each function returns a fresh vector by
 * value, so a caller may fill or change what it gets without touching other grids. IPNodeColumns
 * picks the project or building layout from one flag, and BatchIPColumns serves the batch IP
 * window; both draw on the same choice lists.
 */
#include "ui/project/IPNodeConfigFrameColumns.h"

// Each item pairs the integer stored in NodeType with a text and a caption key.
std::vector<TChoiceItem> IPNodeTypeChoices() {
  return {{int32_t(0), "None", "DM_LABEL_None"},
          {int32_t(1), "Gard Unit", "DM_LABEL_GardUnit"},
          {int32_t(2), "Common Station", "DM_LABEL_CS"},
          {int32_t(3), "Door Station & Indoor Monitor", "DM_LABEL_DSIM"},
          {int32_t(4), "Door Station", "DM_LABEL_DS"},
          {int32_t(5), "Indoor Monitor", "DM_LABEL_IM"}};
}

// Unlike the other lists, these items carry only a value and a text, with no caption key.
std::vector<TChoiceItem> ExtendModeChoices() {
  return {{int32_t(0), "NOEXTEND"}, {int32_t(1), "QM_32"}, {int32_t(2), "QM_128"}};
}

// These values are the ones the discovery window and the IP node grid write into State.
std::vector<TChoiceItem> IPNodeStateChoices() {
  return {{int32_t(0), "Unchecked", "DM_LABEL_Unchecked"},
          {int32_t(1), "Online", "DM_LABEL_Online"},
          {int32_t(2), "Offline", "DM_LABEL_Offline"},
          {int32_t(3), "Update", "DM_LABEL_Updating"}};
}

// An empty value becomes a default TFieldValue rather than an empty string; every other value is
// stored as text.
std::vector<TChoiceItem> TextChoices(const std::vector<std::pair<std::string, std::string>>& items) {
  std::vector<TChoiceItem> out;
  for (const auto& [value, text] : items) out.push_back({value.empty() ? TFieldValue{} : TFieldValue{value}, text});
  return out;
}


// Project mode puts Selected first and adds Building, Mask, Gateway and MFGSN, for 17 columns.
// Building mode drops those and puts ExtendMode before MacAddr, for 12. Both end with Brief and a
// hidden ID.
std::vector<TGridColumn> IPNodeColumns(bool buildingMode) {
  using K = TColumnKind;
  // Built once, before the branch, because both layouts use it, only in different places.
  TGridColumn state = GridCol("State", "DM_LABEL_State", K::ckState, 100);
  state.Choices = IPNodeStateChoices();
  std::vector<TGridColumn> cols;
  if (!buildingMode) {
    TGridColumn sel = GridCol("Selected", "DM_LABEL_Selected", K::ckCheck, 60);
    sel.CheckInternal = true;  // the grid's own field: ticking is no edit of the node
    cols.push_back(sel);
  }
  cols.push_back(GridCol("NodeID", "DM_LABEL_NodeID", K::ckText, 60));
  cols.push_back(GridCol("IP", "DM_LABEL_IP", K::ckText, 110));
  cols.push_back(GridCol("NodeName", "DM_LABEL_Name", K::ckText, 120));
  cols.push_back(GridCol("Uni_Name", "DM_LABEL_DSUniName", K::ckText, 120));
  cols.push_back(GridCol("NodeType", "DM_LABEL_NodeType", K::ckChoice, 170, IPNodeTypeChoices()));
  // ViewID and Building get empty choice lists here, so they show no choices until the lists are
  // filled.
  cols.push_back(GridCol("ViewID", "DM_LABEL_DevType", K::ckChoice, 170, {}));
  if (!buildingMode) cols.push_back(GridCol("Building", "DM_LABEL_Building", K::ckChoice, 120, {}));
  cols.push_back(GridCol("Input", "DM_LABEL_Input", K::ckText, 60));
  if (buildingMode) {
    cols.push_back(state);
    cols.push_back(GridCol("ExtendMode", "DM_LABEL_ExtendMode", K::ckChoice, 100, ExtendModeChoices()));
    cols.push_back(GridCol("MacAddr", "DM_LABEL_MacAddr", K::ckReadOnly, 110));
  } else {
    cols.push_back(state);
    cols.push_back(GridCol("MacAddr", "DM_LABEL_MacAddr", K::ckReadOnly, 110));
    cols.push_back(GridCol("ExtendMode", "DM_LABEL_ExtendMode", K::ckChoice, 100, ExtendModeChoices()));
    cols.push_back(GridCol("Mask", "DM_LABEL_NetMask", K::ckText, 110));
    cols.push_back(GridCol("Gateway", "DM_LABEL_Gateway", K::ckText, 110));
    cols.push_back(GridCol("MFGSN", "DM_LABEL_MfgSN", K::ckReadOnly, 110));
  }
  cols.push_back(GridCol("Brief", "DM_LABEL_Brief", K::ckText, 160));
  cols.push_back(HiddenCol("ID"));
  return cols;
}

// Only Selected, NodeType and Building are editable kinds here. Unlike the main grid, Selected is
// not marked CheckInternal.
std::vector<TGridColumn> BatchIPColumns() {
  using K = TColumnKind;
  std::vector<TGridColumn> cols = {
      GridCol("Selected", "DM_LABEL_Selected", K::ckCheck, 60),       GridCol("NodeID", "DM_LABEL_NodeID", K::ckReadOnly, 60),
      GridCol("NodeName", "DM_LABEL_Name", K::ckReadOnly, 120), GridCol("NodeType", "DM_LABEL_NodeType", K::ckChoice, 170, IPNodeTypeChoices()),
      GridCol("IP", "DM_LABEL_IP", K::ckReadOnly, 110),    GridCol("Mask", "DM_LABEL_NetMask", K::ckReadOnly, 110),
      GridCol("Gateway", "DM_LABEL_Gateway", K::ckReadOnly, 110), GridCol("Building", "DM_LABEL_Building", K::ckChoice, 120, {})};
  return cols;
}
