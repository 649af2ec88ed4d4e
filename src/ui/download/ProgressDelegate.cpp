/*
 * Paints a progress bar in each grid cell that holds a ProgressRole value, coloured by the cell's
 * ColourRole or else by the column's entry from SetColours. Cells without a value are painted as
 * ordinary items. SetBarPalette is also used by SetBarColour for bar widgets. Only bcGreen and
 * bcRed change the highlight colour; any other value leaves the palette's own colour.
 */
#include "ui/download/ProgressDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QProgressBar>
#include <QStyleOptionProgressBar>

#include "engines/ResRun.h"

void SetBarPalette(QPalette& palette, int colour) {
  if (colour == bcGreen) palette.setColor(QPalette::Highlight, QColor(0x2e, 0x9e, 0x3e));
  if (colour == bcRed) palette.setColor(QPalette::Highlight, QColor(0xd0, 0x30, 0x30));
}

void SetBarColour(QProgressBar* bar, int colour) {
  if (!bar) return;
  // The colour last applied is stored as a dynamic property; an unset property reads as 0 through
  // toInt().
  if (bar->property("barColour").toInt() == colour) return;
  bar->setProperty("barColour", colour);
  // Starting again from the application palette lets a bar that was red go back to the default
  // colour.
  QPalette pal = QApplication::palette(bar);
  SetBarPalette(pal, colour);
  bar->setPalette(pal);
}

void TProgressDelegate::SetColours(int firstColumn, std::vector<int> colours) {
  FFirstColumn = firstColumn;
  FColours = std::move(colours);
}

void TProgressDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QVariant value = index.data(ProgressRole);
  if (!value.isValid()) return QStyledItemDelegate::paint(painter, option, index);
  QStyleOptionProgressBar bar;
  bar.palette = option.palette;
  bar.direction = option.direction;
  bar.fontMetrics = option.fontMetrics;
  // The bar is inset by one pixel on every side, so it does not cover the cell's grid lines.
  bar.rect = option.rect.adjusted(1, 1, -1, -1);
  bar.state = option.state | QStyle::State_Horizontal;
  bar.minimum = 0;
  bar.maximum = 100;
  bar.progress = value.toInt();
  const QVariant text = index.data(TextRole);
  // Without TextRole, a value of 42 is shown as "42%".
  bar.text = text.isValid() ? text.toString() : QString::number(bar.progress) + "%";
  bar.textVisible = true;
  bar.textAlignment = Qt::AlignCenter;
  // A column left of FFirstColumn wraps around to a huge size_t and so falls back to bcDefault.
  // For example, with a first column of 5, column 7 uses FColours[2].
  const size_t step = static_cast<size_t>(index.column() - FFirstColumn);
  const QVariant own = index.data(ColourRole);
  const int colour = own.isValid() ? own.toInt() : step < FColours.size() ? FColours[step] : bcDefault;
  SetBarPalette(bar.palette, colour);
  const QWidget* w = option.widget;
  (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ProgressBar, &bar, painter, w);
}
