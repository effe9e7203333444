#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Recording/GrpcStepCapture.h"

namespace Tovin {

// Nothing is served yet; the end of the capture is recorded so owners can be checked for order.

void GrpcStepCapture::ProcessQueued() { StandIns::StandInRecorder::Record("GrpcStepCapture::ProcessQueued"); }
void GrpcStepCapture::Reset() { StandIns::StandInRecorder::Record("GrpcStepCapture::Reset"); }

GrpcStepCapture::~GrpcStepCapture() { StandIns::StandInRecorder::Record("GrpcStepCapture::~GrpcStepCapture"); }

} // namespace Tovin
