/*
 * Copies the debug name at construction; the virtual destructor is defined here.
 */
#include "Tovin/Core/Layer.h"

namespace Tovin {

Layer::Layer(const std::string& name) : m_DebugName(name) {}

Layer::~Layer() = default;

} // namespace Tovin
