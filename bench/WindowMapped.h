// The moment a program's first window is mapped, told the same way by the
// console's window and by the plain Qt dialog it is measured beside: one
// line on standard output with the CPU time and the memory so far, and the
// process ends there, as the launcher has its figure.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <QEvent>
#include <QObject>
#include <QWindow>
#include <cstdio>
#include <fstream>
#include <string>

namespace tavo::bench {

class WindowMapped final : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window != nullptr && window->isExposed()) Tell();
        }
        return false;
    }

  private:
    // The peak and present resident sizes in KiB, from the kernel's own account.
    static long StatusKib(const char* key) {
        std::ifstream status("/proc/self/status");
        std::string name;
        long kib = -1;
        while (status >> name) {
            if (name == key) {
                status >> kib;
                break;
            }
            status.ignore(4096, '\n');
        }
        return kib;
    }

    [[noreturn]] static void Tell() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const long cpuMicros = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000L +
                               usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
        std::printf("mapped cpu_us=%ld hwm_kib=%ld rss_kib=%ld anon_kib=%ld file_kib=%ld\n",
                    cpuMicros, StatusKib("VmHWM:"), StatusKib("VmRSS:"), StatusKib("RssAnon:"),
                    StatusKib("RssFile:"));
        std::fflush(stdout);
        _exit(0);
    }
};

}  // namespace tavo::bench
