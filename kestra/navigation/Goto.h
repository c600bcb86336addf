// Go-to by number: an optional screen of screen numbers, then a prompt on the status line.
#pragma once

// Shows the go-to screen when there is one (the second command-line argument, else
// "goto"), asks for a number and makes it the current screen's index.
void GotoCommand();
