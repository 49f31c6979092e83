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
