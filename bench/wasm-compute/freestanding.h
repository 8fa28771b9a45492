// Shared pieces of the compute benchmarks. Each benchmark defines
// `uint32_t run(void)`; built for wasm32 it becomes a module without imports
// that exports `_start` (does the work, traps if the result is wrong) and
// `checksum` (the result of the last run). Built natively it is a program
// that prints the checksum, which is where the expected values come from.
#pragma once

#include <stddef.h>
#include <stdint.h>

uint32_t run(void);

// The compiler may still emit calls to these for struct copies and the like.
void* memset(void* dst, int c, size_t n);
void* memcpy(void* dst, const void* src, size_t n);

static inline uint32_t xorshift32(uint32_t* state) {
    uint32_t x = *state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return *state = x;
}

#ifdef __wasm__

void* memset(void* dst, int c, size_t n) {
    unsigned char* d = dst;
    while (n--) *d++ = (unsigned char)c;
    return dst;
}

void* memcpy(void* dst, const void* src, size_t n) {
    unsigned char* d = dst;
    const unsigned char* s = src;
    while (n--) *d++ = *s++;
    return dst;
}

static uint32_t last_result;

// Exported in this order so that `wasm-interp --run-all-exports` runs the
// work first and then prints its checksum.
__attribute__((export_name("_start"))) void _start(void) {
    last_result = run();
    if (last_result != EXPECTED_CHECKSUM) __builtin_trap();
}

__attribute__((export_name("checksum"))) uint32_t checksum(void) { return last_result; }

#else

#include <stdio.h>

int main(void) {
    uint32_t r = run();
    printf("%u\n", r);
    return r == EXPECTED_CHECKSUM ? 0 : 1;
}

#endif
