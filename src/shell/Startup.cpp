#include "shell/Startup.h"

#include "i18n/Lang.h"
#include "i18n/Language.h"
#include "shell/AppPath.h"
#include "shell/FormatSettings.h"
#include "shell/Settings.h"

// Brings the program up in a fixed order: paths, languages and formats, then optional hooks for
// library, application, main window and view selection, then the event loop, whose result
// RunStartup returns (0 without one).
void InitModules(const std::string& programFile, std::string_view locale, const TStartupHooks& hooks) {
  InitAppPaths(programFile);
  InitLanguages(locale);  // also every string, the data-set messages included, to English
  SetFormatSettings(TFormatSettings{});
  if (hooks.CreateLibrary) hooks.CreateLibrary();
}

void LoadSetting(const TStartupHooks& hooks) {
  // The stored language is set before the language file loads and before the caption is asked for.
  LoadLanguageSetting(IniSettingFileName());
  LoadCurrentLanguage(LangFileName());
  if (hooks.SetAppTitle) hooks.SetAppTitle(LangStr("App_MainCaption"));
  InitSystemSetting();
}

int RunStartup(const std::string& programFile, std::string_view locale, const TStartupHooks& hooks) {
  InitModules(programFile, locale, hooks);
  if (hooks.InitApplication) hooks.InitApplication();
  LoadSetting(hooks);
  if (hooks.CreateMainWindow) hooks.CreateMainWindow();
  if (hooks.CreateViewSelection) hooks.CreateViewSelection();
  return hooks.RunEventLoop ? hooks.RunEventLoop() : 0;
}
