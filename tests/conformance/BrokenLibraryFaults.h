// The broken library's faults that need threads and clocks. They live in a
// source of their own: the headers that bring those declare the C library's
// revoke(), which the library's own revoke entry would clash with.
#pragma once

// Never returns.
void HangForever();

// Writes value at where 40 ms from now, from another thread.
void ChangeSoon(char* where, char value);

// Writes through a null pointer 100 ms from now, from another thread.
void CrashSoon();

#if !defined(_WIN32)
// Starts a process that sleeps until it is killed; answers
// {"entry" : "getVersionA", "child" : PID}.
const char* StartLingeringChild();
#endif

// The soak faults: a block of bytes never freed, a handle (a descriptor on
// POSIX) never closed, a thread that never ends, and a busy wait.
void LeakMemory(unsigned long bytes);
void LeakHandle();
void LeakThread();
void SpinMicroseconds(unsigned long micros);
