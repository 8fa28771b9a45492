// With an argument N, runs N rounds of a small mixing loop and prints the
// result; without one it never stops, for testing deadlines and fuel.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static uint32_t mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    return x ^ (x >> 16);
}

int main(int argc, char** argv) {
    volatile uint32_t acc = 1;
    if (argc > 1) {
        unsigned long rounds = strtoul(argv[1], NULL, 10);
        for (unsigned long i = 0; i < rounds; i++) acc = mix(acc + (uint32_t)i);
        printf("rounds %lu acc %08lx\n", rounds, (unsigned long)acc);
        return 0;
    }
    for (;;) acc = mix(acc);
}
