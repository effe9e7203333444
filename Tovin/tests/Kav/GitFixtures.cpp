/*
 * Builds small git repositories for the tests by driving libgit2 directly. Files are written to
 * the working tree, staged through the index, and committed from whatever the index holds, so
 * write and stage have to come before commit. A failing libgit2 call becomes an exception that
 * names the step.
 */
#include "GitFixtures.h"

#include <stdexcept>

#include "KavFixtures.h"

namespace Kav::Testing {

namespace {
    void Check(int result, const char* what)
    {
        // libgit2 returns 0 on success. The last error may be null, in which case "?" stands in
        // for its message.
        if (result != 0) {
            const git_error* error = git_error_last();
            throw std::runtime_error(std::string(what) + ": " + (error ? error->message : "?"));
        }
    }
}

FixtureRepository::FixtureRepository()
{
    // Has to precede the other libgit2 calls. The library counts its initialisations, so the
    // destructor's shutdown balances this one.
    git_libgit2_init();
    Check(git_repository_init(&repository, directory.Path().c_str(), 0), "init");
}

FixtureRepository::~FixtureRepository()
{
    // The handle must be released while the library is still initialised.
    git_repository_free(repository);
    git_libgit2_shutdown();
}

void FixtureRepository::write(const std::string& relativePath, const std::string& text) const
{
    const std::filesystem::path path = directory.Path() / relativePath;
    std::filesystem::create_directories(path.parent_path());
    WriteBytes(path, text);
}

// Touches the working tree alone; the index keeps its entry until unstage, which is how a test
// gets an unstaged deletion.
void FixtureRepository::remove(const std::string& relativePath) const { std::filesystem::remove(directory.Path() / relativePath); }

void FixtureRepository::stage(const std::string& relativePath) const { editIndex(relativePath, true); }

void FixtureRepository::unstage(const std::string& relativePath) const { editIndex(relativePath, false); }

void FixtureRepository::editIndex(const std::string& relativePath, bool add) const
{
    git_index* index = nullptr;
    Check(git_repository_index(&index, repository), "index");
    // Adding reads the file from the working tree, so it must exist there; removing works for a
    // file already deleted.
    Check(add ? git_index_add_bypath(index, relativePath.c_str()) : git_index_remove_bypath(index, relativePath.c_str()),
          add ? "add" : "remove");
    // Until this write the change exists in memory alone, and another handle on the same
    // repository would not see it.
    Check(git_index_write(index), "write index");
    git_index_free(index);
}

void FixtureRepository::commit(const std::string& message) const
{
    git_index* index = nullptr;
    Check(git_repository_index(&index, repository), "index");
    git_oid treeId {};
    // The tree is made from the index, so edits that were not staged stay out of the commit.
    Check(git_index_write_tree(&treeId, index), "write tree");
    git_index_free(index);
    git_tree* tree = nullptr;
    Check(git_tree_lookup(&tree, repository, &treeId), "tree");
    git_signature* signature = nullptr;
    // A fixed time keeps commit ids the same from run to run.
    Check(git_signature_new(&signature, "Kav Tests", "tests@example.invalid", 1700000000, 0), "signature");
    git_commit* parent = nullptr;
    git_oid headId {};
    // Failure is expected before the first commit, when HEAD has no target yet, so the result is
    // not passed to Check.
    const bool hasParent = git_reference_name_to_id(&headId, repository, "HEAD") == 0;
    if (hasParent)
        Check(git_commit_lookup(&parent, repository, &headId), "parent");
    const git_commit* parents[] = { parent };
    git_oid commitId {};
    // Naming "HEAD" moves the current branch to the new commit, or creates the branch on the first
    // one. With a parent count of 0 the null in parents is not read.
    Check(git_commit_create(&commitId, repository, "HEAD", signature, signature, nullptr, message.c_str(), tree,
                            hasParent ? 1 : 0, parents),
          "commit");
    git_commit_free(parent);
    git_signature_free(signature);
    git_tree_free(tree);
}

std::string NumberedLines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

} // namespace Kav::Testing
