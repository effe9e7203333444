/*
 * Gathers small writes in a buffer and passes them to a POSIX file descriptor. Write fills the
 * buffer and calls Flush when the next bytes don't fit; Close flushes the rest and gives up the
 * descriptor, after which both return EBADF.
 */
#include "Tovin/Parquet/OutputStream.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace Tovin::Parquet {

namespace {
// The constructor reserves this much and Write never buffers more, so the buffer does not
// reallocate.
constexpr size_t kBufferSize = 1 << 20;
}

std::unique_ptr<FileOutputStream> FileOutputStream::Open(const std::filesystem::path& path, int& error)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    error = 0;
    return std::unique_ptr<FileOutputStream>(new FileOutputStream(fd));
}

FileOutputStream::FileOutputStream(int fd) : m_Fd(fd) { m_Buffer.reserve(kBufferSize); }

// Closes the descriptor without flushing: bytes still buffered are lost unless Close ran first.
FileOutputStream::~FileOutputStream()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
}

int FileOutputStream::WriteAll(const uint8_t* data, size_t size)
{
    // write may take fewer bytes than offered or be interrupted by a signal, so the loop goes on
    // with what is left.
    while (size > 0) {
        ssize_t written = ::write(m_Fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

int FileOutputStream::Flush()
{
    int error = WriteAll(m_Buffer.data(), m_Buffer.size());
    // The buffer is emptied even after a failure, so a later flush does not write the same bytes
    // twice.
    m_Buffer.clear();
    return error;
}

int FileOutputStream::Write(const void* data, size_t size)
{
    if (m_Fd < 0)
        return EBADF;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (m_Buffer.size() + size <= kBufferSize) {
        m_Buffer.insert(m_Buffer.end(), bytes, bytes + size);
        return 0;
    }
    // Older bytes must go out first, or a large block written directly would overtake them.
    if (int error = Flush())
        return error;
    if (size >= kBufferSize)
        return WriteAll(bytes, size);
    m_Buffer.insert(m_Buffer.end(), bytes, bytes + size);
    return 0;
}

int FileOutputStream::Close()
{
    if (m_Fd < 0)
        return EBADF;
    int error = Flush();
    // The first error wins: a failed close is reported only if the flush succeeded.
    if (::close(m_Fd) != 0 && error == 0)
        error = errno;
    m_Fd = -1;
    return error;
}

} // namespace Tovin::Parquet
