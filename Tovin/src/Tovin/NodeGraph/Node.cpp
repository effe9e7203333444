/*
 * Destroys a node together with the input and output pins it owns.
 */
#include "Tovin/NodeGraph/Node.h"

#include "Tovin/NodeGraph/Pin.h"

namespace Tovin {

Node::~Node()
{
    for (Pin* pin : Inputs)
        delete pin;
    for (Pin* pin : Outputs)
        delete pin;
}

} // namespace Tovin
