#pragma once
// The Sychronize column (an icon with its description) and the unit columns,
// shared by the download and firmware windows.
#include <cstdint>
#include <string>

class QTableWidget;
class QTableWidgetItem;

// The first four cells of a unit's row: an unticked Select box, node ID, IP and name.
void SetUnitCells(QTableWidget* grid, int row, int32_t nodeID, const std::string& ip, const std::string& name);

struct TTableCheck;

// Icon and text of a Sychronize value (0 unchecked, 1 synchronized, 2 not, 3 in
// progress, 4 installing, 5 stopping).
void ShowSync(QTableWidgetItem* item, int value);
// A check run's table cell: its own verdict as a word with its colour and icon
// (the verdict number kept under Qt::UserRole).
void ShowVerdict(QTableWidgetItem* item, const TTableCheck& check);
