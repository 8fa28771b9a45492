// Fills a buffer from a seeded xorshift generator and prints three checksums
// of it: FNV-1a (64-bit), CRC-32 (IEEE) and Adler-32.
// Usage: hash [SIZE_BYTES [SEED]]
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static uint64_t fnv1a64(const uint8_t* p, size_t n) {
    uint64_t h = 0xcbf29ce484222325u;
    for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 0x100000001b3u;
    return h;
}

static uint32_t crc32(const uint8_t* p, size_t n) {
    static uint32_t table[256];
    if (!table[1]) {
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int k = 0; k < 8; k++) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
    }
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; i++) c = table[(c ^ p[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

static uint32_t adler32(const uint8_t* p, size_t n) {
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < n; i++) {
        a = (a + p[i]) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

int main(int argc, char** argv) {
    size_t size = argc > 1 ? (size_t)strtoul(argv[1], NULL, 10) : 1u << 20;
    uint64_t state = argc > 2 ? strtoull(argv[2], NULL, 10) : 1;
    if (state == 0) state = 1;
    uint8_t* buf = malloc(size ? size : 1);
    if (!buf) {
        fprintf(stderr, "hash: cannot allocate %zu bytes\n", size);
        return 2;
    }
    for (size_t i = 0; i < size; i++) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        buf[i] = (uint8_t)(state >> 24);
    }
    printf("size %zu\n", size);
    printf("fnv1a64 %016llx\n", (unsigned long long)fnv1a64(buf, size));
    printf("crc32 %08lx\n", (unsigned long)crc32(buf, size));
    printf("adler32 %08lx\n", (unsigned long)adler32(buf, size));
    free(buf);
    return 0;
}
