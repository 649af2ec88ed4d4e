#pragma once
// Per-user files for a program installed where its user cannot write (a
// package under /opt run by a normal user): the settings file, the
// communication log and the user's own device views then go to the user's
// folders of the XDG base directory rules; the language files and the shipped
// device library stay where the program is. A writable program folder keeps
// every file beside the program.
#include <functional>
#include <optional>
#include <string>

#include "shell/AppPath.h"

// What the choice depends on, injectable so a test can drive it: the
// environment, and whether a folder can be written.
struct TUserFolderProbe {
  std::function<std::optional<std::string>(const std::string& name)> Env;
  std::function<bool(const std::string& dir)> IsWritable;
};

// The process environment, and access(2): a read-only file system or missing
// permission says no (root passes permission bits, but not a read-only mount).
TUserFolderProbe SystemFolderProbe();

// The folder of an XDG variable when it holds an absolute path, else
// $HOME + fallback ("/.config" …); empty when neither is known.
std::string XdgFolder(const TUserFolderProbe& probe, const std::string& variable, const std::string& homeFallback);

// When the program's folder cannot be written, points the settings file at
// $XDG_CONFIG_HOME/kvdazoviz/, the log folder at $XDG_STATE_HOME/kvdazoviz/ and
// UserLibPath at $XDG_DATA_HOME/kvdazoviz/Lib/ (defaults ~/.config,
// ~/.local/state, ~/.local/share). Nothing changes when the folder is
// writable or no home folder is known. The folders are made when first written.
void UseUserFolders(TAppPaths& paths, const TUserFolderProbe& probe);
