// The command line as a table: what each argument list asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

using Action = CommandLine::Action;

struct LineCase {
  std::vector<const char*> words;  // after the program's name
  Action action;
  StartAnswer answer;
  const char* error;  // "" when none
};

const LineCase kCases[] = {
    {{}, Action::Run, StartAnswer::Ask, ""},
    {{"--help"}, Action::Help, StartAnswer::Ask, ""},
    {{"-h"}, Action::Help, StartAnswer::Ask, ""},
    {{"--version"}, Action::Version, StartAnswer::Ask, ""},
    {{"--version", "--help"}, Action::Help, StartAnswer::Ask, ""},
    {{"--windowed"}, Action::Run, StartAnswer::No, ""},
    {{"--fullscreen"}, Action::Run, StartAnswer::Yes, ""},
    {{"--fullscreen", "--windowed"}, Action::Run, StartAnswer::No, ""},
    {{"--bogus"}, Action::Error, StartAnswer::Ask, "unknown option '--bogus'"},
    {{"-help"}, Action::Error, StartAnswer::Ask, "unknown option '-help'"},
    {{"extra"}, Action::Error, StartAnswer::Ask, "unexpected argument 'extra'"},
    {{"--help", "extra"}, Action::Error, StartAnswer::Ask, "unexpected argument 'extra'"},
    {{"--print-flare"}, Action::PrintFlare, StartAnswer::Ask, ""},
    {{"--print-flare", "--version"}, Action::Version, StartAnswer::Ask, ""},
    {{"--flare", "a.toml", "--windowed"}, Action::Run, StartAnswer::No, ""},
    {{"--flare"}, Action::Error, StartAnswer::Ask, "option '--flare' needs FILE"},
    {{"--lens", "l.toml", "--windowed"}, Action::Run, StartAnswer::No, ""},
    {{"--lens", "l.toml", "--print-flare"}, Action::PrintFlare, StartAnswer::Ask, ""},
    {{"--lens"}, Action::Error, StartAnswer::Ask, "option '--lens' needs FILE"},
    {{"--flare", "f.toml", "--lens", "l.toml"}, Action::Error, StartAnswer::Ask,
     "--flare and --lens cannot be used together"},
};

TEST(CommandLine, EachArgumentListAsksForItsAction) {
  for (const LineCase& c : kCases) {
    std::vector<const char*> argv = {"glarescope"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    std::string shown;
    for (const char* word : c.words) {
      shown += std::string(word) + " ";
    }
    SCOPED_TRACE(shown);
    const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(line.action, c.action);
    if (c.action == Action::Run) {
      EXPECT_EQ(line.startAnswer, c.answer);
    }
    EXPECT_EQ(line.error, c.error);
  }
  const char* flare[] = {"glarescope", "--flare", "my flare.toml"};
  EXPECT_EQ(ParseCommandLine(3, flare).flareFile, "my flare.toml");
  const char* lens[] = {"glarescope", "--lens", "my lens.toml"};
  EXPECT_EQ(ParseCommandLine(3, lens).lensFile, "my lens.toml");
}

TEST(CommandLine, UsageNamesEveryOption) {
  const std::string usage = UsageText();
  for (const char* option : {"-h, --help", "--version", "--windowed", "--fullscreen",
                             "--flare FILE", "--lens FILE", "--print-flare"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(usage.back(), '\n');
}

}  // namespace
