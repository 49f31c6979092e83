// The program's entry on Qt: the framework's start-up with this back end and
// the resources linked into the program, as WinMain is on Windows.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "QtWindowSystem.h"
#include "Resources.h"
#include "SystemText.h"
#include "WinApp.h"

namespace {

bool HasDisplay() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// Where a session has no XDG_RUNTIME_DIR (xvfb-run, ssh, cron), Qt makes
// up /tmp/runtime-USER and warns on every start; the same folder, made
// private first, is given to it, so a plain start prints nothing. A folder
// of that name that another user owns, or that others may enter, is left to
// Qt's own warning.
void GiveQtARuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0') return;
    const char* user = std::getenv("USER");
    const std::string name = user != nullptr && *user != '\0' ? user : std::to_string(getuid());
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("runtime-" + name)).string();
    mkdir(folder.c_str(), 0700);
    struct stat status {};
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != getuid() || (status.st_mode & 077) != 0) {
        return;
    }
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
    std::string answer;
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const auto status = tavo::framework::AnswerBeforeStart(args, answer)) {
        std::fputs(answer.c_str(), *status == 0 ? stdout : stderr);
        return *status;
    }
    // Without a display Qt would abort with a longer story; one line says it.
    if (!HasDisplay()) {
        const std::string program =
            argc > 0 ? tavo::text::PathToUtf8(std::filesystem::path(argv[0]).filename())
                     : "program";
        std::fprintf(
            stderr,
            "%s: no display to show the window on (DISPLAY is not set); run it under a virtual "
            "display, for example with xvfb-run\n",
            program.c_str());
        return 1;
    }
    GiveQtARuntimeFolder();
    QApplication application(argc, argv);
    tavo::framework::qt::QtWindowSystem windowSystem;
    return tavo::framework::AfxWinMain(windowSystem, &tavo::framework::ProgramResources());
}
