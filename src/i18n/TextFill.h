#pragma once
// Filling the placeholders of a language string: each "%s" or "%d" in turn
// takes the next argument as it stands ("%%" stays a percent sign). Missing
// arguments leave their placeholder; surplus ones are ignored. A translation
// never reaches printf, so a wrong one cannot crash the program.
#include <initializer_list>
#include <string>

std::string FillText(const std::string& format, std::initializer_list<std::string> args);
