// Names in the export folder and text on its pages. A DOS name becomes a file name that
// every system and web server takes: lower-case letters, digits and "-", never a name a
// system reserves, unique in the folder. Text taken from the presentation (code page 437)
// goes onto the pages as escaped UTF-8.
#pragma once

#include <set>
#include <string>
#include <string_view>

// The folder's names in use (without their endings ".html", ".png", ...).
extern std::set<std::string> NamesInUse;
// Forgets every name but those the export keeps for itself ("index").
void ResetNamesInUse();
// A new base name for the DOS name: safe and not yet in use (then in use).
std::string UniqueSafeName(std::string_view dosName);

// Code page 437 text as HTML: UTF-8, with & < > " ' escaped and control characters left out.
std::string HtmlText(std::string_view cp437);
// A name made in the export (plain ASCII) escaped for an attribute or text.
std::string HtmlEscape(std::string_view text);
