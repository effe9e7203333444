#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

namespace Tovin::Testing {

// Watches a stretch of a test that could hang (a stress loop over thread start and stop). If the
// Deadline is not destroyed within `limit`, the watchdog names the stretch on stderr and ends the
// program, instead of the loop sitting silent until the CTest timeout.
class Deadline {
public:
    Deadline(std::string name, std::chrono::milliseconds limit) : m_Name(std::move(name))
    {
        m_Watchdog = std::thread([this, limit, done = m_Done.get_future()] {
            if (done.wait_for(limit) == std::future_status::ready)
                return;
            std::fprintf(stderr, "Deadline: '%s' did not finish within %lld ms\n", m_Name.c_str(),
                         static_cast<long long>(limit.count()));
            std::fflush(stderr);
            std::_Exit(1);
        });
    }
    ~Deadline()
    {
        m_Done.set_value();
        m_Watchdog.join();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    std::string m_Name;
    std::promise<void> m_Done;
    std::thread m_Watchdog;
};

} // namespace Tovin::Testing
