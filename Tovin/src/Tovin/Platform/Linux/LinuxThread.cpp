/*
 * Trims thread names and CPU masks to what Linux accepts before handing them to the pthread calls.
 */
#include "Tovin/Platform/Linux/LinuxThread.h"

#include <sched.h>
#include <string>

namespace Tovin::LinuxThread {

void SetName(pthread_t thread, std::string_view name)
{
    // The copy supplies the terminating null a string_view may lack.
    std::string cut(name.substr(0, 15));
    pthread_setname_np(thread, cut.c_str());
}

bool SetAffinity(pthread_t thread, uint64_t mask)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return false;

    cpu_set_t wanted;
    CPU_ZERO(&wanted);
    bool any = false;
    for (int cpu = 0; cpu < 64; cpu++) {
        // Bit n stands for CPU n: mask 5 asks for CPUs 0 and 2.
        if ((mask & (uint64_t(1) << cpu)) && CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &wanted);
            any = true;
        }
    }
    if (!any)
        return false;
    return pthread_setaffinity_np(thread, sizeof(wanted), &wanted) == 0;
}

} // namespace Tovin::LinuxThread
