// Writes a line to each output stream, then exits with the status given as
// the first argument (42 by default) through exit() from a nested call.
#include <stdio.h>
#include <stdlib.h>

static void finish(int status) {
    printf("exiting with %d\n", status);
    exit(status);
}

int main(int argc, char** argv) {
    printf("argc %d\n", argc);
    for (int i = 1; i < argc; i++) printf("argv[%d] %s\n", i, argv[i]);
    fprintf(stderr, "a line on standard error\n");
    finish(argc > 1 ? atoi(argv[1]) : 42);
    return 0;
}
