/*
 * Fills the Sychronize cells and the check-verdict cells and writes the four unit cells of a row.
 * Both display functions keep the value they showed under Qt::UserRole. They return early when the
 * value and the translated text are unchanged, so a 100-ms timer repaints only the cells that
 * changed.
 */
#include "ui/download/SyncDisplay.h"

#include <QStyle>
#include <QTableWidget>
#include <QTableWidgetItem>

#include "engines/ResRun.h"
#include "ui/widgets/QtText.h"
#include "ui/widgets/StandardIcons.h"

void ShowSync(QTableWidgetItem* item, int value) {
  if (!item) return;
  struct TShown {
    int Value;
    QStyle::StandardPixmap Icon;
    const char* Key;
  };
  // Any value not listed here, 0 included, shows the question icon with "DM_LABEL_Unchecked".
  static const TShown kShown[] = {
      {svSynchronized, QStyle::SP_DialogApplyButton, "DM_LABEL_Synchronized"},
      {svUnsynchronized, QStyle::SP_MessageBoxCritical, "DM_LABEL_Unsynchronized"},
      {svDownloading, QStyle::SP_ArrowDown, "DM_LABEL_Downloading"},
      {svInstalling, QStyle::SP_BrowserReload, "DM_LABEL_Installing"},
      {svStopping, QStyle::SP_BrowserStop, "DM_LABEL_Stopping"},
  };
  QStyle::StandardPixmap icon = QStyle::SP_MessageBoxQuestion;
  const char* key = "DM_LABEL_Unchecked";
  for (const TShown& s : kShown)
    if (s.Value == value) icon = s.Icon, key = s.Key;
  // A window's timer shows every row ten times a second: an unchanged row is
  // left alone (a new icon each time decoded its image and repainted the row).
  const QString text = L(key);
  const QVariant shown = item->data(Qt::UserRole);
  // The text is compared as well, so a change of language redraws a cell whose value stayed the
  // same.
  if (shown.isValid() && shown.toInt() == value && item->text() == text) return;
  item->setIcon(StandardIcon(icon));
  item->setText(text);
  item->setData(Qt::UserRole, value);
}

void ShowVerdict(QTableWidgetItem* item, const TTableCheck& check) {
  if (!item) return;
  const QString text = Q(VerdictText(check));
  // Shown every tick: only a change costs an icon and a repaint.
  const QVariant shown = item->data(Qt::UserRole);
  if (shown.isValid() && shown.toInt() == static_cast<int>(check.Verdict) && item->text() == text) return;
  QColor colour;
  QIcon icon;
  // tvDiffers and tvError share the red cross. Any other verdict gets an empty icon and the
  // default text colour.
  switch (check.Verdict) {
    case tvSynchronized:
      icon = StandardIcon(QStyle::SP_DialogApplyButton);
      colour = QColor(0x1e, 0x7e, 0x2e);
      break;
    case tvDiffers:
    case tvError:
      icon = StandardIcon(QStyle::SP_MessageBoxCritical);
      colour = QColor(0xc0, 0x20, 0x20);
      break;
    case tvNotHeld:
      icon = StandardIcon(QStyle::SP_MessageBoxWarning);
      colour = QColor(0xb0, 0x60, 0x00);
      break;
    default: break;
  }
  item->setIcon(icon);
  item->setText(text);
  item->setToolTip(text);
  // An invalid colour gives the default brush, so a cell that moves from red to such a verdict
  // loses its red.
  item->setForeground(colour.isValid() ? QBrush(colour) : QBrush());
  item->setData(Qt::UserRole, static_cast<int>(check.Verdict));
}

void SetUnitCells(QTableWidget* grid, int row, int32_t nodeID, const std::string& ip, const std::string& name) {
  // The Select box can be ticked and selected but not edited as text, and it always starts
  // unticked. Each call replaces the items already in columns 0 to 3.
  auto* sel = new QTableWidgetItem;
  sel->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
  sel->setCheckState(Qt::Unchecked);
  grid->setItem(row, 0, sel);
  grid->setItem(row, 1, new QTableWidgetItem(QString::number(nodeID)));
  grid->setItem(row, 2, new QTableWidgetItem(Q(ip)));
  grid->setItem(row, 3, new QTableWidgetItem(Q(name)));
}
