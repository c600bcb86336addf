// kestra --publish as a user runs it, from an installation of its own (kestra and verto in
// bin/, a stand-in web player in share/kestra/web): what the site holds and what it never
// takes, an archive unpacked with its check values, a folder of the user's own left alone.
#include "testing/child_process.h"
#include "testing/headless_kestra.h"
#include "testing/temp_folder.h"

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

// Gives each test two temporary folders besides the inherited one with the presentation: an
// installation to run from and a place for the site. Publish reads the current value of site on
// every run, so a test sends the next run elsewhere by assigning to it, and SiteFiles then lists
// that new site too.
class PublishTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        fs::create_directories(prefix.Path("bin"));
        fs::copy_file(KESTRA_BIN, prefix.Path("bin/kestra"));
        fs::copy_file(VERTO_BIN, prefix.Path("bin/verto"));
        // The demo folder is there so that a test can see it is not carried over into a site.
        fs::create_directories(prefix.Path("share/kestra/web/demo"));
        for (const char* name : {"player.js", "kestra.js", "kestra.wasm", "gifuct.js"})
            WriteFile(prefix.Path(std::string("share/kestra/web/") + name), name);
        // The index test looks for attributes added to this body tag and for a noscript link, so
        // the page needs a real body element.
        WriteFile(prefix.Path("share/kestra/web/player.html"),
                  "<html><head><title>kestra</title></head><body>\n<canvas></canvas></body>\n");
    }
    // kestra --publish SITE ARGS, run in the presentation's folder unless told otherwise.
    ChildResult Publish(const std::vector<std::string>& args, const std::string& in = "") {
        std::vector<std::string> argv = {prefix.Path("bin/kestra"), "--publish", site};
        argv.insert(argv.end(), args.begin(), args.end());
        ChildOptions options;
        // An empty folder name stands for the presentation's folder, which lets tests name their
        // list without a path.
        options.folder = in.empty() ? dir : in;
        return RunChild(argv, options);
    }
    // Looks at one level only and gives names without their folder; the set makes comparisons
    // independent of directory order. The iterator throws when the folder does not exist, so call
    // it after a run that succeeded.
    std::set<std::string> SiteFiles(const std::string& folder) const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(site + "/" + folder))
            names.insert(e.path().filename().string());
        return names;
    }
    // Must stay declared before site, whose initializer calls output.Path. Only the path is formed
    // there and the folder is not created, so a test can tell whether a run made it.
    TempFolder prefix, output;
    std::string site = output.Path("site");
};

