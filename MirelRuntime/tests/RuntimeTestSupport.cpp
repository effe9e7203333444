#include "RuntimeTestSupport.h"

#include "Tovin/Core/StandIns/StandInRecorder.h"

namespace Tovin::Testing {

void RuntimeTest::SetUp()
{
    StandIns::StandInRecorder::Reset();
    m_ProjectDirectory = m_Core.Directory() / "Project";
}

} // namespace Tovin::Testing
