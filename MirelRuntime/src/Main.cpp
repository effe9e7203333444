#include "Tovin/Core/Core.h"

int main(int argc, char** argv)
{
    Tovin::InitializeCore();
    Tovin::ShutdownCore();
    return 0;
}
