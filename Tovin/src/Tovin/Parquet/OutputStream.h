#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace Tovin::Parquet {

// Where a file writer's bytes go. Results are 0 or the errno of the failure.
class OutputStream {
public:
    virtual ~OutputStream() = default;
    virtual int Write(const void* data, size_t size) = 0;
    // Writes anything held back and releases the target; called once.
    virtual int Close() = 0;
};

// A file, created or truncated, with writes gathered in a buffer.
class FileOutputStream final : public OutputStream {
public:
    // Null with error set when the file cannot be opened.
    static std::unique_ptr<FileOutputStream> Open(const std::filesystem::path& path, int& error);
    ~FileOutputStream() override;

    int Write(const void* data, size_t size) override;
    int Close() override;

private:
    explicit FileOutputStream(int fd);
    int Flush();
    int WriteAll(const uint8_t* data, size_t size);

    int m_Fd = -1;
    std::vector<uint8_t> m_Buffer;
};

} // namespace Tovin::Parquet
