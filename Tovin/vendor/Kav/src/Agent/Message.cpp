/*
 * Defines the defaulted construction, copying, moving and destruction of a conversation entry in
 * one translation unit.
 */
#include "Agent/Message.h"

namespace Kav {

Message::Message() = default;
Message::~Message() = default;
Message::Message(const Message&) = default;
Message::Message(Message&&) noexcept = default;
Message& Message::operator=(const Message&) = default;
Message& Message::operator=(Message&&) noexcept = default;

} // namespace Kav
