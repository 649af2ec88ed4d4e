#pragma once
// Property values written to a simulated unit and its stations, kept in the
// unit's store folder ("values.txt", one "ADDRESS PROPERTY HEXBYTES" line per
// value) so a restarted simulator answers them again, as a device's flash
// would. A damaged line is skipped; a file that cannot be written costs only
// the persistence, never the run.
#include <cstdint>
#include <map>
#include <string>

// Device address -> property ID -> value bytes.
using TWrittenValues = std::map<uint16_t, std::map<uint16_t, std::string>>;

// Empty when the folder is empty or holds no values file.
TWrittenValues LoadWrittenValues(const std::string& folder);
// False when the file could not be written (nothing is written without a folder).
bool SaveWrittenValues(const std::string& folder, const TWrittenValues& values);
