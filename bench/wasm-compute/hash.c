// Checksums over a 1 MiB pseudo-random buffer: FNV-1a (64-bit), table-driven
// CRC-32 and a multiply-rotate word hash, several rounds each.
// Full size runs about 2.5 s under Node.js; the short variant (for the
// slow engines) does a twentieth of the rounds.
#ifdef WM_BENCH_SHORT
#define ROUNDS 24
#define EXPECTED_CHECKSUM 173945135u
#else
#define ROUNDS 480
#define EXPECTED_CHECKSUM 1339278790u
#endif
#include "freestanding.h"

#define BUF_SIZE (1u << 20)

static uint8_t buf[BUF_SIZE];
static uint32_t crc_table[256];

static uint32_t rotl(uint32_t x, int r) { return x << r | x >> (32 - r); }

uint32_t run(void) {
    uint32_t seed = 0x9e3779b9u;
    for (uint32_t i = 0; i < BUF_SIZE; i += 4) {
        uint32_t x = xorshift32(&seed);
        buf[i] = (uint8_t)x;
        buf[i + 1] = (uint8_t)(x >> 8);
        buf[i + 2] = (uint8_t)(x >> 16);
        buf[i + 3] = (uint8_t)(x >> 24);
    }
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
        crc_table[i] = c;
    }

    uint64_t fnv = 0xcbf29ce484222325u;
    uint32_t crc = 0xffffffffu;
    uint32_t words = 0;
    for (int r = 0; r < ROUNDS; r++) {
        for (uint32_t i = 0; i < BUF_SIZE; i++) fnv = (fnv ^ buf[i]) * 0x100000001b3u;
        for (uint32_t i = 0; i < BUF_SIZE; i++) crc = crc_table[(crc ^ buf[i]) & 0xff] ^ (crc >> 8);
        for (uint32_t i = 0; i < BUF_SIZE; i += 4) {
            uint32_t k = (uint32_t)buf[i] | (uint32_t)buf[i + 1] << 8 | (uint32_t)buf[i + 2] << 16 |
                         (uint32_t)buf[i + 3] << 24;
            k = rotl(k * 0xcc9e2d51u, 15) * 0x1b873593u;
            words = rotl(words ^ k, 13) * 5 + 0xe6546b64u;
        }
    }
    return (uint32_t)(fnv ^ (fnv >> 32)) ^ ~crc ^ words;
}
