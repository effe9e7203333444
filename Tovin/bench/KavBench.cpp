/*
 * Pairs four editor operations with hand-written baselines for the same input: loading a file,
 * recording an edit for undo, diffing a file against HEAD and scanning a directory tree. The two
 * halves of a pair get their input from the same helper, so a change to that helper moves both.
 * Input and services are made before the timed loop, and what needs files on disk works inside a
 * Scratch directory that lives as long as the benchmark function.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <git2.h>
#include <unistd.h>

#include "Core/EditorEvents.h"
#include "Files/FileExplorer.h"
#include "Files/FileFinder.h"
#include "Files/UndoRedoManager.h"
#include "Git/GitDiff.h"
#include "Settings/Settings.h"
#include "Shell/KavContext.h"
#include "Shell/Services.h"

namespace {

// A scratch directory for one benchmark, removed after.
struct Scratch {
    std::filesystem::path path;
    Scratch()
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string of its own.
        std::string pattern = (std::filesystem::temp_directory_path() / "kav-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Scratch()
    {
        // The overload with an error code reports a failed removal instead of throwing, which
        // would end the program from inside a destructor.
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller goes on to read it.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// 1 MiB of source-like lines.
std::string TextOfOneMebibyte()
{
    std::string text;
    // The loop stops at the first line that reaches the size, and the resize below cuts the
    // excess, so the last line may end in the middle.
    for (int line = 0; text.size() < 1048576; ++line)
        text += "    int value" + std::to_string(line) + " = compute(" + std::to_string(line * 7) + ");\n";
    text.resize(1048576);
    return text;
}

// The explorer over its services.
struct Explorer {
    // Members are built in the order of declaration and each one takes references to those above
    // it, so the order must stay: settings and events, then lsp, then files, and last the
    // reference taken from files.
    Kav::Settings settings;
    Kav::EditorEvents events;
    Kav::LSPServices lsp { settings, events, "" };
    Kav::FileServices files { lsp, settings, events };
    Kav::FileExplorer& explorer = *files.getFileExplorer();
};

} // namespace

// Loading a document: the raw read of its bytes.
static void KavLoadFile_Baseline(benchmark::State& state)
{
    Scratch scratch;
    const std::filesystem::path path = scratch.path / "a.cpp";
    WriteFile(path, TextOfOneMebibyte());
    for (auto _ : state) {
        std::ifstream stream(path, std::ios::binary);
        // The string is made anew in each pass, so its allocation and zero fill are part of the
        // measured time, as is opening the file.
        std::string text(std::filesystem::file_size(path), '\0');
        stream.read(text.data(), std::streamsize(text.size()));
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(KavLoadFile_Baseline)->Name("KavLoadFile/Baseline");

// The checks, the line-ending scan and the binary test cost little beside the read.
static void KavLoadFile_Subject(benchmark::State& state)
{
    Scratch scratch;
    const std::filesystem::path path = scratch.path / "a.cpp";
    WriteFile(path, TextOfOneMebibyte());
    Explorer explorer;
    for (auto _ : state) {
        std::string text;
        benchmark::DoNotOptimize(explorer.explorer.loadFileContent(path.string(), text));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetLabel("limit=1.5");
}
BENCHMARK(KavLoadFile_Subject)->Name("KavLoadFile/Subject");

// An edit in the middle of 1 MiB: the common prefix and suffix by hand.
static void KavUndoRecord_Baseline(benchmark::State& state)
{
    const std::string before = TextOfOneMebibyte();
    std::string after = before;
    // One byte goes in at offset 524,288, which makes the new text 1,048,577 bytes long.
    after.insert(after.size() / 2, "X");
    for (auto _ : state) {
        size_t prefix = 0;
        const size_t shorter = std::min(before.size(), after.size());
        // Compares blocks of 64 bytes first and single bytes after, to find the exact end. Here
        // 8,192 equal blocks bring prefix to 524,288, where the inserted X differs from the old
        // text, as no generated line holds an X.
        while (prefix + 64 <= shorter && std::memcmp(before.data() + prefix, after.data() + prefix, 64) == 0)
            prefix += 64;
        while (prefix < shorter && before[prefix] == after[prefix])
            ++prefix;
        size_t suffix = 0;
        // The bound shorter - prefix keeps the suffix from running into the prefix: for "aa"
        // turned into "aaa" the prefix takes both bytes and leaves a suffix of 0. Here the suffix
        // reaches 524,288, so nothing was removed and one byte was added.
        while (suffix + 64 <= shorter - prefix
               && std::memcmp(before.data() + before.size() - suffix - 64, after.data() + after.size() - suffix - 64, 64) == 0)
            suffix += 64;
        while (suffix < shorter - prefix && before[before.size() - suffix - 1] == after[after.size() - suffix - 1])
            ++suffix;
        benchmark::DoNotOptimize(prefix);
        benchmark::DoNotOptimize(suffix);
    }
}
BENCHMARK(KavUndoRecord_Baseline)->Name("KavUndoRecord/Baseline");

static void KavUndoRecord_Subject(benchmark::State& state)
{
    const std::string before = TextOfOneMebibyte();
    std::string after = before;
    after.insert(after.size() / 2, "X");
    Kav::UndoRedoManager history;
    history.beforeText = before;
    for (auto _ : state) {
        // Setting afterText copies 1 MiB, so the timer is paused around it and only recordChange
        // and the read of the newest entry are measured.
        state.PauseTiming();
        history.afterText = after;
        state.ResumeTiming();
        history.recordChange();
        benchmark::DoNotOptimize(history.undoStack.back().start);
    }
    state.SetLabel("limit=1.5");
}
BENCHMARK(KavUndoRecord_Subject)->Name("KavUndoRecord/Subject");

namespace {

// A repository whose one file of 10,000 lines was committed and then had 1% of its lines changed.
struct ChangedRepository {
    // Destroyed after the destructor's body has run, so the directory goes away only once the
    // repository handle is freed.
    Scratch scratch;
    git_repository* repository = nullptr;

    ChangedRepository()
    {
        git_libgit2_init();
        git_repository_init(&repository, scratch.path.c_str(), 0);
        std::string text;
        for (int i = 0; i < 10000; ++i)
            text += "line " + std::to_string(i) + " of the file\n";
        WriteFile(scratch.path / "big.txt", text);
        git_index* index = nullptr;
        git_repository_index(&index, repository);
        // The file is staged, the index saved to disk, and a tree object written from that index
        // for the commit to point at.
        git_index_add_bypath(index, "big.txt");
        git_index_write(index);
        git_oid treeId {};
        git_index_write_tree(&treeId, index);
        git_index_free(index);
        git_tree* tree = nullptr;
        git_tree_lookup(&tree, repository, &treeId);
        git_signature* signature = nullptr;
        git_signature_new(&signature, "Bench", "bench@example.invalid", 1700000000, 0);
        git_oid commitId {};
        // With no parents this is the first commit, and naming HEAD moves the current branch to
        // it, so that HEAD^{tree} can be resolved later.
        git_commit_create(&commitId, repository, "HEAD", signature, signature, nullptr, "first", tree, 0, nullptr);
        git_signature_free(signature);
        git_tree_free(tree);
        std::string changed;
        for (int i = 0; i < 10000; ++i)
            changed += "line " + std::to_string(i) + (i % 100 == 50 ? " changed\n" : " of the file\n");
        // Only the working file is overwritten; HEAD and the index keep the first text, which
        // gives the diff its content.
        WriteFile(scratch.path / "big.txt", changed);
    }
    ~ChangedRepository()
    {
        git_repository_free(repository);
        git_libgit2_shutdown();
    }
};

// The print callback also receives file headers, hunk headers and deletions, so only lines of
// addition origin are counted, 100 for this repository. Returning anything but 0 would stop the
// printing.
int CountLine(const git_diff_delta*, const git_diff_hunk*, const git_diff_line* line, void* payload)
{
    *static_cast<int*>(payload) += line->origin == GIT_DIFF_LINE_ADDITION;
    return 0;
}

} // namespace

static void KavGitFileChanges_Baseline(benchmark::State& state)
{
    ChangedRepository repo;
    git_object* tree = nullptr;
    // Resolved once outside the loop, so a pass pays for the diff alone.
    git_revparse_single(&tree, repo.repository, "HEAD^{tree}");
    const char* path = "big.txt";
    for (auto _ : state) {
        git_diff_options options = GIT_DIFF_OPTIONS_INIT;
        options.flags = GIT_DIFF_SKIP_BINARY_CHECK;
        options.context_lines = 0;
        options.interhunk_lines = 0;
        options.pathspec = { const_cast<char**>(&path), 1 };
        git_diff* diff = nullptr;
        git_diff_tree_to_workdir(&diff, repo.repository, reinterpret_cast<git_tree*>(tree), &options);
        int added = 0;
        git_diff_print(diff, GIT_DIFF_FORMAT_PATCH, CountLine, &added);
        git_diff_free(diff);
        benchmark::DoNotOptimize(added);
    }
    git_object_free(tree);
}
BENCHMARK(KavGitFileChanges_Baseline)->Name("KavGitFileChanges/Baseline");

// The HEAD tree is cached per commit, so a pass costs the diff and its lines.
static void KavGitFileChanges_Subject(benchmark::State& state)
{
    ChangedRepository repo;
    Kav::GitDiff diff;
    diff.open(repo.scratch.path.string());
    for (auto _ : state) {
        Kav::FileChanges changes = diff.collectFileChanges("big.txt");
        benchmark::DoNotOptimize(changes.addedLines.data());
    }
    state.SetLabel("limit=1.2");
}
BENCHMARK(KavGitFileChanges_Subject)->Name("KavGitFileChanges/Subject");

namespace {

// 20,000 files in 200 folders.
struct FileTreeOnDisk {
    Scratch scratch;
    FileTreeOnDisk()
    {
        // The first file of a folder makes the folder through WriteFile, and the other 99 find it
        // there. The files are empty, as only the walk is measured.
        for (int folder = 0; folder < 200; ++folder)
            for (int file = 0; file < 100; ++file)
                WriteFile(scratch.path / ("folder" + std::to_string(folder)) / ("File" + std::to_string(file) + ".cpp"), "");
    }
};

} // namespace

static void KavFinderScan_Baseline(benchmark::State& state)
{
    FileTreeOnDisk tree;
    for (auto _ : state) {
        size_t files = 0;
        // The iterator also yields the 200 folders; counting regular files alone ends at 20,000.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.scratch.path))
            files += entry.is_regular_file();
        benchmark::DoNotOptimize(files);
    }
}
BENCHMARK(KavFinderScan_Baseline)->Name("KavFinderScan/Baseline")->Unit(benchmark::kMillisecond);

static void KavFinderScan_Subject(benchmark::State& state)
{
    FileTreeOnDisk tree;
    Kav::KavContext context;
    // Has to come before the file services are asked for, and stays outside the timed loop.
    context.ensureServicesInitialized();
    Kav::FileFinder& finder = *context.getFileServices()->getFileFinder();
    for (auto _ : state)
        finder.scanDirectory(tree.scratch.path.string());
    state.SetLabel("limit=1.5");
}
BENCHMARK(KavFinderScan_Subject)->Name("KavFinderScan/Subject")->Unit(benchmark::kMillisecond);
