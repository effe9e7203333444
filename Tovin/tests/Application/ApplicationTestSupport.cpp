/*
 * Defines the storage of the static window reference, null at start.
 */
#include "ApplicationTestSupport.h"

namespace Tovin::Testing {

Ref<RecordingWindow> RecordingWindow::s_Last;

} // namespace Tovin::Testing
