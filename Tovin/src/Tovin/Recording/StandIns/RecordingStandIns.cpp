#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Recording/GrpcStepCapture.h"
#include "Tovin/Recording/Observer.h"

namespace Tovin {

// Nothing is recorded or served yet; the end of each is recorded so owners can be checked for order.
Observer::~Observer() { StandIns::StandInRecorder::Record("Observer::~Observer"); }

GrpcStepCapture::~GrpcStepCapture() { StandIns::StandInRecorder::Record("GrpcStepCapture::~GrpcStepCapture"); }

} // namespace Tovin
