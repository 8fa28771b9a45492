// Grows memory one MiB at a time up to a target (first argument, in MiB,
// default 64), touching every new page. Prints how far it got: exit status 0
// when the target was reached, 3 when a growth step was refused.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MIB (1024 * 1024)

// One more MiB of writable memory, or NULL when the limit is reached.
static unsigned char* grow_one_mib(void) {
#ifdef __wasm__
    size_t old_pages = __builtin_wasm_memory_grow(0, MIB / 65536);
    if (old_pages == (size_t)-1) return NULL;
    return (unsigned char*)(old_pages * 65536);
#else
    return malloc(MIB);
#endif
}

int main(int argc, char** argv) {
    int target = argc > 1 ? atoi(argv[1]) : 64;
    unsigned long checksum = 0;
    for (int i = 0; i < target; i++) {
        unsigned char* block = grow_one_mib();
        if (!block) {
            printf("growth refused after %d MiB\n", i);
            return 3;
        }
        memset(block, i & 0xff, MIB);
        checksum += block[MIB - 1] + block[i];
    }
    printf("grew %d MiB, checksum %lu\n", target, checksum);
    return 0;
}
