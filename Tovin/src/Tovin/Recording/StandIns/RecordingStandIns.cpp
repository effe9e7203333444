#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Recording/GrpcStepCapture.h"
#include "Tovin/Recording/Observer.h"

namespace Tovin {

// Nothing is recorded or served yet; the end of each is recorded so owners can be checked for order.
Observer::~Observer() { StandIns::StandInRecorder::Record("Observer::~Observer"); }

void Observer::OnUpdate(const StepContext&) { StandIns::StandInRecorder::Record("Observer::OnUpdate"); }
void Observer::OnPostRender(const StepContext&) { StandIns::StandInRecorder::Record("Observer::OnPostRender"); }
void Observer::StopSession() { StandIns::StandInRecorder::Record("Observer::StopSession"); }

void GrpcStepCapture::ProcessQueued() { StandIns::StandInRecorder::Record("GrpcStepCapture::ProcessQueued"); }
void GrpcStepCapture::Reset() { StandIns::StandInRecorder::Record("GrpcStepCapture::Reset"); }

GrpcStepCapture::~GrpcStepCapture() { StandIns::StandInRecorder::Record("GrpcStepCapture::~GrpcStepCapture"); }

} // namespace Tovin
