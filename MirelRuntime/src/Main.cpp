#include "Tovin/Application/ProcessLifetime.h"

int main(int argc, char** argv)
{
    return Tovin::RunProcess(argc, argv, &Tovin::CreateApplication);
}
