#pragma once
// A translucent cover with a running busy bar, laid over a widget while it
// waits for a device.
#include <QWidget>

class QProgressBar;

class TActivityIndicator : public QWidget {
  Q_OBJECT
public:
  explicit TActivityIndicator(QWidget* over);
  void Start();
  void Stop();
  bool Running() const { return isVisible(); }

protected:
  bool eventFilter(QObject* obj, QEvent* ev) override;
  void paintEvent(QPaintEvent*) override;

private:
  QProgressBar* FBar;
};
