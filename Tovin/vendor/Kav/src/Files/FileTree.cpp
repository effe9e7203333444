/*
 * Keeps the changed-file set last returned by the supplier and hands out copies of it under
 * changedFilesMutex.
 */
#include "Files/FileTree.h"

namespace Kav {

FileTree::FileTree(Settings& settingsRef, FileExplorer& explorer) : settings(&settingsRef), fileExplorer(&explorer) {}

FileTree::~FileTree()
{
    if (refreshThread.joinable()) {
        refreshRunning.exchange(false);
        refreshThread.join();
    }
}

std::set<std::string> FileTree::refreshChangedFiles()
{
    // Runs before the lock is taken, so a slow supplier does not hold up getChangedFiles.
    std::set<std::string> files = changedFilesSupplier ? changedFilesSupplier() : std::set<std::string> {};
    std::lock_guard lock(changedFilesMutex);
    changedFiles = files;
    return files;
}

std::set<std::string> FileTree::getChangedFiles() const
{
    std::lock_guard lock(changedFilesMutex);
    return changedFiles;
}

} // namespace Kav
