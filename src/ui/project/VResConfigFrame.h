#pragma once
// The "Video Resources" page of a unit: its 24 video slots, each private,
// public or mapped to a public resource of some unit, chosen in
// TSelectVResForm.
#include <QRect>
#include <functional>
#include <memory>

#include "shell/VResConfig.h"
#include "ui/widgets/ContentPage.h"

class TDataSetGrid;

class TVResConfigFrame : public TContentPage {
  Q_OBJECT
public:
  // The mapping buttons in the "Map Node Name" and "Map Video Resource" cells.
  enum { kClearButton = 0, kSelectButton = 1 };
  // Where a mapping button sits in a cell.
  static QRect MapButtonRect(const QRect& cell, int button);

  explicit TVResConfigFrame(QWidget* parent = nullptr);
  ~TVResConfigFrame() override;

  // Set by the host before SetProject: the unit, its resources, and where
  // changes go (after the model changed; deletions just before).
  void SetIPNode(TIPNode* node);
  std::function<void(TVideoResource& res, TVResNotifyEventType kind)> FOnResChange;
  void SetProject(TProject* project);

  void QueryLeave() override;
  void PostPendingEdit() override;
  // Another page changed the unit's resources.
  void ReloadData() override;
  void ApplyLanguage() override;

  // The mapping buttons of the current row: 0 clears, 1 selects.
  void MapButtonClick(int button);
  // Button 1: the selection window, modally; its result on OK.
  void SelectVRes();

  TVResConfig& Config() { return *FConfig; }
  TDataSetGrid* Grid() const { return FGrid; }

private:
  std::unique_ptr<TVResConfig> FConfig;  // outlives the grid (see the destructor)
  TDataSetGrid* FGrid;
};
