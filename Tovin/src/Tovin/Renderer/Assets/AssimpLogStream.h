#pragma once

#include <assimp/LogStream.hpp>

namespace Tovin {

// Forwards the model library's messages to the core log with the tag "Assimp": "Debug..." at trace,
// "Info..." at info, "Warn..." at warn, anything else at error. Stateless; the library owns the instance.
class AssimpLogStream : public Assimp::LogStream {
public:
    void write(const char* message) override;
};

} // namespace Tovin
