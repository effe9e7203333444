/*
 * Compares the tree of the HEAD commit with the working directory through libgit2 and turns the
 * diffs into line numbers and counts. open has to succeed first; without a repository the diff
 * methods return null and the collect methods return empty results. Both diffs use the tree that
 * getHeadTree caches, and the collect methods free the diff after git_diff_print has passed its
 * lines to a callback that fills the result given as payload.
 */
#include "Git/GitDiff.h"

#include <array>
#include <string_view>

#include "Core/KavLog.h"

namespace Kav {

namespace {
    void LogGitError(const char* what)
    {
        if (!KavLog::isEnabled())
            return;
        const git_error* error = git_error_last();
        KavLog::write(3, "Editor", std::string(what) + (error && error->message ? error->message : "unknown error"));
    }

    // libgit2 does not read git's ":!" pathspec magic: the whole tree is diffed and these are dropped here.
    int SkipExcludedDelta(const git_diff* /*diff*/, const git_diff_delta* delta, const char* /*matched*/, void* /*payload*/)
    {
        const char* path = delta->new_file.path ? delta->new_file.path : delta->old_file.path;
        // For libgit2 a positive result drops the delta and lets the diff go on; a negative one
        // would abort it.
        return path && GitDiff::isExcludedPath(path) ? 1 : 0;
    }
}

bool GitDiff::isExcludedPath(const std::string& path)
{
    static constexpr std::array<std::string_view, 9> Directories = { "node_modules", ".git", "build", "dist", "target",
                                                                      "vendor", "venv", ".venv", "__pycache__" };
    // Without a slash, first is the whole path and the size test below fails, so a plain file
    // named "build" is kept. "build/a.o" is excluded, but "src/build/a.o" is not, as only the
    // first component is compared.
    const std::string_view first = std::string_view(path).substr(0, path.find('/'));
    if (first.size() < path.size())
        for (std::string_view directory : Directories)
            if (first == directory)
                return true;
    return path == ".DS_Store" || (path.size() >= 4 && path.compare(path.size() - 4, 4, ".pyc") == 0);
}

// libgit2 counts its initialisations, so each object pairs this call with the shutdown in its
// destructor.
GitDiff::GitDiff() { git_libgit2_init(); }

GitDiff::~GitDiff()
{
    // The tree belongs to the repository and goes first; the shutdown comes last, after both are
    // freed.
    releaseHeadTree();
    if (repository)
        git_repository_free(repository);
    repository = nullptr;
    git_libgit2_shutdown();
}

void GitDiff::releaseHeadTree()
{
    if (headTree)
        git_tree_free(headTree);
    headTree = nullptr;
    headTreeValid = false;
}

bool GitDiff::open(const std::string& path)
{
    // Drops the cache as well, since a tree from the old repository must not serve the new one.
    releaseHeadTree();
    if (repository)
        git_repository_free(repository);
    repository = nullptr;
    repositoryPath = path;
    if (git_repository_open(&repository, path.c_str()) != 0) {
        repository = nullptr;
        LogGitError("Failed to open git repository: ");
        return false;
    }
    return true;
}

git_tree* GitDiff::getHeadTree()
{
    if (!repository)
        return nullptr;
    git_reference* head = nullptr;
    if (git_repository_head(&head, repository) != 0)
        return nullptr;
    const git_oid* target = git_reference_target(head);
    if (!target) {
        git_reference_free(head);
        return nullptr;
    }
    // Copied because target points into the reference, which is freed next.
    const git_oid id = *target;
    git_reference_free(head);
    // The cache key is the commit id, so edits in the working directory reuse the tree and a HEAD
    // on another commit replaces it.
    if (headTreeValid && git_oid_equal(&id, &headOid))
        return headTree;

    releaseHeadTree();
    git_object* commit = nullptr;
    if (git_object_lookup(&commit, repository, &id, GIT_OBJECT_COMMIT) != 0)
        return nullptr;
    git_object* tree = nullptr;
    if (git_object_peel(&tree, commit, GIT_OBJECT_TREE) != 0) {
        git_object_free(commit);
        return nullptr;
    }
    // The peeled object is a tree, so the cast is valid. The cache owns it from here, and the
    // commit can be freed separately.
    headTree = reinterpret_cast<git_tree*>(tree);
    headOid = id;
    headTreeValid = true;
    git_object_free(commit);
    return headTree;
}

git_diff* GitDiff::diffWorkdir()
{
    if (!repository)
        return nullptr;
    git_diff_options options = GIT_DIFF_OPTIONS_INIT;
    // Unmodified files get deltas too; collectChangedPaths filters them out by status.
    options.flags = GIT_DIFF_INCLUDE_UNMODIFIED | GIT_DIFF_SKIP_BINARY_CHECK;
    options.ignore_submodules = GIT_SUBMODULE_IGNORE_UNSPECIFIED;
    options.context_lines = 0;
    options.interhunk_lines = 0;
    // 524288 bytes: libgit2 treats larger files as binary, so they yield no added or deleted
    // lines.
    options.max_size = 0x80000;
    options.notify_cb = SkipExcludedDelta;
    git_diff* diff = nullptr;
    if (git_diff_tree_to_workdir(&diff, repository, getHeadTree(), &options) != 0) {
        LogGitError("Failed to create diff: ");
        return nullptr;
    }
    return diff;
}

git_diff* GitDiff::diffFile(const std::string& path)
{
    if (!repository)
        return nullptr;
    git_diff_options options = GIT_DIFF_OPTIONS_INIT;
    options.flags = GIT_DIFF_SKIP_BINARY_CHECK;
    options.ignore_submodules = GIT_SUBMODULE_IGNORE_UNSPECIFIED;
    options.context_lines = 0;
    options.interhunk_lines = 0;
    // git_strarray wants a non-const pointer; it points into path, which outlives the diff call.
    char* spec = const_cast<char*>(path.c_str());
    options.pathspec = { &spec, 1 };
    git_diff* diff = nullptr;
    if (git_diff_tree_to_workdir(&diff, repository, getHeadTree(), &options) != 0) {
        LogGitError("Failed to create single file diff: ");
        return nullptr;
    }
    return diff;
}

int GitDiff::onWorkdirDiffLine(const git_diff_delta* delta, const git_diff_hunk*, const git_diff_line* line, void* payload)
{
    auto& changes = *static_cast<WorkdirChanges*>(payload);
    if (!delta->new_file.path)
        return 0;
    if (line->origin == GIT_DIFF_LINE_ADDITION) {
        changes.changedLines[delta->new_file.path].push_back(line->new_lineno);
        ++changes.lineCounts[delta->new_file.path].first;
    } else if (line->origin == GIT_DIFF_LINE_DELETION) {
        // A deleted line has no number in the new file, so it is only counted.
        ++changes.lineCounts[delta->new_file.path].second;
    }
    return 0;
}

int GitDiff::onFileDiffLine(const git_diff_delta*, const git_diff_hunk*, const git_diff_line* line, void* payload)
{
    auto& changes = *static_cast<FileChanges*>(payload);
    if (line->origin == GIT_DIFF_LINE_ADDITION) {
        changes.addedLines.push_back(line->new_lineno);
        ++changes.added;
    } else if (line->origin == GIT_DIFF_LINE_DELETION) {
        ++changes.deleted;
    }
    return 0;
}

WorkdirChanges GitDiff::collectWorkdirChanges()
{
    WorkdirChanges changes;
    if (git_diff* diff = diffWorkdir()) {
        // Read from the deltas and not from the printed lines, so a changed binary file is listed
        // too.
        collectChangedPaths(diff, changes.changedFiles);
        git_diff_print(diff, GIT_DIFF_FORMAT_PATCH, onWorkdirDiffLine, &changes);
        git_diff_free(diff);
    }
    return changes;
}

FileChanges GitDiff::collectFileChanges(const std::string& path)
{
    FileChanges changes;
    if (git_diff* diff = diffFile(path)) {
        git_diff_print(diff, GIT_DIFF_FORMAT_PATCH, onFileDiffLine, &changes);
        git_diff_free(diff);
    }
    return changes;
}

void GitDiff::collectChangedPaths(git_diff* diff, std::set<std::string>& paths)
{
    const size_t count = git_diff_num_deltas(diff);
    for (size_t i = 0; i < count; ++i) {
        const git_diff_delta* delta = git_diff_get_delta(diff, i);
        // Relies on the order of libgit2's enum: unmodified lies below this range, ignored and
        // untracked above it.
        if (delta && delta->status >= GIT_DELTA_ADDED && delta->status <= GIT_DELTA_COPIED && delta->new_file.path)
            paths.insert(delta->new_file.path);
    }
}

} // namespace Kav
