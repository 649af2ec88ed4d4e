#pragma once
// The project check a table download runs at Start: errors are listed and stop
// it; warnings are listed and the user decides. Through the message-box
// interface, so the windows and the tests share it.
#include <string>
#include <vector>

#include "shell/ProjectValidation.h"

class TProject;

// At most this many findings are listed in one box; the rest are counted.
constexpr size_t kStartCheckListed = 15;

// The findings as lines for a message box, the first kStartCheckListed of them.
std::string FindingsListText(const std::vector<TFinding>& findings);
// The findings that concern a run to the units `unitIDs`: a video resource's
// finding only when the run sends that unit its video table (no other table
// carries it); every other finding, since the gateway table, the room table and
// the name lists carry the whole installation.
std::vector<TFinding> FindingsForRun(const std::vector<TFinding>& findings, const std::vector<std::string>& unitIDs,
                                     bool sendsVideo);
// True when the download may start: no error, and either no warning or the user said Yes.
bool ConfirmDownloadStart(const TProject& project, const std::vector<std::string>& unitIDs, bool sendsVideo);
