/* The least a library host can do: start, load the library as the host
 * loads it (every symbol bound at once, kept to itself) and end. Written in
 * C, so that no language runtime of its own starts with it; the time it
 * takes is the floor of what hosting adds to a one-shot run. */
#include <dlfcn.h>
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: load_only LIBRARY\n");
        return 2;
    }
    if (dlopen(argv[1], RTLD_NOW | RTLD_LOCAL) == NULL) {
        fprintf(stderr, "load_only: %s\n", dlerror());
        return 1;
    }
    return 0;
}
