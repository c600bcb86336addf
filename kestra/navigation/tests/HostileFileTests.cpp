// Files that are not what they seem, in every role a presentation gives a file: a FIFO
// without a writer, a link to an endless device, a folder. The player, the check and the
// export treat each as a missing file and end in bounded time.
#include "Presentation.h"

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct HostileCase {
    const char* name;
    std::vector<std::string> list;    // SHOW.CFG; empty: screens S1 and S2
    std::vector<std::string> s1;      // more lines of screen S1
    std::vector<std::string> fifos;   // names made FIFOs
    std::vector<std::string> zeros;   // names made links to /dev/zero
    std::vector<std::string> folders; // names made folders
    std::string input, options, args; // args empty: SHOW.CFG
    int status;
    std::vector<std::string> outHas; // lines the output must hold
    int resume;                      // the resume number afterwards (-1: none)
};

class HostileFileTest : public PresentationTest,
                        public ::testing::WithParamInterface<HostileCase> {};

const std::vector<std::string> ZeroWindow = {"tv10 20 600 300 DEFAULT", "0 ZERO.TXT"};
const std::string FindNeedle = "key f\ntext needle\nkey Enter\n";

TEST_P(HostileFileTest, EndsAsForAMissingFile) {
    const HostileCase& c = GetParam();
    WriteScreen(1, c.s1);
    WriteScreen(2);
    WriteList(c.list.empty() ? std::vector<std::string>{"S1", "S2"} : c.list);
    for (const std::string& name : c.fifos)
        ASSERT_EQ(mkfifo(Path(name).c_str(), 0600), 0);
    for (const std::string& name : c.zeros)
        fs::create_symlink("/dev/zero", Path(name));
    for (const std::string& name : c.folders)
        fs::create_directory(Path(name));
    seconds = 20;
    RunResult run = Kestra(c.args.empty() ? "SHOW.CFG" : c.args, c.input, c.options);
    EXPECT_EQ(run.status, c.status) << run.err;
    for (const std::string& line : c.outHas)
        EXPECT_NE(run.out.find(line), std::string::npos) << line << " in\n" << run.out;
    // Read only when it became a file: a FIFO left in place would block the reading.
    const bool file = fs::is_regular_file(fs::symlink_status(Path("resume")));
    EXPECT_EQ(file ? ResumeNumber() : -1, c.resume);
}

const std::string Quit = QuitInput;

const HostileCase HostileCases[] = {
    {"a_screen_of_the_list",
     {"S1", "FIFO", "S2"},
     {},
     {"FIFO"},
     {},
     {},
     "key n\nkey n\n" + Quit,
     "",
     "",
     0,
     {},
     3},
    {"a_screen_that_is_a_folder",
     {"S1", "DIR", "S2"},
     {},
     {},
     {},
     {"DIR"},
     "key n\nkey n\n" + Quit,
     "",
     "",
     0,
     {},
     3},
    {"the_resume_file", {}, {}, {"resume"}, {}, {}, "key n\nkey r\n" + Quit, "", "", 0, {}, 2},
    {"the_resume_file_leads_to_dev_zero",
     {},
     {},
     {},
     {"resume"},
     {},
     "key n\nkey r\n" + Quit,
     "",
     "",
     0,
     {},
     2},
    {"the_screen_list", {}, {}, {}, {"ZERO.CFG"}, {}, "", "", "ZERO.CFG", 0, {}, -1},
    {"a_Live_Text_file", {}, ZeroWindow, {}, {"ZERO.TXT"}, {}, Quit, "", "", 0, {}, 1},
    {"a_Live_Text_file_the_index_searches",
     {},
     ZeroWindow,
     {},
     {"ZERO.TXT"},
     {},
     FindNeedle + "key x\n" + Quit,
     "",
     "",
     0,
     {},
     2},
    {"a_picture", {}, {"HYFIFO.PCX"}, {"FIFO.PCX"}, {}, {}, Quit, "", "", 0, {}, 1},
    {"a_font", {}, {"tl10 10 FIFO", "text"}, {"FIFO.KFN"}, {}, {}, Quit, "", "", 0, {}, 1},
    {"the_list_for_the_check",
     {},
     {},
     {},
     {"ZERO.CFG"},
     {},
     "",
     "--check",
     "ZERO.CFG",
     1,
     {"outside the presentation: screen list ZERO.CFG"},
     -1},
    {"files_for_the_check",
     {"S1", "FIFO"},
     ZeroWindow,
     {"FIFO"},
     {"ZERO.TXT"},
     {},
     "",
     "--check",
     "",
     1,
     {"missing screen FIFO", "outside the presentation: Live Text file ZERO.TXT"},
     -1},
    {"files_for_the_export",
     {"S1", "FIFO"},
     ZeroWindow,
     {"FIFO"},
     {"ZERO.TXT"},
     {},
     "",
     "--export out",
     "",
     0,
     {"exported 2 screens"},
     -1},
};
INSTANTIATE_TEST_SUITE_P(Roles, HostileFileTest, ::testing::ValuesIn(HostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
