// Every installed program answers --help with its usage on standard output and --version
// with its name and the suite's version, both with exit status 0 (the manual pages are
// made from these answers).
#include <gtest/gtest.h>

#include "suite_version.h"
#include "testing/child_process.h"

namespace {

struct Program {
    const char* name;
    const char* path;
    const char* usage; // what the --help text holds
};

class CommandLine : public testing::TestWithParam<Program> {};

TEST_P(CommandLine, HelpAndVersionEndWithStatusZero) {
    const Program& p = GetParam();
    ChildResult help = RunChild({p.path, "--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find(p.usage), std::string::npos) << help.out;
    ChildResult version = RunChild({p.path, "--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out.substr(0, version.out.find('\n')),
              std::string(p.name) + " " + SUITE_VERSION);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, CommandLine,
    testing::Values(Program{"kestra", KESTRA_BIN, "Usage: kestra [HOST OPTIONS]"},
                    Program{"balex", BALEX_BIN, "How to use BALEX"},
                    Program{"verto", VERTO_BIN, "Usage: "},
                    Program{"make_kfn", MAKE_KFN_BIN, "Usage: make_kfn"},
                    Program{"scramble", SCRAMBLE_BIN, "Usage: scramble screen IN OUT"},
                    Program{"codec", CODEC_BIN, "Usage: codec encode IN OUT"},
                    Program{"command.com (kestra)", COMMAND_COM_WRAPPER,
                            "Usage: command.com [/c] NAME"}),
    [](const auto& info) {
        std::string name = info.param.name;
        return name.substr(0, name.find_first_of(" ."));
    });

} // namespace
