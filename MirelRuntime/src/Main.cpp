#include <cstring>

#include "Tovin/Application/ProcessLifetime.h"
#include "Tovin/Net/Hub/RedirectReceiver.h"

int main(int argc, char** argv)
{
    // The desktop's handler of the sign-in scheme: hands the URI to the running player and ends.
    if (argc == 3 && std::strcmp(argv[1], "--handle-url") == 0)
        return Tovin::RedirectReceiver::Forward(argv[2]) ? 0 : 1;
    return Tovin::RunProcess(argc, argv, &Tovin::CreateApplication);
}
