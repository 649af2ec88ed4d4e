#pragma once
// The command-line front end: one table of commands, each in a file of its own
// (cmd_*.cpp). Exit codes: 0 success, 1 failed (message on stderr), 2 usage,
// 3 a device command where at least one node did not succeed.
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

enum : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitSomeNodesFailed = 3 };

// Options that stand before the command name.
struct TCliGlobals {
  std::string Bind;             // --bind ADDR: every socket binds this local address
  std::string LogFile;          // --log FILE: communication log
  std::string DiscoveryTarget;  // --discovery-target ADDR: unicast discovery to a simulator
};

class TCliUsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Arguments after the command name: positionals, "--name value" options and flags.
// Unknown options are usage errors so a typo never runs a different operation.
class TCliArgs {
public:
  TCliArgs(std::vector<std::string> args, std::vector<std::string> valueOptions,
           std::vector<std::string> flags = {});
  size_t PosCount() const { return FPos.size(); }
  const std::string& Pos(size_t i) const;           // usage error when missing
  void RequirePos(size_t min, size_t max) const;    // usage error outside the range
  std::optional<std::string> Opt(const std::string& name) const;
  std::string Opt(const std::string& name, const std::string& def) const;
  std::string ReqOpt(const std::string& name) const;
  long long IntOpt(const std::string& name, long long def, long long min, long long max) const;
  bool Flag(const std::string& name) const;

private:
  std::vector<std::string> FPos;
  std::map<std::string, std::string> FOpts;
  std::vector<std::string> FFlags;
};

struct TCliContext {
  TCliGlobals Globals;
  std::vector<std::string> Args;  // after the command name
  std::ostream& Out;
  std::ostream& Err;
};

struct TCliCommand {
  const char* Name;
  const char* Usage;
  std::function<int(TCliContext&)> Run;
};

// The table of commands (Cli.cpp lists every cmd_*.cpp entry point).
const std::vector<TCliCommand>& CliCommands();

// Whole front end, usable in-process by tests.
int CliMain(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
