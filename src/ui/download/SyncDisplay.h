#pragma once
// The Sychronize column (an icon with its description) and the progress bars'
// colours, shared by the download and firmware windows.
class QTableWidgetItem;
class QProgressBar;

// Icon and text of a Sychronize value (0 unchecked, 1 synchronized, 2 not, 3 in progress).
void ShowSync(QTableWidgetItem* item, int value);
// TBarColour: default, green or red; kept in the bar's "barColour" property too.
void SetBarColour(QProgressBar* bar, int colour);
