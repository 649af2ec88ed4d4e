// kvdazoviz-cli lib list | lib import FILE.dvf | lib remove VIEWID [--lib DIR]:
// the device library window's list, Import and Remove, without the window.
#include <iomanip>
#include <ostream>

#include "Commands.h"
#include "LibCommon.h"
#include "i18n/Messages.h"
#include "library/LibRuntime.h"
#include "library/LibraryOps.h"
#include "library/ViewManager.h"
#include "shell/AppPath.h"

// Without --lib the directory comes from the program's own paths; a given directory gets a
// trailing slash, e.g. "mylib" becomes "mylib/", so file names can be appended to it.
std::string CliLibPath(const TCliArgs& args) {
  std::string dir = args.Opt("--lib", "");
  if (dir.empty()) return ComputeAppPaths(CurrentProgramFile()).LibPath;
  if (dir.back() != '/') dir += '/';
  return dir;
}

// Yields an empty path whenever --lib is given, and the program's user library path otherwise.
std::string CliUserLibPath(const TCliArgs& args) {
  return args.Opt("--lib", "").empty() ? ProgramAppPaths(CurrentProgramFile()).UserLibPath : std::string();
}

// The column widths 6, 16, 10 and 28 match the header printed by "list"; the ID comes last and
// unpadded, and std::left stays set on the stream.
static void PrintEntry(std::ostream& out, const TViewFile& e) {
  out << std::left << std::setw(6) << e.DeviceClass() << std::setw(16) << e.DeviceType() << std::setw(10)
      << e.Version() << std::setw(28) << e.ViewName() << e.ViewID() << "\n";
}

int CmdLib(TCliContext& c) {
  TCliArgs args(c.Args, {"--lib"});
  // One or two positionals are accepted here; each verb then narrows this to its exact count.
  args.RequirePos(1, 2);
  const std::string& verb = args.Pos(0);
  // Library messages go to stderr through this object for the whole command, which is why an
  // EAbort below needs no further text.
  TCliMessageBoxes boxes(c.Err);
  TLibRuntime rt;
  rt.LoadLibrary(CliLibPath(args), CliUserLibPath(args));
  try {
    if (verb == "list") {
      args.RequirePos(1, 1);
      c.Out << std::left << std::setw(6) << "Class" << std::setw(16) << "Device Type" << std::setw(10) << "Version"
            << std::setw(28) << "View Name" << "ID\n";
      for (int i = 0; i < ViewLib().Count(); ++i) PrintEntry(c.Out, *ViewLib().Items(i));
      return kExitOk;
    }
    if (verb == "import") {
      args.RequirePos(2, 2);
      TViewFile* e = ImportOneView(args.Pos(1));
      c.Out << "Imported ";
      PrintEntry(c.Out, *e);
      return kExitOk;
    }
    if (verb == "remove") {
      args.RequirePos(2, 2);
      // RemoveView failing while the ID still resolves means the view exists but was not removed;
      // an ID that does not resolve is unknown.
      if (!RemoveView(args.Pos(1))) {
        if (ViewLib().GetViewByID(args.Pos(1)))
          c.Err << "the view " << args.Pos(1) << " is shipped with the program; only your own views can be removed\n";
        else
          c.Err << "the library has no view with the ID " << args.Pos(1) << "\n";
        return kExitFailed;
      }
      c.Out << "Removed " << args.Pos(1) << "\n";
      return kExitOk;
    }
  } catch (const EAbort&) {
    return kExitFailed;  // the box has told why
  }
  // Only reached when the verb matches none of the three; it is thrown outside the try, so the
  // EAbort handler does not touch it.
  throw TCliUsageError("unknown lib command '" + verb + "'");
}
