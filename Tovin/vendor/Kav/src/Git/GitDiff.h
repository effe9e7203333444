#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <git2.h>

namespace Kav {

struct WorkdirChanges {
    // New-file line numbers (1-based) of the added lines, per path relative to the working directory.
    std::map<std::string, std::vector<int32_t>> changedLines;
    // {added, deleted} per path.
    std::map<std::string, std::pair<int32_t, int32_t>> lineCounts;
    std::set<std::string> changedFiles;
};

struct FileChanges {
    std::vector<int32_t> addedLines;
    int32_t added = 0;
    int32_t deleted = 0;
};

// The libgit2 side of the git status: the repository, the HEAD tree cached per commit, and the diffs of HEAD
// against the working directory read into line sets. Not shared between threads.
class GitDiff {
public:
    // Directories (first path component) and names the whole-tree diff leaves out.
    static bool isExcludedPath(const std::string& path);

    GitDiff();
    ~GitDiff();
    GitDiff(const GitDiff&) = delete;
    GitDiff& operator=(const GitDiff&) = delete;

    bool open(const std::string& path);
    // Null without a repository or without HEAD (a repository without commits).
    git_tree* getHeadTree();
    // The caller frees the diff. Against the empty tree when there is no HEAD.
    git_diff* diffWorkdir();
    git_diff* diffFile(const std::string& path);
    WorkdirChanges collectWorkdirChanges();
    FileChanges collectFileChanges(const std::string& path);
    // Adds the new-file paths of added, deleted, modified, renamed and copied deltas.
    static void collectChangedPaths(git_diff* diff, std::set<std::string>& paths);

    bool isOpen() const { return repository != nullptr; }

private:
    static int onWorkdirDiffLine(const git_diff_delta* delta, const git_diff_hunk* hunk, const git_diff_line* line, void* payload);
    static int onFileDiffLine(const git_diff_delta* delta, const git_diff_hunk* hunk, const git_diff_line* line, void* payload);
    void releaseHeadTree();

    git_repository* repository = nullptr;
    std::string repositoryPath;
    git_tree* headTree = nullptr;
    git_oid headOid {};
    bool headTreeValid = false;
};

} // namespace Kav
