/*
 * Passes argv, program name included, and the standard streams to CliMain.
 */
#include <iostream>
#include <string>
#include <vector>

#include "Cli.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return CliMain(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}
