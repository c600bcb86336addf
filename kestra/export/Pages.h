// The web pages of the export: one per screen (its picture with the pointer hot-spots as
// an image map, the key hot-spots, answers and jumps as links, the menu bar's Back and
// Next, the text the screen writes as the picture's alternative text), one per Live Text
// file, and index.html with the screen list. Plain HTML and CSS, relative links only, so
// the pages work from a web server and from the file system alike.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "export/Pictures.h"
#include "export/Reach.h"

// Live Text files by their DOS name in upper case: the base name of their page, or ""
// when the file is missing.
extern std::map<std::string, std::string> LiveTextPages;

// The key under which a Live Text file is found in LiveTextPages.
std::string LiveTextKey(const std::string& name);

std::string ScreenPage(int index, const ScreenPicture& picture);
// With a player link, the index links to the page that plays the presentation.
std::string IndexPage(const std::string& playerLink = std::string());
// The Live Text page of a file in three parts, so that a file of any length is written a
// block at a time: the head, the text of each block of the file as stored (plain or
// scrambled: the marker bytes are in the first block), and the tail.
std::string LiveTextPageHead(const std::string& name);
std::string LiveTextPageText(std::string_view block, bool firstBlock, bool scrambled);
std::string LiveTextPageTail();
// Whether a file that starts with these bytes is in the scrambled form.
bool LiveTextScrambled(std::string_view start);

// The thumbnail's size on the index page.
constexpr int ThumbWidth = 160;
constexpr int ThumbHeight = 120;
