#include "ui/download/ProgressDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionProgressBar>

#include "engines/ResRun.h"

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
  bar.rect = option.rect.adjusted(1, 1, -1, -1);
  bar.state = option.state | QStyle::State_Horizontal;
  bar.minimum = 0;
  bar.maximum = 100;
  bar.progress = value.toInt();
  bar.text = QString::number(bar.progress) + "%";
  bar.textVisible = true;
  bar.textAlignment = Qt::AlignCenter;
  const size_t step = static_cast<size_t>(index.column() - FFirstColumn);
  const int colour = step < FColours.size() ? FColours[step] : bcDefault;
  // The chunk is drawn in the palette's highlight colour.
  if (colour == bcGreen) bar.palette.setColor(QPalette::Highlight, QColor(0x2e, 0x9e, 0x3e));
  if (colour == bcRed) bar.palette.setColor(QPalette::Highlight, QColor(0xd0, 0x30, 0x30));
  const QWidget* w = option.widget;
  (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ProgressBar, &bar, painter, w);
}
