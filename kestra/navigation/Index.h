// The automated index (the Find command): every screen of the list and the text files of
// its Live Text windows searched for a phrase, each screen that holds it shown in turn.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/Text.h"

// The phrase, upper-cased, for the whole pass: the screens shown on the way may change
// ArgText, where the prompt left it.
extern Text<25> FindPhrase;

void FindCommand();
// Searches the screen named by ScreenName and shows it when it holds the phrase.
void SearchScreen();
// Erases the page and shows how far the pass has come.
void ShowSearchProgress();
// 100 x index / count, rounded to a whole number.
int SearchPercent(int index, int count);
// A program or a PCX picture: not read by the index.
bool SkippedByIndex(std::string_view entry);
// Shows the screen of a hit; phrase: for its Live Text windows (empty for a hit in the
// script, after which the user chooses to go on or to stop).
void ShowFoundScreen(std::string_view phrase);
void ShowNothingFound();
