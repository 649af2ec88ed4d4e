#pragma once
// The status bar line of the selected tree node: what it is, its unit's IP
// and the last known online state, so the installer always knows where he is.
#include <string>

class TTreeNode;

// "Door Station 3(127.0.1.3) North Stair A | IP: 127.0.1.3 | Online"; empty
// for no node.
std::string TreeNodeStatus(const TTreeNode* node);
