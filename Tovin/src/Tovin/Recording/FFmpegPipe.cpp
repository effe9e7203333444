/*
 * Feeds frames to an ffmpeg child through its standard input while a second thread empties the
 * text it prints. Open starts the child and then ReadOutput on its own thread; Close and a failing
 * Write both end through EndChild. A nonzero m_ProcessID means there is a child to end, m_IsOpen
 * that frames are accepted. m_OutputMutex guards m_Output, which both threads touch.
 */
#include "Tovin/Recording/FFmpegPipe.h"

#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/ProcessHelper.h"
#include "Tovin/Recording/FFmpegLocator.h"
#include "Tovin/Recording/Writers/JsonText.h"

namespace Tovin {

namespace {
constexpr uint32_t kReadSize = 4096;
// A line longer than this is logged in pieces, so a child that never ends a line cannot grow the buffer.
constexpr size_t kLineLimit = 4096;
constexpr size_t kReportLines = 20;
// Whole frames fit in the child's input, so a frame write seldom waits for the encoder to read part of it.
constexpr uint32_t kInputPipeSize = 1024 * 1024;

// For the log only: arguments are joined without quotes, so one that contains a space reads as
// two. The child gets the list itself.
std::string JoinCommand(const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    std::string text = program.string();
    for (const std::string& argument : arguments)
        text += " " + argument;
    return text;
}
} // namespace

FFmpegPipe::~FFmpegPipe()
{
    Close();
    if (m_OutputThread.joinable())
        m_OutputThread.join();
}

bool FFmpegPipe::Open(const FFmpegCommand& command)
{
    std::error_code error;
    const std::filesystem::path output = std::filesystem::absolute(command.OutputPath, error);
    const std::filesystem::path partial = output.string() + ".partial";
    std::vector<std::string> arguments = command.Arguments;
    // The "file:" prefix keeps ffmpeg from reading a colon in the path as the end of a protocol
    // name. As clip.mp4 becomes clip.mp4.partial, the extension no longer tells ffmpeg the
    // container, so command.Arguments has to name the format.
    arguments.push_back("file:" + partial.string());
    const std::string text = JoinCommand("ffmpeg", arguments);
    TV_CORE_INFO_TAG("Data", "Opening FFmpeg pipe with command {0}", text);
    if (!FFmpegLocator::IsAvailable()) {
        TV_CORE_ERROR_TAG("Data", "FFmpeg is not available. Cannot open pipe.");
        return false;
    }
    if (m_ProcessID != 0)
        Close();
    // Assigning to a std::thread that is still joinable calls std::terminate, so the last reader
    // must be joined before a new one starts.
    if (m_OutputThread.joinable())
        m_OutputThread.join();

    ProcessInfo info;
    info.FilePath = FFmpegLocator::FindFFmpeg();
    info.WorkingDirectory = std::filesystem::current_path(error);
    info.Arguments = std::move(arguments);
    info.RedirectInput = true;
    info.InputPipeSize = kInputPipeSize;
    info.RedirectOutput = true;
    TV_CORE_INFO_TAG("Data", "Using FFmpeg binary: {}", info.FilePath.string());
    m_ProcessID = ProcessHelper::StartProcess(info);
    if (m_ProcessID == 0) {
        TV_CORE_ERROR_TAG("Data", "Failed to start FFmpeg process");
        return false;
    }
    // The reader uses m_Label and m_PendingLine without a lock, so both are set before the thread
    // starts; m_ProcessID has to be valid by then too.
    m_Label = command.Label;
    m_OutputPath = output;
    m_PartialPath = partial;
    {
        std::lock_guard lock(m_OutputMutex);
        m_Output.clear();
    }
    m_PendingLine.clear();
    m_OutputThread = std::thread([this] { ReadOutput(); });
    m_IsOpen = true;
    TV_CORE_INFO_TAG("Data", "Opened FFmpeg pipe with command: {}", text);
    return true;
}

bool FFmpegPipe::Write(const void* data, uint64_t size)
{
    if (!m_IsOpen || m_ProcessID == 0)
        return false;
    if (ProcessHelper::WriteProcess(m_ProcessID, data, size))
        return true;
    // The child is gone: finish it now, so the broken file does not wait for the next Open to be removed.
    m_IsOpen = false;
    const int32_t code = EndChild();
    std::string lines = TakeLastLines(kReportLines);
    TV_CONSOLE_LOG_ERROR("FFmpeg stopped while writing {} ({}): exit code {}; last output:\n{}", m_Label,
                         m_OutputPath.string(), code, lines.empty() ? std::string("(none)") : lines);
    std::error_code error;
    std::filesystem::remove(m_PartialPath, error);
    return false;
}

void FFmpegPipe::Close()
{
    const bool wasOpen = m_IsOpen.exchange(false);
    // After a failed Write the child is already ended and its partial file removed, so nothing is
    // left to rename or report.
    if (m_ProcessID == 0) {
        if (m_OutputThread.joinable())
            m_OutputThread.join();
        return;
    }
    const int32_t code = EndChild();
    std::error_code error;
    if (code == 0 && wasOpen) {
        std::filesystem::rename(m_PartialPath, m_OutputPath, error);
        if (error)
            TV_CONSOLE_LOG_ERROR("FFmpeg finished {} but it could not be renamed: {}", m_OutputPath.string(), error.message());
    } else {
        std::filesystem::remove(m_PartialPath, error);
    }
    if (!wasOpen)
        return;
    std::string lines = TakeLastLines(kReportLines);
    {
        std::lock_guard lock(m_OutputMutex);
        m_Output.clear();
    }
    if (code != 0 && !lines.empty())
        TV_CONSOLE_LOG_ERROR("FFmpeg failed (exit code {}):\n{}", code, lines);
    else if (code != 0)
        TV_CONSOLE_LOG_ERROR("FFmpeg failed with exit code {}", code);
    else
        TV_CORE_INFO_TAG("Data", "FFmpeg process exited successfully");
}

// The order matters. Closing the input gives ffmpeg its end of file, so it finishes and exits; its
// output then ends, ReadProcess returns 0 and the reader can be joined. Only after that join may
// m_ProcessID become 0, as the reader passes it to each read.
int32_t FFmpegPipe::EndChild()
{
    ProcessHelper::CloseProcessInput(m_ProcessID);
    if (m_OutputThread.joinable())
        m_OutputThread.join();
    const ProcessResult result = ProcessHelper::WaitForProcess(m_ProcessID);
    m_ProcessID = 0;
    return result.ExitCode;
}

std::string FFmpegPipe::Output() const
{
    std::lock_guard lock(m_OutputMutex);
    return m_Output.size() > OutputLimit ? m_Output.substr(m_Output.size() - OutputLimit) : m_Output;
}

// Copies the tail and leaves m_Output as it is. Trailing line ends are skipped first and do not
// count: for "a\nb\nc\n" and count 2, end is 5, the scan meets the newlines at 3 and 1 and stops
// with start at 2, giving "b\nc".
std::string FFmpegPipe::TakeLastLines(size_t count)
{
    std::lock_guard lock(m_OutputMutex);
    size_t end = m_Output.size();
    while (end > 0 && (m_Output[end - 1] == '\n' || m_Output[end - 1] == '\r'))
        --end;
    size_t start = end;
    for (size_t lines = 0; start > 0; --start)
        if (m_Output[start - 1] == '\n' && ++lines == count)
            break;
    return Data::ToValidUtf8(std::string_view(m_Output).substr(start, end - start));
}

void FFmpegPipe::LogLine(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    TV_CORE_WARN_TAG("Data", "ffmpeg {}: {}", m_Label, Data::ToValidUtf8(line));
}

// Has to keep reading until the output ends: with nobody draining it, ffmpeg could block on a full
// output pipe, stop reading frames and leave Write stuck.
void FFmpegPipe::ReadOutput()
{
    char block[kReadSize];
    while (true) {
        const uint32_t read = ProcessHelper::ReadProcess(m_ProcessID, block, kReadSize);
        if (read == 0)
            break;
        const std::string_view bytes(block, read);
        {
            std::lock_guard lock(m_OutputMutex);
            m_Output.append(bytes);
            // Trimmed only past 128 KiB, back to the last 64 KiB, so the tail is moved once per 64
            // KiB or more of new text rather than on each read.
            if (m_Output.size() > 2 * OutputLimit)
                m_Output.erase(0, m_Output.size() - OutputLimit);
        }
        for (char c : bytes) {
            if (c == '\n') {
                LogLine(m_PendingLine);
                m_PendingLine.clear();
            } else if (m_PendingLine.size() == kLineLimit) {
                // The byte that did not fit starts the next piece: 4097 bytes without a line end
                // are logged as 4096 and then 1.
                LogLine(m_PendingLine);
                m_PendingLine.assign(1, c);
            } else {
                m_PendingLine.push_back(c);
            }
        }
    }
    if (!m_PendingLine.empty())
        LogLine(m_PendingLine);
    m_PendingLine.clear();
    std::lock_guard lock(m_OutputMutex);
    if (m_Output.size() > OutputLimit)
        m_Output.erase(0, m_Output.size() - OutputLimit);
}

} // namespace Tovin