TEST_F(PublishTest, TheSiteHoldsThePlayerThePagesAndOnlyTheFilesThePresentationReads) {
    TempFolder other;
    WriteFile(other.Path("SECRET.TXT"), "not to be published");
    // Leads from the presentation's folder to its sibling, which holds only while both temporary
    // folders share a parent.
    const std::string outside = "../" + fs::path(other.Path()).filename().string() + "/SECRET.TXT";
    Write("SHOW.CFG", "A\r\nB\r\nRUNME.EXE\r\n");
    Write("A", "tl10 10 TITLE\r\nscreen A\r\ntv0 100 600 300 DEFAULT\r\n0 NOTES.TXT\r\n"
               "tv0 100 600 300 DEFAULT\r\n0 " +
                   outside + "\r\nj0 0 99 99 B\r\n");
    // The picture's name starts at the third character, so this line asks for RINGS.PCX.
    Write("B", Script({"HYRINGS.PCX", "tl10 10 DEFAULT", "screen B"}));
    // Each file holds its own name, which makes its base64 form predictable. PRIVATE.TXT is named
    // by no script, and RUNME.EXE only by the list; neither may be published.
    for (const char* name : {"TITLE.KFN", "NOTES.TXT", "RINGS.PCX", "PRIVATE.TXT", "RUNME.EXE"})
        Write(name, name);
    // Named with its folder, from elsewhere: the walk runs in the list's folder.
    ChildResult run = Publish({dir + "/SHOW.CFG"}, output.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::set<std::string> published = {"SHOW.CFG",  "A",         "B",
                                             "TITLE.KFN", "NOTES.TXT", "RINGS.PCX"};
    std::set<std::string> withList = published;
    withList.insert("kestra.files");
    withList.insert("kestra-files.js");
    EXPECT_EQ(SiteFiles("show"), withList);
    std::string list;
    // The set iterates in byte order, so the expected list begins with A, B, NOTES.TXT whatever
    // order the walk met them in. The two generated files are not listed.
    for (const std::string& name : published)
        list += name + "\n";
    EXPECT_EQ(ReadFile(site + "/show/kestra.files"), list);
    for (const char* name : {"player.html", "player.js", "kestra.js", "kestra.wasm", "gifuct.js"})
        EXPECT_TRUE(fs::is_regular_file(site + "/" + name)) << name;
    EXPECT_FALSE(fs::exists(site + "/demo"));
    const std::string index = ReadFile(site + "/index.html");
    EXPECT_NE(index.find("<body data-show=\"show/SHOW.CFG\" data-pages=\"pages/index.html\">"),
              std::string::npos)
        << index;
    EXPECT_NE(index.find("<noscript><p><a href=\"pages/index.html\">"), std::string::npos);
    EXPECT_NE(ReadFile(site + "/pages/index.html").find("<a href=\"../index.html\">"),
              std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(site + "/pages/a.html"));
    // For file://, the same files and the program as scripts, in base64 ("kestra.wasm"
    // and "TITLE.KFN" here).
    EXPECT_EQ(ReadFile(site + "/kestra-wasm.js"), "window.kestraWasm = \"a2VzdHJhLndhc20=\";\n");
    // Nine bytes make twelve base64 characters without padding. The comma is expected even though
    // this name sorts last.
    EXPECT_NE(ReadFile(site + "/show/kestra-files.js").find("\"TITLE.KFN\": \"VElUTEUuS0ZO\",\n"),
              std::string::npos);
}

TEST_F(PublishTest, AnArchiveIsUnpackedWithItsCheckValuesOrNothingIsPublished) {
    Write("SHOW.CFG", "A\r\n");
    Write("A", Script({"tl10 10 DEFAULT", "screen A", "tv0 100 600 300 DEFAULT", "0 NOTES.TXT"}));
    std::string notes;
    // The numbers jump about (0, 919, 838, ...) and repeat only after 1000 lines. The packed notes
    // must stay longer than 100 bytes, because the damage below is done 100 bytes before the
    // archive's end.
    for (int i = 0; i < 2000; i++)
        notes += "line " + std::to_string(i * 7919 % 1000) + " of the notes\r\n";
    Write("NOTES.TXT", notes);
    ChildOptions here;
    here.folder = dir;
    // The notes are packed last: the end of the archive is their data.
    ASSERT_EQ(RunChild({BALEX_BIN, "SHOW.CFG", "A", "NOTES.TXT", output.Path("SHOW")}, here).status,
              0);
    const std::string archive = output.Path("SHOW.EXE");
    ChildResult run = Publish({archive});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(SiteFiles("show"), (std::set<std::string>{"SHOW.CFG", "A", "NOTES.TXT",
                                                        "kestra.files", "kestra-files.js"}));
    EXPECT_EQ(ReadFile(site + "/show/NOTES.TXT"), notes);
    EXPECT_NE(ReadFile(site + "/index.html").find("data-show=\"show/SHOW.CFG\""),
              std::string::npos);

    // A byte changed in the packed notes: verto's check fails and no site is made.
    std::string bytes = ReadFile(archive);
    // XOR with a nonzero value is certain to change the byte, and the archive keeps its length.
    bytes[bytes.size() - 100] ^= 0x55;
    WriteFile(output.Path("BAD.EXE"), bytes);
    // The first site already has an index.html, so the check for its absence needs a fresh folder.
    site = output.Path("bad-site");
    run = Publish({output.Path("BAD.EXE")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("did not unpack intact"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(site + "/index.html"));
}

TEST_F(PublishTest, AnEarlierSiteIsReplacedAndAFolderOfTheUsersOwnIsLeftAlone) {
    Write("SHOW.CFG", "A\r\nB\r\n");
    Write("A", Script({"screen A"}));
    Write("B", Script({"screen B"}));
    ASSERT_EQ(Publish({"SHOW.CFG"}).status, 0);
    Write("SHOW.CFG", "A\r\n");
    ASSERT_EQ(Publish({"SHOW.CFG"}).status, 0);
    // B was published by the first run and must be gone after the second, although it still lies
    // in the presentation's folder.
    EXPECT_EQ(SiteFiles("show"),
              (std::set<std::string>{"SHOW.CFG", "A", "kestra.files", "kestra-files.js"}));

    // One file that publishing did not put there is enough to refuse the whole run.
    WriteFile(site + "/show/MINE.TXT", "the user's");
    ChildResult run = Publish({"SHOW.CFG"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("holds a file of its own (MINE.TXT)"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(site + "/show/MINE.TXT"), "the user's");

    // Nor is the presentation's own folder made the site.
    Write("index.html", "the presentation's own page");
    site = dir;
    run = Publish({"SHOW.CFG"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot be the presentation's own folder"), std::string::npos)
        << run.err;
    EXPECT_EQ(Read("index.html"), "the presentation's own page");
}

TEST_F(PublishTest, WithoutTheWebPlayerNothingIsPublished) {
    Write("SHOW.CFG", "A\r\n");
    Write("A", Script({"screen A"}));
    // The other player files stay in place: a single absent one must stop the run.
    fs::remove(prefix.Path("share/kestra/web/kestra.wasm"));
    ChildResult run = Publish({"SHOW.CFG"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the web player is not installed"), std::string::npos) << run.err;
    // Stricter than looking for index.html: not even the site's folder may have been created.
    EXPECT_FALSE(fs::exists(site));
}

} // namespace
