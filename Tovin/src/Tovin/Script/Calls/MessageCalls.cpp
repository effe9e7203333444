/*
 * Turns the script's four message calls into posts on the message queue; each row only fixes the
 * message type and shares one helper.
 */
#include "InternalCalls.g.h"
#include "Tovin/Script/MessageQueue.h"

namespace Tovin::InternalCalls {

namespace {

// The text is the script's: freed here once read.
void PostFromScript(MessageType type, Brenn::String text, float duration)
{
    std::string message(text);
    // The copy in message has to come first, since text is not readable after Free.
    text.Free();
    MessageQueue::Post(type, std::move(message), duration, {}, {});
}

} // namespace

void Message_Info(Brenn::String text, float duration) { PostFromScript(MessageType::Info, text, duration); }
void Message_Warning(Brenn::String text, float duration) { PostFromScript(MessageType::Warning, text, duration); }
void Message_Error(Brenn::String text, float duration) { PostFromScript(MessageType::Error, text, duration); }
void Message_Success(Brenn::String text, float duration) { PostFromScript(MessageType::Success, text, duration); }

} // namespace Tovin::InternalCalls
