// The runner's test fixture: the runner called in-process on the stand-in
// library with settings of its own, and readers for what it writes.
#pragma once

#include <gtest/gtest.h>
#include <json/value.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ConsoleText.h"
#include "TestFiles.h"

namespace tavo::test_support {

extern const std::string kDevKey;

void SetEnvironment(const char* name, const std::string& value);
void ClearEnvironment(const char* name);

std::string DecodeBase64(const std::string& text);
std::vector<Json::Value> TranscriptLines(const std::filesystem::path& path);
// A JSON report the runner wrote, read strictly; a failure names the file.
Json::Value ReadJsonReport(const std::filesystem::path& path);

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

class Runner : public ::testing::Test {
  protected:
    Runner();
    ~Runner() override;

    // Runs the runner; with the stand-in library unless told otherwise.
    RunResult run(std::vector<std::string> args, bool withLibrary = true);

    [[nodiscard]] std::filesystem::path transcript() const { return m_folder.path() / "t.jsonl"; }

    TemporaryFolder m_folder;
    // The environment the runner's settings see; nothing of the process's own.
    std::map<std::string, std::string> m_environment;
    // Which of the runner's streams it is told are terminals.
    cli::StandardTerminals m_terminals;
};

}  // namespace tavo::test_support
