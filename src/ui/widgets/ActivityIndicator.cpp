/*
 * Covers its parent with a translucent layer and a centred, endlessly running bar. Start sizes the
 * cover to the parent and raises it; Stop hides it. An event filter on the parent keeps the cover
 * matched to the parent's size.
 */
#include "ui/widgets/ActivityIndicator.h"

#include <QEvent>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

TActivityIndicator::TActivityIndicator(QWidget* over) : QWidget(over), FBar(new QProgressBar(this)) {
  FBar->setRange(0, 0);  // busy
  FBar->setTextVisible(false);
  FBar->setFixedWidth(220);
  auto* lay = new QVBoxLayout(this);
  lay->addStretch(1);
  lay->addWidget(FBar, 0, Qt::AlignHCenter);
  lay->addStretch(1);
  // Parent resizes reach eventFilter, which resizes the cover to match.
  over->installEventFilter(this);
  hide();
}

void TActivityIndicator::Start() {
  setGeometry(parentWidget()->rect());
  raise();
  show();
}

void TActivityIndicator::Stop() { hide(); }

bool TActivityIndicator::eventFilter(QObject* obj, QEvent* ev) {
  if (obj == parentWidget() && ev->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(obj, ev);
}

void TActivityIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QColor c = palette().window().color();
  // An alpha of 170 out of 255 leaves the content below faintly visible.
  c.setAlpha(170);
  p.fillRect(rect(), c);
}
