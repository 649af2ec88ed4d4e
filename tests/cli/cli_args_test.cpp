/*
 * Drives the command-line front end through CliMain, with string streams as the console. Bad usage
 * must exit with kExitUsage and write only to the error stream. TCliArgs must split positionals,
 * value options and flags, and range-check integers. --version must print its header line and the
 * library notices.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "Cli.h"

TEST(CliFrontEnd, UsageErrorsExitTwo) {
  struct Case { std::vector<std::string> argv; };
  const Case cases[] = {
      {{"kvdazoviz-cli"}},
      {{"kvdazoviz-cli", "no-such-command"}},
      {{"kvdazoviz-cli", "--bind"}},
      {{"kvdazoviz-cli", "info"}},
      {{"kvdazoviz-cli", "resave", "a.pf"}},
      {{"kvdazoviz-cli", "import-names", "a.pf"}},
      {{"kvdazoviz-cli", "new"}},
      {{"kvdazoviz-cli", "new", "a.pf", "--gu", "-1"}},
      {{"kvdazoviz-cli", "new", "a.pf", "--bogus"}},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(CliMain(c.argv, out, err), kExitUsage) << c.argv.back();
    EXPECT_TRUE(out.str().empty());
    EXPECT_FALSE(err.str().empty());
  }
}

TEST(CliFrontEnd, ArgsParsing) {
  // The second list names value options and the third names flags, so --gu takes "3" and only
  // "x.pf" and "y" stay positional, at 0 and 1.
  TCliArgs a({"x.pf", "--gu", "3", "--unicode", "y"}, {"--gu", "--cs"}, {"--unicode"});
  EXPECT_EQ(a.PosCount(), 2u);
  EXPECT_EQ(a.Pos(1), "y");
  EXPECT_EQ(a.IntOpt("--gu", 0, 0, 32), 3);
  EXPECT_EQ(a.IntOpt("--cs", 7, 0, 32), 7);
  EXPECT_TRUE(a.Flag("--unicode"));
  TCliArgs bad({"--gu", "3x"}, {"--gu"});
  EXPECT_THROW(bad.IntOpt("--gu", 0, 0, 32), TCliUsageError);
  // 33 is outside the bounds 0..32 passed to IntOpt; like "3x", it must throw a usage error.
  TCliArgs big({"--gu", "33"}, {"--gu"});
  EXPECT_THROW(big.IntOpt("--gu", 0, 0, 32), TCliUsageError);
}

TEST(CliFrontEnd, VersionPrintsVersionBuildDateAndLicences) {
  std::ostringstream out, err;
  EXPECT_EQ(CliMain({"kvdazoviz-cli", "--version"}, out, err), 0);
  const std::string text = out.str();
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(^kvdazoviz-cli \d+\.\d+\S* \(built \d{4}-\d{2}-\d{2}\)\n)")))
      << text;
  for (const char* lib : {"Qt", "Lesser General Public License", "pugixml", "libzip", "OpenSSL"})
    EXPECT_NE(text.find(lib), std::string::npos) << lib;
  EXPECT_TRUE(err.str().empty());
}
