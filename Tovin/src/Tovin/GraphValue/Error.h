#pragma once

#include <stdexcept>

namespace Tovin::GraphValue {

// The one exception type of the graph value kit; what() is the fixed message of the failed operation.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Tovin::GraphValue
