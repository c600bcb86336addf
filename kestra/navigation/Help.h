// The help panel of the menu bar.
#pragma once

// Shows the panel that explains the bar and waits for any key or a left or right click.
void ShowHelpPanel();
