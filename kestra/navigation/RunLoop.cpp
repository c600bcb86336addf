// The run loop of a presentation. For now a screen list is accepted and nothing is shown:
// the program closes as it does when the list cannot be loaded.
#include "navigation/Navigation.h"

void RunPresentation(std::string_view listFileName) {
    (void)listFileName;
}
