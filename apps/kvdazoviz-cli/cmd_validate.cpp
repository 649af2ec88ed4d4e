// kvdazoviz-cli validate PROJECT.pf [--format text|json]
// What the device tables would make of the project, before anything is sent:
// one finding per line ("SEVERITY CODE NODEID message") or a JSON array.
// Exit 0 without errors or warnings, 3 with any, 1 when the file does not load.
#include <ostream>

#include "Commands.h"
#include "ProjectFile.h"
#include "shell/ProjectValidation.h"

int CmdValidate(TCliContext& c) {
  TCliArgs args(c.Args, {"--format"});
  args.RequirePos(1, 1);
  const std::string format = args.Opt("--format", "text");
  if (format != "text" && format != "json") throw TCliUsageError("unknown format '" + format + "'; formats: text, json");
  auto project = LoadProjectOrFail(args.Pos(0));
  const std::vector<TFinding> findings = ValidateProject(*project);
  c.Out << (format == "json" ? FindingsToJson(findings) : FindingsToText(findings));
  c.Out.flush();
  return HasErrorsOrWarnings(findings) ? kExitSomeNodesFailed : kExitOk;
}
