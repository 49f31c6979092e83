// A payment library that has only getVersionA and orderQueryA, and whose
// getVersionA answers a fixed document: for the tests of missing entries.
// It defines no revoke(), so a binding that also searched the C library
// would find the wrong one.
#include "EntryPoints.h"

#if defined(_WIN32)
#define PARTIAL_EXPORT extern "C"  // exported by ordinal through the .def file
#else
#define PARTIAL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

PARTIAL_EXPORT const char* TAVORELIX_CALL getVersionA() { return "{\"partial\":true}"; }

PARTIAL_EXPORT const char* TAVORELIX_CALL orderQueryA(const char*) { return "partial answer"; }
