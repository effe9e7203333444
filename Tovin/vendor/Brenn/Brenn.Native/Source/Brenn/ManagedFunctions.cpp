#include "Brenn/ManagedFunctions.h"

#include <atomic>

#include "Brenn/HostMessages.h"

namespace Brenn {

namespace {

template <typename Signature>
struct ResultOf;
template <typename R, typename... A>
struct ResultOf<R(A...)> {
    using Type = R;
};

void OnCallAfterShutdown()
{
    static std::atomic<bool> s_Warned{false};
    if (!s_Warned.exchange(true))
        ReportHostMessage("managed call after host shutdown ignored", MessageLevel::Warn);
}

}

void NeutralizeManagedFunctions()
{
#define BRENN_NEUTRAL_STUB(member, type, method, signature, neutral)                                            \
    g_ManagedFunctions.member = [](auto...) -> ResultOf<signature>::Type {                                    \
        OnCallAfterShutdown();                                                                                \
        return ResultOf<signature>::Type(neutral);                                                            \
    };
    BRENN_MANAGED_FUNCTIONS(BRENN_NEUTRAL_STUB)
#undef BRENN_NEUTRAL_STUB
}

}
