// kvdazoviz: the desktop program.
//   kvdazoviz [--bind ADDR] [--discovery-target ADDR] [PROJECT.pf]
// --bind makes every socket of the program bind ADDR; --discovery-target sends
// discovery by unicast to a simulator instead of the multicast group.
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "i18n/Language.h"
#include "i18n/Messages.h"
#include "net/NetRuntime.h"
#include "shell/AppPath.h"
#include "shell/Runtime.h"
#include "shell/Startup.h"
#include "ui/shell/MainWindow.h"
#include "ui/widgets/GuardedApplication.h"
#include "ui/widgets/QtMessageBoxes.h"

namespace {

struct TArgs {
  TNetOptions Net;
  std::string ProjectFile;
};

void Usage(FILE* to) {
  std::fprintf(to, "usage: kvdazoviz [--bind ADDR] [--discovery-target ADDR] [PROJECT.pf]\n");
}

// Qt's own options (-style, -platform …) are gone from argv by now.
std::optional<TArgs> ParseArgs(const QStringList& args) {
  TArgs a;
  for (int i = 1; i < args.size(); ++i) {
    const QString& s = args[i];
    if (s == "--bind" || s == "--discovery-target") {
      if (i + 1 >= args.size()) return std::nullopt;
      (s == "--bind" ? a.Net.BindAddress : a.Net.DiscoveryTarget) = args[++i].toStdString();
    } else if (s == "-h" || s == "--help") {
      Usage(stdout);
      std::exit(0);
    } else if (s.startsWith("-") || !a.ProjectFile.empty()) {
      return std::nullopt;
    } else {
      a.ProjectFile = s.toStdString();
    }
  }
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  Q_INIT_RESOURCE(kvdazoviz);
  std::unique_ptr<QApplication> app;
  std::unique_ptr<TRuntime> runtime;
  std::unique_ptr<TDM_MainForm> window;
  TQtMessageBoxes boxes;
  std::optional<TArgs> args;

  TStartupHooks hooks;
  hooks.CreateLibrary = [] {};  // the runtime below holds the empty library
  hooks.InitApplication = [&] {
    // Its last guard keeps the program and the open project alive when an error escapes an event.
    app = std::make_unique<TGuardedApplication>(argc, argv);
    QApplication::setWindowIcon(QIcon(":/kvdazoviz.png"));
    args = ParseArgs(QApplication::arguments());
    if (!args) {
      Usage(stderr);
      std::exit(2);
    }
    try {
      runtime = std::make_unique<TRuntime>(TRuntimeOptions{args->Net});
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kvdazoviz: %s\n", e.what());
      std::exit(2);
    }
    SetMessageBoxes(&boxes);
  };
  hooks.SetAppTitle = [](const std::string& title) { QApplication::setApplicationName(QString::fromStdString(title)); };
  hooks.CreateMainWindow = [&] {
    TMainWindowHooks wh;
    wh.LoadLib = [&](const std::string& libPath) { runtime->Lib.LoadLibrary(libPath, AppPaths().UserLibPath); };
    wh.StartLog = [](const std::string& file) {
      // The user's log folder (~/.local/state/kvdazoviz) may not exist yet.
      std::error_code ec;
      std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
      if (!StartLog(file)) MessageBoxes().ShowError("Cannot create the log file " + file);
    };
    wh.StopLog = [] { StopLog(); };
    window = std::make_unique<TDM_MainForm>(AppPaths(), wh);
    boxes.SetMainWindow(window.get());
    window->Create();
    window->show();
    if (!args->ProjectFile.empty()) window->OpenProjectFile(args->ProjectFile);
  };
  hooks.RunEventLoop = [&] { return app->exec(); };

  int rc = 0;
  try {
    rc = RunStartup(CurrentProgramFile(), UserLocaleName(), hooks);
  } catch (const std::exception& e) {
    // A missing or broken catalog ends the program with the reader's error.
    std::fprintf(stderr, "kvdazoviz: %s\n", e.what());
    if (app) QMessageBox::critical(nullptr, "KV-Dazoviz", QString::fromStdString(e.what()));
    rc = 1;
  }
  window.reset();
  SetMessageBoxes(nullptr);
  runtime.reset();
  return rc;
}
