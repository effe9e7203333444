/*
 * Keeps the list of the workspace's regular files current from a background thread. scanLoop polls
 * the explorer's root and calls scanDirectory, which fills scratchFiles without a lock and then
 * swaps it with allFiles under filesMutex, so getAllFiles copies a finished list and waits only
 * for a swap or another copy. An error that ends the walk leaves the published list as it was. The
 * explorer must outlive the thread, which the destructor joins.
 */
#include "Files/FileFinder.h"

#include <filesystem>

#include "Core/KavLog.h"
#include "Files/FileExplorer.h"

namespace Kav {

namespace {
    void LowerAscii(std::string& text)
    {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
    }

    // Paths are bytes here; a name that is not UTF-8 cannot be shown or matched, so it is refused.
    bool IsUtf8(const std::string& text)
    {
        size_t i = 0;
        while (i < text.size()) {
            const unsigned char lead = static_cast<unsigned char>(text[i]);
            // The lead byte gives the sequence length, 0 meaning it cannot start one. C3 A9 has
            // length 2 and passes; a lone C3 at the end fails the size test before any byte past
            // the text is read. Leads C0 and C1 are refused because they would encode plain ASCII
            // in two bytes.
            size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
            if (length == 0 || (length == 2 && lead < 0xC2) || i + length > text.size())
                return false;
            for (size_t k = 1; k < length; ++k)
                if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                    return false;
            i += length;
        }
        return true;
    }

    std::string Utf8(const std::filesystem::path& path)
    {
        std::string text = path.string();
        if (!IsUtf8(text))
            throw std::runtime_error("path is not UTF-8: " + path.filename().string());
        return text;
    }
}

FileFinder::FileFinder(Settings& settingsRef, AppServices& app, FileExplorer& explorer, FileServices& files)
    : createdAt(std::chrono::steady_clock::now()), settings(&settingsRef), appServices(&app), fileExplorer(&explorer),
      fileServices(&files)
{
    scanThread = std::thread([this] { scanLoop(); });
}

FileFinder::~FileFinder()
{
    // Must precede the join: the loop tests it after each 100 ms sleep and the walk tests it at
    // each entry.
    stopRequested = true;
    if (scanThread.joinable())
        scanThread.join();
}

std::vector<FileEntry> FileFinder::getAllFiles() const
{
    std::lock_guard lock(filesMutex);
    return allFiles;
}

void FileFinder::scanLoop()
{
    using namespace std::chrono;
    steady_clock::time_point lastScan = steady_clock::now();
    std::string lastRoot;
    while (!stopRequested) {
        const steady_clock::time_point now = steady_clock::now();
        const std::string root = fileExplorer->getWorkspaceRoot();
        // lastRoot starts empty, so the first non-empty root is scanned at once instead of after 3
        // s.
        if (!root.empty() && (root != lastRoot || now - lastScan >= seconds(3))) {
            lastRoot = root;
            scanDirectory(root);
            // Takes the time from before the scan, so the 3 s run from scan start to scan start.
            lastScan = now;
        }
        std::this_thread::sleep_for(milliseconds(100));
    }
}

void FileFinder::scanDirectory(const std::string& root)
{
    // Built into the list the previous publication replaced, so a rescan of the same tree reuses its strings.
    std::vector<FileEntry>& files = scratchFiles;
    size_t count = 0;
    try {
        const std::filesystem::path canonicalRoot = std::filesystem::weakly_canonical(root);
        // The iteration joins the root as given with each sub-path.
        const size_t prefix = root.size() + (root.empty() || root.back() == '/' ? 0 : 1);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            // Leaves before the swap, so a partial list is not published or counted.
            if (stopRequested)
                return;
            if (!entry.is_regular_file())
                continue;
            // A failure in here costs one entry; one thrown by the iteration itself ends the scan.
            try {
                const std::string& fullPath = entry.path().native();
                if (!IsUtf8(fullPath))
                    throw std::runtime_error("path is not UTF-8: " + entry.path().filename().string());
                if (count == files.size())
                    files.emplace_back();
                FileEntry& file = files[count];
                file.fullPath.assign(fullPath);
                // Directory links are not followed, so only a link entry itself can lead elsewhere: every other
                // entry's canonical form is the canonical root joined with its path below the root.
                if (entry.is_symlink())
                    file.relativePath = Utf8(std::filesystem::weakly_canonical(entry.path()).lexically_relative(canonicalRoot));
                else
                    file.relativePath.assign(fullPath, prefix);
                LowerAscii(file.lowerFullPath.assign(file.fullPath));
                // Without a slash rfind gives npos, and npos + 1 is 0, so a file directly under
                // the root uses its whole relative path.
                LowerAscii(file.lowerFileName.assign(file.relativePath, file.relativePath.rfind('/') + 1));
                // Advances only once every field is set, so a slot left half-filled by an
                // exception is overwritten by the next file or cut off by the resize.
                ++count;
            } catch (const std::exception& error) {
                if (KavLog::isEnabled())
                    KavLog::write(2, "Kav", std::string("Skipping file due to encoding error: ") + error.what());
            }
        }
        files.resize(count);
        std::lock_guard lock(filesMutex);
        allFiles.swap(files);
    } catch (const std::exception& error) {
        if (KavLog::isEnabled())
            KavLog::write(3, "Kav", std::string("Error refreshing file list: ") + error.what());
    }
    ++scansDone;
}

} // namespace Kav
