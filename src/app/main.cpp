// Korvane: a web browser that works like a television set.
// The program entry is RunKorvane (app/Program.cpp).

#include "app/Program.h"

int main(int argc, char** argv) { return RunKorvane(argc, argv); }
