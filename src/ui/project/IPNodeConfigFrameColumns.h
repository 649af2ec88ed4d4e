#pragma once
// Column sets of the IP node grids (project, building, batch IP window) and
// their choice lists.
#include <vector>

#include "ui/widgets/DataSetModel.h"

// Values 0..5 of the IP node types.
std::vector<TChoiceItem> IPNodeTypeChoices();
std::vector<TChoiceItem> ExtendModeChoices();
// Row states 0..3: unchecked, online, offline, updating.
std::vector<TChoiceItem> IPNodeStateChoices();
// Value/text pairs as choice items of a text field.
std::vector<TChoiceItem> TextChoices(const std::vector<std::pair<std::string, std::string>>& items);

std::vector<TGridColumn> IPNodeColumns(bool buildingMode);
std::vector<TGridColumn> BatchIPColumns();
