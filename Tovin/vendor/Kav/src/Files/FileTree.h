#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Kav {

class FileExplorer;
class Settings;

struct TreeNode {
    std::string name;
    std::string path;
    bool isDirectory = false;
    bool expanded = false;
    std::vector<TreeNode> children;
};

// The explorer's tree of folders and files and the set of files git reports as changed, which it asks of
// `changedFilesSupplier` (the editor context connects the git tracker). Building and drawing the tree belong to
// the host's panels.
class FileTree {
public:
    FileTree(Settings& settings, FileExplorer& fileExplorer);
    ~FileTree();
    FileTree(const FileTree&) = delete;
    FileTree& operator=(const FileTree&) = delete;

    // The supplier's current answer, kept as `changedFiles`; empty without a supplier.
    std::set<std::string> refreshChangedFiles();
    std::set<std::string> getChangedFiles() const;

    std::string rootPath;
    std::string selectedPath;
    std::vector<TreeNode> rootNodes;
    double splitRatio = 0.5;
    std::function<std::set<std::string>()> changedFilesSupplier;

private:
    std::thread refreshThread;
    std::atomic<bool> refreshRunning = false;
    std::set<std::string> changedFiles;
    mutable std::mutex changedFilesMutex;
    Settings* settings;
    FileExplorer* fileExplorer;
};

} // namespace Kav
