#include "testing/headless_kestra.h" // moved: include that instead
