// The program's last guard: an error that escapes a timer or a slot reaches
// the event loop, is logged and shown in the standard error box, and the
// program, its windows and the open project go on. Runs under the program's
// own application object.
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "i18n/Lang.h"
#include "model/Errors.h"
#include "net/NetRuntime.h"
#include "ui/project/ProjectViewFrame.h"
#include "ui/widgets/GuardedApplication.h"
#include "UiFixture.h"

class EventGuardTest : public QObject {
  Q_OBJECT

private slots:
  void escapingErrorsAreShownLoggedAndTheProgramGoesOn() {
    TUiInstall inst;
    TRuntime runtime;
    TScriptedMessageBoxes boxes;
    TMessageBoxesGuard guard(boxes);
    const std::string log = inst.Root + "bin/translog.txt";
    QVERIFY(StartLog(log));
    TProjectViewFrame frame;
    frame.LoadProject(std::string(KV_SOURCE_DIR) + "/samples/demo.pf");
    frame.ProjectChange();  // unsaved work that must survive
    frame.show();

    struct TCase {
      const char* Where;
      std::function<void()> Throw;
      std::string Box;  // empty: an abort whose box was shown already
    } cases[] = {
        {"timer", [] { throw EConvertError("'x1' is not a valid integer value"); }, "'x1' is not a valid integer value"},
        {"button", [] { throw EFileError("Cannot open Lobby.csv"); }, "Cannot open Lobby.csv"},
        {"abort", [] { throw EAbort("shown already"); }, ""},
        {"other", [] { throw 42; }, LangStr("DM_ERR_Unexpected")},
    };
    QPushButton button;
    for (const auto& c : cases) {
      boxes.Clear();
      if (std::string(c.Where) == "button") {
        // Queued, as a slot that posts its work runs: an error thrown straight out of
        // a mouse event's dispatch leaves Qt's copy of the event behind (Qt itself is
        // not built to unwind), which the leak checker would report.
        auto conn = connect(&button, &QPushButton::clicked, &button, [&c] { c.Throw(); }, Qt::QueuedConnection);
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        disconnect(conn);
      } else {
        QTimer::singleShot(0, &frame, [&c] { c.Throw(); });
      }
      if (c.Box.empty()) {
        QTest::qWait(50);
        QVERIFY(boxes.Texts().empty());
      } else {
        QTRY_COMPARE(boxes.Texts(), std::vector<std::string>{c.Box});
      }
      // The program goes on: the window, the project and its unsaved change are there, timers still run.
      QVERIFY(frame.isVisible() && frame.Project() && frame.GetModifyed());
      bool ticked = false;
      QTimer::singleShot(0, &frame, [&] { ticked = true; });
      QTRY_VERIFY(ticked);
    }
    StopLog();
    const std::string written = ReadAll(log);
    QVERIFY(written.find("'x1' is not a valid integer value") != std::string::npos);
    QVERIFY(written.find("Cannot open Lobby.csv") != std::string::npos);
    QVERIFY(written.find("shown already") == std::string::npos);
  }
};

int main(int argc, char** argv) {
  TGuardedApplication app(argc, argv);
  EventGuardTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "event_guard_test.moc"
