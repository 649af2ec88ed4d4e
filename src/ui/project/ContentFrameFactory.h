#pragma once
// The content frame for a kind of tree node, set up with its object and, for
// groups and stations, the owning IP node; none for the Unassigned building
// and for IP nodes without a type.
#include "shell/ProjectTree.h"

class TBaseContentFrame;

TBaseContentFrame* CreateContentFrame(const TTreeNode& node);
