#include "balex/balex.h"

int main(int argc, char** argv) {
    return balex_run(argc, argv);
}
