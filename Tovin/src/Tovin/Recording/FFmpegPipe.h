#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "Tovin/Core/UUID.h"
#include "Tovin/Recording/FFmpegCommand.h"

namespace Tovin {

// One ffmpeg child that encodes the raw frames written into its standard input into one file. The child
// writes "<OutputPath>.partial"; Close renames it to OutputPath only when ffmpeg exits 0 and removes it
// otherwise, so a file under its real name is always complete. The first failed Write ends the child
// the same way and reports why. Open, Write and Close come from one thread; a reader thread drains what
// the child prints, logging each line.
class FFmpegPipe {
public:
    // What Output keeps of the child's text: its last bytes.
    static constexpr size_t OutputLimit = 64 * 1024;

    FFmpegPipe() = default;
    ~FFmpegPipe();
    FFmpegPipe(const FFmpegPipe&) = delete;
    FFmpegPipe& operator=(const FFmpegPipe&) = delete;

    // Starts the child, closing a running one first; true when it runs.
    bool Open(const FFmpegCommand& command);
    // Blocks until every byte is in the child's input; false when the pipe is not open or the write failed.
    bool Write(const void* data, uint64_t size);
    // Ends the child's input, waits for it and reports how it ended. Nothing happens without a child.
    void Close();
    bool IsOpen() const { return m_IsOpen; }

    // What the child printed since the last Open (at most OutputLimit bytes, the latest).
    std::string Output() const;

private:
    void ReadOutput();
    void LogLine(std::string_view line);
    // Ends the child and the reader; the child's exit code.
    int32_t EndChild();
    std::string TakeLastLines(size_t count);

    std::atomic<bool> m_IsOpen = false;
    UUID m_ProcessID = 0;
    std::thread m_OutputThread;
    mutable std::mutex m_OutputMutex;
    std::string m_Output;
    std::string m_PendingLine; // reader thread only
    std::string m_Label;
    std::filesystem::path m_OutputPath;
    std::filesystem::path m_PartialPath;
};

} // namespace Tovin
