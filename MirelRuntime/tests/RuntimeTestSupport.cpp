/*
 * Resets the process-wide call recorder and script fakes before each test and names the project
 * directory, without creating it.
 */
#include "RuntimeTestSupport.h"

#include "Support/FakeScripts.h"
#include "Support/StandInRecorder.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin::Testing {

void RuntimeTest::SetUp()
{
    StandIns::StandInRecorder::Reset();
    FakeScripts::UseForStartUp(true);
    FakeScripts::Reset();
    m_ProjectDirectory = m_Core.Directory() / "Project";
}

} // namespace Tovin::Testing
