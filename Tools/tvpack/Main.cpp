/*
 * Hands the command line and both output streams to RunTvpack.
 */
#include <iostream>

#include "PackTools/PackDump.h"

int main(int argc, char** argv) { return Tovin::RunTvpack(argc, argv, std::cout, std::cerr); }
