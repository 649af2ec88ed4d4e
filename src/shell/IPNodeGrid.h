#pragma once
// The IP node grid without widgets: its row fields, loading rows from the
// project, the user-post checks in their order, and copying a posted row into
// the project. The Qt frame drives these; the tests call them directly.
#include <string>
#include <utility>
#include <vector>

#include "dataset/DataSet.h"
#include "model/Project.h"

// Grid states of a row: the device states plus the running update.
enum TIPNodeRowState : int { irsUnchecked = 0, irsOnline = 1, irsOffline = 2, irsUpdate = 3 };

// The 17 fields of a row, in their order (Selected is the grid's own).
void DeclareIPNodeFields(TMyADODataSet& ds);
// The same fields without Uni_Name: the batch IP window's rows.
void DeclareBatchIPFields(TMyADODataSet& ds);

// The project's IP node grid, or a building's (only its IP nodes; checks in
// another order; mask, gateway and serial number are not its to change).
struct TIPNodeGridMode {
  bool Building = false;
  std::string BuildingID;
};

// Rebuilds the rows from the project's IP node list (in its order), none
// selected, and goes to the first row. The caller keeps this out of its
// checks and commits (a frame-internal write).
void LoadIPNodeRows(TMyADODataSet& ds, const TProject& project, const TIPNodeGridMode& mode = {});
// Writes one node's cells into the row being edited or inserted.
void FillIPNodeRow(TMyADODataSet& ds, const TIPNode& node);

// The checks before a user post, in order: the message of the first that
// fails, or "" when the row may be posted. `ds` is on the row being posted.
// `field`, when given, gets the name of the field the failed check concerns.
std::string CheckIPNodeRow(const TMyADODataSet& ds, const TProject& project, const TIPNodeGridMode& mode = {},
                           std::string* field = nullptr);
// The refusal as the user reads it, naming the row and the field:
// "Node 4, IP '127.0.1.x': Invalid IP".
std::string IPNodeRowRefusal(const TMyADODataSet& ds, const std::string& field, const std::string& message);

// Copies a posted row into the project: a new IP node (inserted in node-ID
// order) or the node with the row's ID (re-sorted when its node ID changed).
// Every cell but MFGSN is taken. Returns the node, or none when an edited
// row's node no longer exists.
TIPNode* CommitIPNodeRow(const TMyADODataSet& ds, TProject& project, bool inserting,
                         const TIPNodeGridMode& mode = {});

// Value/text pairs of the choice lists (value as text for text fields).
std::vector<std::pair<std::string, std::string>> BuildingChoices(const TProject& project);
// An empty item, then every view of class "IPG", then every view of class "GL".
std::vector<std::pair<std::string, std::string>> IPNodeViewChoices();
