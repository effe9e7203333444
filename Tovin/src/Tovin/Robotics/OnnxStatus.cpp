/*
 * Fetches the runtime's function table once and turns failed calls into exceptions.
 */
#include "Tovin/Robotics/OnnxStatus.h"

#include <string>

namespace Tovin::Robotics {

const OrtApi& Onnx()
{
    static const OrtApi* api = OrtGetApiBase()->GetApi(OnnxApiVersion);
    if (!api)
        throw OnnxError("ONNX Runtime does not provide API version 18");
    return *api;
}

void OnnxCheck(OrtStatus* status)
{
    if (!status)
        return;
    // Copied first, because the message belongs to the status released next.
    std::string message = Onnx().GetErrorMessage(status);
    Onnx().ReleaseStatus(status);
    throw OnnxError(message);
}

} // namespace Tovin::Robotics
