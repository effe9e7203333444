/*
 * Declares a throwaway git repository and a text generator for the git tests, which use them to
 * set up a known history and then change the working tree or the index against it.
 */
#pragma once

#include <filesystem>
#include <string>

#include <git2.h>

#include "Support/TestSupport.h"

namespace Kav::Testing {

// A repository in a temporary directory, written and committed through libgit2.
class FixtureRepository {
public:
    FixtureRepository();
    ~FixtureRepository();
    // Not copyable, because the destructor frees the raw repository handle and a copy would free
    // it twice.
    FixtureRepository(const FixtureRepository&) = delete;
    FixtureRepository& operator=(const FixtureRepository&) = delete;

    std::filesystem::path root() const { return directory.Path(); }
    void write(const std::string& relativePath, const std::string& text) const;
    void remove(const std::string& relativePath) const;
    void stage(const std::string& relativePath) const;
    void unstage(const std::string& relativePath) const;
    void commit(const std::string& message) const;

private:
    void editIndex(const std::string& relativePath, bool add) const;

    Tovin::Testing::TempDirectory directory;
    git_repository* repository = nullptr;
};

// "line 1\n" .. "line <count>\n".
std::string NumberedLines(int count);

} // namespace Kav::Testing
