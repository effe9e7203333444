// Writes the renderer's built-in image files under the directory given (the player's).
#include <cstdio>

#include "PackTools/BuiltInResources.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tvresources <directory>\n");
        return 2;
    }
    std::string error;
    if (!Tovin::BuiltInResources::Write(argv[1], error)) {
        std::fprintf(stderr, "tvresources: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
