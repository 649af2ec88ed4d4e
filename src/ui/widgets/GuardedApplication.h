#pragma once
// The desktop program's application object with the last guard of the event
// loop: an error that escapes a slot, timer or event handler is logged and
// shown in the standard error box (after the event, from the event loop), and
// the program and the open project go on. EAbort means its box was shown
// already and ends the event silently.
#include <QApplication>
#include <string>

class TGuardedApplication : public QApplication {
  Q_OBJECT
public:
  TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;

private:
  void Report(const std::string& text);
  bool FBoxQueued = false;  // one box at a time: a repeating error does not pile them up
};
