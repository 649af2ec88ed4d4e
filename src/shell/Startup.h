#pragma once
// The program's start-up order. Each step other layers provide (toolkit,
// device library, windows, event loop) comes in as a hook, so the order
// itself is plain code that runs without a screen.
#include <functional>
#include <string>
#include <string_view>

struct TStartupHooks {
  std::function<void()> CreateLibrary;                        // empty library and catalogs
  std::function<void()> InitApplication;                      // the toolkit's application
  std::function<void(const std::string&)> SetAppTitle;
  std::function<void()> CreateMainWindow;                     // calls TMainWindowLogic::Create
  std::function<void()> CreateViewSelection;                  // the hidden selection window
  std::function<int()> RunEventLoop;                          // until the main window closes
};

// Step 1: folders and file names, language list and initial language (from
// the locale), data-set messages, the empty library.
void InitModules(const std::string& programFile, std::string_view locale, const TStartupHooks& hooks);
// Step 3: the stored language, its language file, the application title and
// the formats.
void LoadSetting(const TStartupHooks& hooks);
// The whole sequence; the event loop's result.
int RunStartup(const std::string& programFile, std::string_view locale, const TStartupHooks& hooks);
