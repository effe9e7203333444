#include "RuntimeTestSupport.h"

#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin::Testing {

void RuntimeTest::SetUp()
{
    StandIns::StandInRecorder::Reset();
    ScriptEngineHooks::Get().WithoutHost = [](std::string_view step) {
        StandIns::StandInRecorder::Record(std::string(step));
    };
    m_ProjectDirectory = m_Core.Directory() / "Project";
}

} // namespace Tovin::Testing
