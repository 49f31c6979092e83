// A program built with every protection turned off, for the hardening
// check to refuse: a buffer for the stack guard and a copy the C library
// could check.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    char name[64];
    std::strcpy(name, argc > 0 ? argv[0] : "");
    std::puts(name);
    return 0;
}
