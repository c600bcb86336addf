// Moved: include "HeadlessCase.h" (the cases) and "testing/temp_folder.h" (files) instead.
#include "HeadlessCase.h"
#include "testing/temp_folder.h"
