#pragma once

#include <filesystem>
#include <vector>

#include "Tovin/Core/Ref.h"

namespace Tovin {

// Keeps the list of recorded physics captures of the captures directory, taken once at construction, and
// opens a capture in the external viewer. Main thread.
class PhysicsCaptureManager : public RefCounted {
public:
    virtual ~PhysicsCaptureManager() = default;

    virtual void BeginCapture() = 0;
    virtual void CaptureFrame() = 0;
    virtual void EndCapture() = 0;
    virtual bool IsCapturing() const = 0;
    virtual void OpenCapture(const std::filesystem::path& capture) const = 0;

    const std::filesystem::path& GetCapturesDirectory() const { return m_CapturesDirectory; }
    // The most recently written entry; empty for an empty directory.
    const std::filesystem::path& GetRecentCapture() const { return m_RecentCapture; }
    const std::vector<std::filesystem::path>& GetAllCaptures() const { return m_AllCaptures; }

protected:
    // Creates the directory when missing and lists it; a directory that cannot be made or read is logged
    // and leaves the lists empty.
    void ScanCaptures(const std::filesystem::path& directory);

    std::filesystem::path m_CapturesDirectory;
    std::filesystem::path m_RecentCapture;
    std::vector<std::filesystem::path> m_AllCaptures;
};

} // namespace Tovin
