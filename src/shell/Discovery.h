#pragma once
// The discovery window without widgets: its row fields, a found device as a
// row, and what "Add to configuration" and "Update Node" do to the project.
// Devices are matched to the project by node ID only.
#include <string>

#include "dataset/DataSet.h"
#include "model/Project.h"
#include "net/DiscoveryPacket.h"

void DeclareDiscoveryFields(TMyADODataSet& ds);
// Appends and posts a row for a found device (not selected; added and online
// when the project has its node ID).
void AddDiscoveryRow(TMyADODataSet& ds, const TNetIPNode& found, const TProject& project);
// The device record of the current row (previous IP = the IP it was found with).
TNetIPNode DiscoveryRowDevice(const TMyADODataSet& ds);
// A new IP node from the current row (type none, input = node ID in 3 digits),
// inserted in node-ID order. Nothing checks its IP against the others.
TIPNode& AddDiscoveredNode(const TMyADODataSet& ds, TProject& project);
// The project's IP node with the current row's node ID takes the row's live
// settings; false when the project has none.
bool UpdateNodeFromDiscovery(const TMyADODataSet& ds, TProject& project);
