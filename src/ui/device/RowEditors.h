#pragma once
// The Qt editor of one property-grid row, per editor kind: it shows the row's
// value, hands the user's edits to the row's editor kind (which holds the
// limits, validation and notification rules) and follows the row when the
// value is set from elsewhere (a read from the device, a stored value).
#include <QWidget>

struct TPageRow;

struct TRowEditorOptions {
  bool EnterMovesToNextRow = false;  // Enter commits and moves on, as Tab does
};

// A new editor widget bound to `row`; a read-only text for rows that cannot be
// edited. The binding lasts until UnbindRowEditor or the widget's deletion,
// whichever comes first; the row must outlive it.
QWidget* CreateRowEditor(TPageRow& row, const TRowEditorOptions& options, QWidget* parent);
// Cuts the widget loose from its row: the row stops calling it back and the
// widget, which its view may delete only later, no longer reaches the row.
void ReleaseRowEditor(TPageRow& row, QWidget* editor);
