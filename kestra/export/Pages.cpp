// Writing the pages' HTML. Everything taken from the presentation's files goes through
// HtmlText; the names of the export's own files are safe by construction.
#include "export/Pages.h"

#include <algorithm>
#include <set>

#include "common/Text.h"
#include "export/Names.h"
#include "livetext/LiveText.h"

// Turns the collected facts about the reached screens into complete HTML strings for the screen
// pages, the index and the Live Text pages; writing them to disk is left to the caller. The
// screens, the list entries and this map are shared state that must be filled first, since links
// are made by looking targets up in them. The map goes from a LiveTextKey to the base name of a
// page, and an empty base name marks a file without a page. ScreenPage and IndexPage each return a
// whole page, while a Live Text page is put together from head, text blocks and tail.
std::map<std::string, std::string> LiveTextPages;

namespace {

const char* const Style =
    R"(body{margin:0;background:#202020;color:#e8e8e8;font:16px/1.4 sans-serif}
a{color:#9cf}header,main,footer{max-width:1040px;margin:0 auto;padding:8px 16px}
header{display:flex;gap:1em;align-items:baseline;flex-wrap:wrap}
h1{font-size:1.3em;margin:.2em 0}h2{font-size:1.05em;margin:1.2em 0 .3em}
.screen{margin:0;line-height:0}.screen img{display:block;max-width:none;background:#000}
.bar{display:flex;flex-wrap:wrap;border:2px solid #fff;background:#000;margin:0;padding:0;width:fit-content}
.bar a,.bar span{display:block;padding:.25em 1.2em;border-right:1px solid #fff;color:#fff;text-decoration:none}
.bar a:hover,.bar a:focus{background:#fff;color:#000}.bar span{color:#999}
kbd{border:1px solid #999;border-radius:3px;padding:0 .3em;background:#333}
.missing{color:#f99}.note{color:#bbb}ul.links{padding-left:1.2em}
ol.screens,ul.screens{list-style:none;padding:0;display:flex;flex-wrap:wrap;gap:12px}
.screens li{width:170px}.screens img{display:block;border:1px solid #555;background:#000}
.screens .name{font-family:monospace}pre{white-space:pre-wrap;background:#000;padding:12px;font:15px/1.3 monospace}
)";

// The title goes in as it stands, so callers pass text that is already escaped.
std::string Head(const std::string& title) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>" +
           title + "</title>\n<style>\n" + Style + "</style>\n</head>\n<body>\n";
}

const char* const Tail = "</body>\n</html>\n";

// The index is not checked here: a caller holding a result of FindReachedScreen must first rule
// out a negative one.
std::string PageOf(int screen) {
    return ReachedScreens[screen].page + ".html";
}

// Where a target leads on the pages, and how it reads.
std::string TargetLink(const std::string& target) {
    // STOP is tested before the lookup because it names no screen: it ends the screens, and on the
    // pages that means going back to the index. Any other target that is not among the reached
    // screens becomes plain marked text, so no link leads to a page that does not exist.
    if (target == "STOP")
        return "<a href=\"index.html\">STOP</a> <span class=\"note\">(ends the screens)</span>";
    int screen = FindReachedScreen(target);
    if (screen < 0) return "<span class=\"missing\">" + HtmlText(target) + "</span>";
    std::string link = "<a href=\"" + PageOf(screen) + "\">" + HtmlText(target) + "</a>";
    if (!ReachedScreens[screen].exists) link += " <span class=\"missing\">(missing)</span>";
    return link;
}

// The named keys are handled first because Backspace, Tab and Enter (8, 9 and 13) also lie in the
// Ctrl range below. There the code counts from A, so 3 gives Ctrl+C. What is left under 32, namely
// 0 and 28 to 31, has no printable form and is shown as a number.
std::string KeyLabel(uint8_t key) {
    switch (key) {
    case 13: return "<kbd>Enter</kbd> (or a click)";
    case 27: return "<kbd>Esc</kbd> (or a right click)";
    case 32: return "<kbd>Space</kbd>";
    case 8: return "<kbd>Backspace</kbd>";
    case 9: return "<kbd>Tab</kbd>";
    default: break;
    }
    if (key >= 1 && key <= 26) return "<kbd>Ctrl+" + std::string(1, char('A' + key - 1)) + "</kbd>";
    if (key < 32) return "key code " + std::to_string(key);
    return "<kbd>" + HtmlText(std::string(1, static_cast<char>(key))) + "</kbd>";
}

// The menu bar: Back and Next step through the screen list from the list entry whose
// chain reached this screen; Goto leads to the list.
std::string MenuBar(int screen) {
    const ReachedScreen& s = ReachedScreens[screen];
    std::string bar = "<nav class=\"bar\" aria-label=\"menu bar\">";
    // Entries count from 1, and an entry of 0 or less means the screen belongs to no list entry:
    // the bar then has just the Goto link.
    int entry = s.homeEntry, count = static_cast<int>(ListScreens.size());
    if (entry > 0) {
        auto entryLink = [&](int k, const char* label, const char* rel) {
            // At the ends of the list the link stays where it is: with 5 entries, Next on entry 5
            // asks for 6 and gets 5, and Back on entry 1 gets 1. The clamp needs count to be at
            // least 1.
            k = std::clamp(k, 1, count);
            // ListScreens counts from 0 and holds a negative number for an entry without a screen.
            // Such an entry has no page, so the link goes to its place in the index, whose id
            // IndexPage writes in the same entry-N form.
            int target = ListScreens[k - 1];
            std::string href =
                target >= 0 ? PageOf(target) : "index.html#entry-" + std::to_string(k);
            return std::string("<a rel=\"") + rel + "\" href=\"" + href + "\">" + label + "</a>";
        };
        bar += entryLink(entry - 1, "Back", "prev");
        bar += entryLink(entry + 1, "Next", "next");
    }
    bar += "<a href=\"index.html\">Goto</a>";
    if (entry > 0)
        bar += "<span>screen " + std::to_string(entry) + " of " + std::to_string(count) + "</span>";
    return bar + "</nav>\n";
}

// The text the screen writes, for the alternative text of its picture.
std::string AltText(const ReachedScreen& s) {
    std::string alt;
    for (const std::string& line : s.facts.texts) {
        std::string text = HtmlText(line);
        // Lines that are blank, or empty once HtmlText has dropped their control characters, are
        // left out so that no separators stand around nothing.
        if (text.find_first_not_of(' ') == std::string::npos) continue;
        if (!alt.empty()) alt += " \xC2\xB7 "; // a middle dot between lines
        alt += text;
    }
    if (alt.empty()) alt = "Screen " + HtmlText(s.name);
    return alt;
}

// Image-map areas of the pointer hot-spots. When several hot-spots cover a point, kestra
// follows the one defined last, and a browser the first area: so they go in reverse. An
// Enter key hot-spot is followed by a click anywhere, so it is an area over the whole
// picture in its place among them.
std::string ImageMap(const ReachedScreen& s, const ScreenPicture& p) {
    std::string areas;
    const std::vector<HotSpotFact>& spots = s.facts.hotSpots;
    // At least 1 each, because both are divisors in the scaling below.
    int cols = std::max(1, p.columns), rows = std::max(1, p.rows);
    for (auto it = spots.rbegin(); it != spots.rend(); ++it) {
        const HotSpotFact& h = *it;
        if (h.target.empty()) continue;
        int x1, y1, x2, y2;
        if (h.key == 13) {
            x1 = y1 = 0;
            x2 = p.width - 1;
            y2 = p.height - 1;
        } else if (h.key == 0) {
            // A rectangle with its corners the wrong way round covers nothing and gets no area.
            if (h.x2 < h.x1 || h.y2 < h.y1) continue;
            // Scales text cells to pixels. With 80 columns on a picture 640 wide, a spot over
            // columns 2 to 5 starts at 2 * 640 / 80 = 16 and ends one pixel before column 6
            // starts, at 47. Multiplying before dividing keeps the precision when the width is no
            // multiple of the columns.
            auto sx = [&](int x) { return std::clamp(x, 0, cols) * p.width / cols; };
            auto sy = [&](int y) { return std::clamp(y, 0, rows) * p.height / rows; };
            x1 = sx(h.x1);
            y1 = sy(h.y1);
            // The end is never left of the start, which would otherwise happen for a spot that
            // begins beyond the last column, where both edges are clamped to the same value.
            x2 = std::max(x1, sx(h.x2 + 1) - 1);
            y2 = std::max(y1, sy(h.y2 + 1) - 1);
        } else {
            // Spots on other keys have no place on the picture; KeyList shows them.
            continue;
        }
        int screen = FindReachedScreen(h.target);
        // A target without a reached screen, STOP among them, leads to the index, so that the area
        // still covers those defined before it.
        std::string href = screen >= 0 ? PageOf(screen) : "index.html";
        std::string label = HtmlText(h.target);
        areas += "<area shape=\"rect\" coords=\"" + std::to_string(x1) + "," + std::to_string(y1) +
                 "," + std::to_string(x2) + "," + std::to_string(y2) + "\" href=\"" + href +
                 "\" alt=\"" + label + "\" title=\"" + label + "\" data-line=\"" +
                 HtmlText(h.at.file) + ":" + std::to_string(h.at.line) + "\">\n";
    }
    return areas.empty() ? std::string() : "<map name=\"hot-spots\">\n" + areas + "</map>\n";
}

// The key hot-spots: for each key the definition that decides (the last).
std::string KeyList(const ReachedScreen& s) {
    std::vector<const HotSpotFact*> keys;
    for (const HotSpotFact& h : s.facts.hotSpots) {
        if (h.key == 0 || h.target.empty()) continue;
        // An earlier definition of the same key is dropped before the new one is added at the end.
        // With A to X, B to Y and then A to Z, the list reads B to Y, A to Z. The pointers stay
        // valid because the hot-spot vector is not changed meanwhile.
        keys.erase(std::remove_if(keys.begin(), keys.end(),
                                  [&](const HotSpotFact* k) { return k->key == h.key; }),
                   keys.end());
        keys.push_back(&h);
    }
    if (keys.empty()) return std::string();
    std::string list = "<h2>Keys</h2>\n<ul class=\"links keys\">\n";
    for (const HotSpotFact* k : keys) {
        list += "<li>press " + KeyLabel(k->key) + ": " + TargetLink(k->target);
        if (k->key >= 'a' && k->key <= 'z')
            list +=
                " <span class=\"note\">(never chosen: kestra upper-cases the key pressed)</span>";
        list += "</li>\n";
    }
    return list + "</ul>\n";
}

const std::string OutsideNote = "outside the presentation: not published";

// Whether a Live Text file (by its key) was found to lie outside the presentation.
bool LiveTextOutside(const std::string& key) {
    // MissingFiles holds names as they were written, so each goes through LiveTextKey before it is
    // compared with the key.
    for (const MissingFile& m : MissingFiles)
        if (m.outside && m.kind == FileKind::LiveText && LiveTextKey(m.name) == key) return true;
    return false;
}

std::string Links(const ReachedScreen& s) {
    std::string out;
    const ScreenFacts& f = s.facts;
    if (!f.answers.empty()) {
        out += "<h2>Answers</h2>\n<ul class=\"links answers\">\n";
        for (const AnswerFact& a : f.answers)
            out += "<li>an answer holding <kbd>" + HtmlText(a.expected) +
                   "</kbd>: " + TargetLink(a.target) + "</li>\n";
        out += "</ul>\n";
    }
    if (!f.jumps.empty()) {
        out += "<h2>Goes on to</h2>\n<ul class=\"links jumps\">\n";
        for (const LinkFact& j : f.jumps) {
            out += "<li>" + TargetLink(j.target);
            if (!f.hotSpots.empty())
                out += " <span class=\"note\">(unless a hot-spot is chosen: the screen waits "
                       "for one)</span>";
            out += "</li>\n";
        }
        out += "</ul>\n";
    }
    if (!f.includes.empty()) {
        out += "<h2>Includes</h2>\n<ul class=\"links includes\">\n";
        for (const LinkFact& i : f.includes)
            out += "<li>" + TargetLink(i.target) + "</li>\n";
        out += "</ul>\n";
    }
    std::string live, programs, missing;
    std::set<std::string> shown;
    for (const NamedFile& file : f.files) {
        // A file named several times is listed once per kind, and the first mention wins: the file
        // and line given for a missing one are those of that mention.
        if (!shown.insert(std::to_string(int(file.kind)) + file.name).second) continue;
        FilePlace place = NamedFilePlace(file.kind, file.name);
        bool exists = place == FilePlace::Inside;
        if (file.kind == FileKind::LiveText) {
            // Looked up with find, so that asking for an unknown name adds no entry to the map,
            // which IndexPage would then list as missing.
            auto page = LiveTextPages.find(LiveTextKey(file.name));
            if (page != LiveTextPages.end() && !page->second.empty())
                live += "<li><a href=\"" + page->second + ".html\">" + HtmlText(file.name) +
                        "</a></li>\n";
        }
        if (file.kind == FileKind::Program && exists)
            programs += "<li>starts " + HtmlText(file.name) +
                        " <span class=\"note\">(not started by the export)</span></li>\n";
        // Programs and Live Text files that cannot be had end up here too, together with the place
        // that names them.
        if (!exists)
            missing += "<li>" + std::string(FileKindName(file.kind)) + " " + HtmlText(file.name) +
                       " <span class=\"note\">(" +
                       (place == FilePlace::Outside ? OutsideNote + ": " : std::string()) +
                       HtmlText(file.at.file) + " line " + std::to_string(file.at.line) +
                       ")</span></li>\n";
    }
    if (!live.empty())
        out += "<h2>Live Text</h2>\n<ul class=\"links livetext\">\n" + live + "</ul>\n";
    if (!programs.empty())
        out += "<h2>Programs</h2>\n<ul class=\"links programs\">\n" + programs + "</ul>\n";
    if (!missing.empty())
        out += "<h2>Missing files</h2>\n<ul class=\"links missing\">\n" + missing + "</ul>\n";
    return out;
}

// The first condition that holds decides the text. The outside case must come before the missing
// one, because such a screen would otherwise be reported as simply missing.
std::string Description(const ReachedScreen& s, const ScreenPicture& picture) {
    if (picture.waitsRanOut)
        return "<p class=\"note\">This screen waits a minute and more before it asks for "
               "input: the picture shows it after that minute.</p>\n";
    if (s.parts.kind == ScreenKind::Program)
        return "<p>This screen starts the program <b>" + HtmlText(s.name) +
               "</b>, which the export does not run.</p>\n";
    if (s.outside)
        return "<p class=\"missing\">The screen file lies outside the presentation: it is not "
               "published.</p>\n";
    if (!s.exists)
        return "<p class=\"missing\">The screen file is missing: kestra shows an erased "
               "screen.</p>\n";
    if (s.facts.endless)
        return "<p class=\"missing\">This screen never ends: its includes go round for ever (" +
               HtmlText(s.facts.endlessAt.file) + " line " +
               std::to_string(s.facts.endlessAt.line) + "). It is not shown.</p>\n";
    return std::string();
}

} // namespace

// Gives different spellings of one name the same key: "notes.txt  " and "NOTES.TXT" both become
// "NOTES.TXT". Only a to z are raised; other characters keep their code. Lookups in LiveTextPages
// must use this key.
std::string LiveTextKey(const std::string& name) {
    std::string key;
    for (char c : TrimTrailingBlanks(name))
        key.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    return key;
}

std::string ScreenPage(int index, const ScreenPicture& picture) {
    const ReachedScreen& s = ReachedScreens[index];
    std::string name = HtmlText(s.name);
    std::string page = Head(name + " \xE2\x80\x93 kestra presentation");
    page += "<header><a href=\"index.html\">Screens</a><h1>" + name + "</h1></header>\n<main>\n";
    page += Description(s, picture);
    // A program screen has no picture, so its page goes straight from the description to the menu
    // bar.
    if (s.parts.kind != ScreenKind::Program) {
        // Built before the figure because the img tag names the map only when there is one; a
        // screen without areas gets neither.
        std::string map = ImageMap(s, picture);
        page += "<figure class=\"screen\"><img src=\"" + s.page + ".png\" width=\"" +
                std::to_string(picture.width) + "\" height=\"" + std::to_string(picture.height) +
                "\"" + (map.empty() ? "" : " usemap=\"#hot-spots\"") + " alt=\"" + AltText(s) +
                "\"></figure>\n" + map;
    }
    page += MenuBar(index);
    page += KeyList(s) + Links(s);
    if (!s.facts.texts.empty()) {
        page += "<details class=\"text\"><summary>Text on this screen</summary>\n";
        for (const std::string& line : s.facts.texts)
            page += "<p>" + HtmlText(line) + "</p>\n";
        page += "</details>\n";
    }
    return page + "</main>\n" + Tail;
}

std::string IndexPage(const std::string& playerLink) {
    // The title is the list file's name, or without a list the first entry, or plain "kestra" when
    // there are no entries at all.
    std::string title = ListFileName.empty() ? (ListEntries.empty() ? std::string("kestra")
                                                                    : HtmlText(ListEntries[0]))
                                             : HtmlText(ListFileName);
    std::string page = Head(title + " \xE2\x80\x93 kestra presentation");
    page += "<header><h1>" + title + "</h1></header>\n<main>\n";
    if (!playerLink.empty())
        page += "<p class=\"player\"><a href=\"" + HtmlText(playerLink) +
                "\">Play the presentation</a> (in the browser, with WebAssembly)</p>\n";
    if (ListFileMissing) page += "<p class=\"missing\">The screen list cannot be read.</p>\n";
    // One list item for a screen, used for both lists below. A negative screen gives text without
    // a link, a program gives a link without a thumbnail, and a missing screen keeps its thumbnail
    // and gets a note. The label must already be escaped, while the id may be empty.
    auto item = [&](int screen, const std::string& label, const std::string& id) {
        std::string li = "<li" + (id.empty() ? std::string() : " id=\"" + id + "\"") + ">";
        if (screen < 0)
            return li + "<span class=\"name\">" + label +
                   "</span> <span class=\"note\">(ends the screens)</span></li>\n";
        const ReachedScreen& s = ReachedScreens[screen];
        if (s.parts.kind == ScreenKind::Program)
            return li + "<a href=\"" + PageOf(screen) + "\">" + label +
                   "</a><br><span class=\"note\">starts " + HtmlText(s.name) + "</span></li>\n";
        li += "<a href=\"" + PageOf(screen) + "\"><img src=\"" + s.page + ".thumb.png\" width=\"" +
              std::to_string(ThumbWidth) + "\" height=\"" + std::to_string(ThumbHeight) +
              "\" alt=\"\"><span class=\"name\">" + label + "</span></a>";
        if (!s.exists)
            li += " <span class=\"missing\">(" + (s.outside ? OutsideNote : "missing") + ")</span>";
        return li + "</li>\n";
    };
    std::set<int> listed;
    page += "<h2>" + std::string(ListFileName.empty() ? "First screen" : "Screen list") +
            "</h2>\n<ol class=\"screens\">\n";
    for (size_t k = 0; k < ListEntries.size(); k++) {
        // ListScreens runs parallel to ListEntries, so both must have the same length. A screen
        // listed twice appears twice, each time with its own number and id.
        int screen = ListScreens[k];
        // A negative number may get in here too; it does no harm, as the loop over the other
        // screens asks for real indexes from 0 up.
        listed.insert(screen);
        std::string label = (ListFileName.empty() ? std::string() : std::to_string(k + 1) + " ") +
                            HtmlText(ListEntries[k]);
        page += item(screen, label, "entry-" + std::to_string(k + 1));
    }
    page += "</ol>\n";
    std::string others;
    for (size_t i = 0; i < ReachedScreens.size(); i++)
        if (!listed.count(static_cast<int>(i)))
            others += item(static_cast<int>(i), HtmlText(ReachedScreens[i].name), std::string());
    if (!others.empty())
        page += "<h2>Screens reached through hot-spots, answers, jumps and includes</h2>\n<ul "
                "class=\"screens\">\n" +
                others + "</ul>\n";
    std::string live;
    for (const auto& [key, base] : LiveTextPages)
        live += base.empty() ? "<li class=\"missing\">" + HtmlText(key) + " (" +
                                   (LiveTextOutside(key) ? OutsideNote : "missing") + ")</li>\n"
                             : "<li><a href=\"" + base + ".html\">" + HtmlText(key) + "</a></li>\n";
    if (!live.empty())
        page += "<h2>Live Text files</h2>\n<ul class=\"links\">\n" + live + "</ul>\n";
    return page + "</main>\n" + Tail;
}

// Leaves the pre element open: the caller appends the results of LiveTextPageText in file order
// and then LiveTextPageTail, which closes it.
std::string LiveTextPageHead(const std::string& name) {
    std::string title = HtmlText(name);
    return Head(title + " \xE2\x80\x93 Live Text") +
           "<header><a href=\"index.html\">Screens</a><h1>" + title +
           "</h1></header>\n<main>\n<pre>";
}

bool LiveTextScrambled(std::string_view start) {
    // A scrambled file starts with two marker bytes; CR and LF are stored as they are.
    return start.size() >= 2 && static_cast<unsigned char>(start[0]) == 0xD1 &&
           static_cast<unsigned char>(start[1]) == 0xD3;
}

// Each byte is converted on its own and nothing is carried from one block to the next, so a file
// may be cut anywhere, even between CR and LF. The exception is the two marker bytes, which are
// skipped in the first block and so must both lie in it.
std::string LiveTextPageText(std::string_view block, bool firstBlock, bool scrambled) {
    std::string out;
    for (size_t i = firstBlock && scrambled ? 2 : 0; i < block.size(); i++) {
        unsigned char b = static_cast<unsigned char>(block[i]);
        // Line ends are tested before unscrambling, since a scrambled file stores them unchanged.
        // LF makes the new line and CR is dropped, so CR LF gives one line end, not two.
        if (b == 10) {
            out += "\n";
            continue;
        }
        if (b == 13) continue;
        if (scrambled) b = UnscrambleChar(b);
        char c = static_cast<char>(b);
        out += HtmlText(std::string_view(&c, 1));
    }
    return out;
}

std::string LiveTextPageTail() {
    return std::string("</pre>\n</main>\n") + Tail;
}
