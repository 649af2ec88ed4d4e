#pragma once
// Where the project file dialogs start. An installed program's own Project
// folder may not be writable by its user (a package under /opt): a dialog
// that saves must not start there, or the user's first Save fails.
#include <string>

#include "shell/UserFolders.h"

enum class TDialogPurpose { Open, Save };

// The last folder used (for saving only while it can be written), else the
// program's project folder (for saving only while it, or the folder it would
// be made in, can be written), else the user's documents folder.
std::string DialogStartFolder(const std::string& iniFileName, const std::string& projectDir, TDialogPurpose purpose,
                              const TUserFolderProbe& probe);

// $XDG_DOCUMENTS_DIR (environment, then the user's "user-dirs.dirs") when it
// is a folder, else ~/Documents when it is one, else the home folder; empty
// when no home folder is known.
std::string UserDocumentsFolder(const TUserFolderProbe& probe);
