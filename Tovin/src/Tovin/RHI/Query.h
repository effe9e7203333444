#pragma once

#include "Tovin/RHI/Resource.h"

namespace rhi {

class ITimerQuery : public IResource {};
using TimerQueryHandle = RefCountPtr<ITimerQuery>;

class IEventQuery : public IResource {};
using EventQueryHandle = RefCountPtr<IEventQuery>;

} // namespace rhi
