// The archive builder: packs files into a self-extracting archive behind the extractor's
// program image.
#pragma once

// Runs the builder with its command line (argv[0] is the invocation path). Returns the
// exit status: 0 after a normal run (or a declined overwrite), 1 after a failure or when
// no file matched, 2 after the usage screen.
int balex_run(int argc, char** argv);
