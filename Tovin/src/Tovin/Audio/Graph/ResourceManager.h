#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Tovin::Audio::Graph {

// Encoded sound files registered by name: a sound opened by a registered name is decoded from memory
// before the file system is asked. Any thread (guarded).
class ResourceManager {
public:
    using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

    // Copies the bytes; registering a name again replaces them.
    void RegisterEncodedData(const std::string& name, const void* data, size_t size);
    void UnregisterData(const std::string& name);
    // Null when the name is not registered.
    Bytes Find(const std::string& name) const;

private:
    mutable std::mutex m_Mutex;
    std::map<std::string, Bytes, std::less<>> m_Data;
};

} // namespace Tovin::Audio::Graph
