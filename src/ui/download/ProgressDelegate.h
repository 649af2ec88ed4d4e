#pragma once
// Progress bars drawn in grid cells from the item's value (ProgressRole, 0..100)
// instead of a bar widget per cell: a window with thousands of rows updates a
// number per changed cell, and only cells in view are painted. A cell without
// a value draws as a plain item (a check run's verdict).
#include <QStyledItemDelegate>
#include <vector>

class QProgressBar;

// The chunk colour of a TBarColour, in the palette's highlight colour.
void SetBarPalette(QPalette& palette, int colour);
// The same for a bar widget (windows with a row per device); unchanged colours cost nothing.
void SetBarColour(QProgressBar* bar, int colour);

class TProgressDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  static constexpr int ProgressRole = Qt::UserRole + 1;
  // Optional, per cell: the bar's text (else the percentage) and its TBarColour (else the column's).
  static constexpr int TextRole = Qt::UserRole + 2;
  static constexpr int ColourRole = Qt::UserRole + 3;

  using QStyledItemDelegate::QStyledItemDelegate;
  // TBarColour of the bars of each progress column, counted from `firstColumn`.
  void SetColours(int firstColumn, std::vector<int> colours);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  int FFirstColumn = 0;
  std::vector<int> FColours;
};
