// The simulator fixture: configuration, database, console processes.
#include "SimulatorFixture.h"

#include <fcntl.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "JsonText.h"

// POSIX defines environ, but no standard header declares it, so it is declared here for console()
// to copy.
extern char** environ;

namespace tavo::simulator_test {

namespace {

// The JSON is assembled by hand with no escaping, so the keys, terminal numbers and timings must
// hold no quotes or backslashes; the merchant has two terminals, the first keyed with kDevKey and
// kOtherTerminal keyed with kOtherDevKey.
std::string ConfigText(const SimulatorTimings& timings) {
    std::ostringstream text;
    text << "{\n  \"institutions\": [{\"organizationNo\": \"517\", \"merchants\": [{\n"
         << "    \"merchantId\": \"800290000000457\", \"name\": \"测试商户\", \"operators\": "
            "[\"000001\"],\n"
         << "    \"terminals\": [{\"terminalId\": \"95007268\", \"devKey\": \"" << kDevKey
         << "\"},\n"
         << "                  {\"terminalId\": \"" << kOtherTerminal << "\", \"devKey\": \""
         << kOtherDevKey << "\"}]}]}],\n"
         << "  \"customerPayDelayMs\": " << timings.customerPayDelayMs << ",\n"
         << "  \"confirmationDelayMs\": " << timings.confirmationDelayMs << ",\n"
         << "  \"timeoutSettleDelayMs\": " << timings.timeoutSettleDelayMs << ",\n"
         << "  \"syncWaitMs\": " << timings.syncWaitMs << ",\n"
         << "  \"syncPollMs\": " << timings.syncPollMs << "\n}\n";
    return text.str();
}

// Reads both pipes to their end, so that neither child stream can fill up.
void Drain(int outFd, int errFd, std::string& out, std::string& err) {
    // A child that fills one pipe while the parent reads only the other would block both forever,
    // so both are polled until each reaches end of file.
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* targets[2] = {&out, &err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP and POLLERR also lead to a read, which then returns 0 or -1 and closes that
            // end; poll ignores an entry whose fd is negative, so a closed stream is not polled
            // again.
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                targets[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

// The configuration exists from construction on, so console() can run at once.
SimulatorFixture::SimulatorFixture(const SimulatorTimings& timings) { writeConfig(timings); }

// Each console run is a process that reads the file anew, so a rewrite takes effect from the next
// run on, while the database and its orders stay.
void SimulatorFixture::writeConfig(const SimulatorTimings& timings) {
    m_folder.write("simulator.json", ConfigText(timings));
}

ConsoleRun SimulatorFixture::console(const std::vector<std::string>& args) const {
    const std::string program = std::string(TAVO_BIN_DIR) + "/tavoRelixCli";
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());

    // The child gets this process's environment with the simulator's
    // variables replaced, and a home of its own so that no user file counts.
    std::map<std::string, std::string> variables;
    // Each entry is split at its first '=', so values may contain '='; an entry without one is
    // dropped.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const auto equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // Every inherited TAVORELIX_ variable is removed, so the caller's own settings cannot steer
    // the child; only the database and the configuration are set again.
    for (auto it = variables.begin(); it != variables.end();) {
        it = it->first.rfind("TAVORELIX_", 0) == 0 ? variables.erase(it) : std::next(it);
    }
    variables["TAVORELIX_SIM_DB"] = database().string();
    variables["TAVORELIX_SIM_CONFIG"] = config().string();
    variables["HOME"] = m_folder.path().string();
    variables["XDG_CONFIG_HOME"] = (m_folder.path() / "config").string();
    variables["XDG_DATA_HOME"] = (m_folder.path() / "data").string();
    // The test's own variables are applied last and replace even the fixture's.
    for (const auto& [name, value] : environment) variables[name] = value;

    std::vector<std::string> envText;
    for (const auto& [name, value] : variables) envText.push_back(name + "=" + value);
    // The pointers borrow the strings' buffers, which stay put because neither vector changes
    // after this point and both live until execve.
    std::vector<char*> argvPointers;
    for (auto& arg : argv) argvPointers.push_back(arg.data());
    argvPointers.push_back(nullptr);
    std::vector<char*> envPointers;
    for (auto& text : envText) envPointers.push_back(text.data());
    envPointers.push_back(nullptr);

    int outPipe[2];
    int errPipe[2];
    // O_CLOEXEC closes all four pipe ends in the child at exec; the copies that dup2 makes on 1
    // and 2 carry no close-on-exec flag and survive.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    const pid_t child = fork();
    if (child == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        execve(program.c_str(), argvPointers.data(), envPointers.data());
        // 127 reports a failed execve; _exit skips the copied process's exit handlers and buffered
        // output.
        _exit(127);
    }
    // The parent must drop its write ends, otherwise Drain never sees end of file.
    close(outPipe[1]);
    close(errPipe[1]);
    ConsoleRun run;
    Drain(outPipe[0], errPipe[0], run.out, run.err);
    int status = 0;
    waitpid(child, &status, 0);
    // -1 when the child did not exit normally, as when a signal ended it.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    // Each press prints the output box and a line feed; the boxes that the
    // simulator fills end in a line feed and hold no empty line.
    std::size_t start = 0;
    // Worked through "{a}\n\n\n{b}\n\n": the first box is "{a}\n", up to the first of its two line
    // feeds; the lone '\n' at offset 5 is an empty box with a null answer, and "{b}\n" follows.
    while (start < run.out.size()) {
        if (run.out[start] == '\n') {  // an empty box
            run.boxes.emplace_back();
            run.answers.emplace_back();
            ++start;
            continue;
        }
        const auto end = run.out.find("\n\n", start);
        const std::size_t stop = end == std::string::npos ? run.out.size() : end + 1;
        run.boxes.push_back(run.out.substr(start, stop - start));
        run.answers.push_back(ParseBox(run.boxes.back()));
        // start skips the second line feed of the pair, which the press printed after the box.
        start = stop + 1;
    }
    return run;
}

// Opens read-only so a count never changes the store; -1 stands for any failure to open, prepare
// or step to a first row, and only column 0 of that row is read.
std::int64_t SimulatorFixture::count(const std::string& sql) const {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite may hand back a handle even when the open fails, and it must still be closed.
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt* statement = nullptr;
    std::int64_t value = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        value = sqlite3_column_int64(statement, 0);
    }
    // Finalizing a null statement does nothing, so this also serves when prepare failed.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

void SimulatorFixture::useInThisProcess() const {
    // The third argument 1 overwrites any existing value; nothing restores the previous ones.
    setenv("TAVORELIX_SIM_DB", database().c_str(), 1);
    setenv("TAVORELIX_SIM_CONFIG", config().c_str(), 1);
}

Json::Value ParseBox(const std::string& utf8) {
    // As JsonCpp reads by default: what follows the value is not looked at.
    support::JsonRules rules = support::kTolerantJson;
    // The blank line or any text after the value is not looked at.
    rules.afterValue = support::JsonAfterValue::Ignored;
    return support::ReadJson(utf8, rules).value.value_or(Json::Value());
}

}  // namespace tavo::simulator_test
