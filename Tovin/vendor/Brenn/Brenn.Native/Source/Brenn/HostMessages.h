#pragma once

#include <string_view>

#include "Brenn/MessageLevel.h"

namespace Brenn {

// The host's own message, unfiltered, to the process-wide message callback (stdout before the host has
// one).
void ReportHostMessage(std::string_view message, MessageLevel level);

}
