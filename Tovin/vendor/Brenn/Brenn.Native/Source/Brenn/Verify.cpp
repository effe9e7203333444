#include "Brenn/Verify.h"

#include <cstdio>
#include <cstring>

namespace Brenn {

void AssertFailed(const char* expression, const char* file, int line)
{
    // The build maps the repository root away; a path the build tree gave relative keeps its "../" steps.
    while (std::strncmp(file, "../", 3) == 0)
        file += 3;
    std::fprintf(stderr, "[Brenn.Native]: Assert Failed! Expression: %s at %s:%d\n", expression, file, line);
    std::fflush(stderr);
    __builtin_trap();
}

}
