// A module built with the C library for WASI, as real plug-ins are: copies
// standard input to standard output through stdio; a request that starts
// with "exit " ends with that status after a line on standard error.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
    static char buffer[1 << 16];
    size_t size = fread(buffer, 1, sizeof buffer - 1, stdin);
    buffer[size] = '\0';
    if (strncmp(buffer, "exit ", 5) == 0) {
        fprintf(stderr, "asked to exit with %d\n", atoi(buffer + 5));
        return atoi(buffer + 5);
    }
    fwrite(buffer, 1, size, stdout);
    return 0;
}
