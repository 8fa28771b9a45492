// A WASI program in the manner of the metric parsers that plug-ins run: reads
// InfluxDB line protocol from standard input line by line (stdio), parses
// measurement, tags, fields and timestamp with their escapes, and writes each
// metric back as one JSON line on standard output. Standard error gets
// "checksum N" over everything parsed.
//
//   line_protocol --generate LINES   writes LINES lines of sample input
//   line_protocol [--expect N]       parses standard input; with --expect,
//                                    exits with 3 unless the checksum is N
//
// Built for wasm32-wasi it is the standard-input benchmark; built natively it
// makes the input and the expected checksum.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define LINE_MAX_BYTES 4096
#define OUT_MAX_BYTES (4 * LINE_MAX_BYTES)

static uint32_t xorshift32(uint32_t* state) {
    uint32_t x = *state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return *state = x;
}

// ------------------------------------------------------------ generator

static const char* const kMeasurements[] = {"cpu", "mem", "disk", "net", "http_requests", "kafka consumer"};
static const char* const kHosts[] = {"web-01", "web-02", "db-primary", "cache,eu", "edge 7", "build-runner-12"};
static const char* const kRegions[] = {"eu-west-1", "us-east-2", "ap-south-1"};
static const char* const kFields[] = {"usage_user", "usage_system", "bytes_in", "bytes_out", "latency", "errors",
                                      "healthy", "message"};

static void put_escaped(FILE* out, const char* s, const char* specials) {
    for (; *s; ++s) {
        if (strchr(specials, *s)) fputc('\\', out);
        fputc(*s, out);
    }
}

static void generate(long lines) {
    uint32_t seed = 0x2545F491u;
    for (long n = 0; n < lines; ++n) {
        put_escaped(stdout, kMeasurements[xorshift32(&seed) % 6], ", ");
        fputs(",host=", stdout);
        put_escaped(stdout, kHosts[xorshift32(&seed) % 6], ",= ");
        fputs(",region=", stdout);
        fputs(kRegions[xorshift32(&seed) % 3], stdout);
        int fields = 1 + (int)(xorshift32(&seed) % 6);
        for (int f = 0; f < fields; ++f) {
            fputc(f ? ',' : ' ', stdout);
            fputs(kFields[(f + n) % 8], stdout);
            fputc('=', stdout);
            uint32_t r = xorshift32(&seed);
            switch (r % 4) {
                case 0: printf("%u.%03u", r % 100000, (r >> 7) % 1000); break;
                case 1: printf("%ui", r % 1000000); break;
                case 2: fputs(r & 16 ? "true" : "false", stdout); break;
                default: printf("\"request %u took \\\"%ums\\\"\"", r % 977, (r >> 9) % 5000); break;
            }
        }
        printf(" %lld\n", 1700000000000000000LL + (long long)n * 1000000LL);
    }
}

// ------------------------------------------------------------ parser

struct Out {
    char buf[OUT_MAX_BYTES];
    size_t len;
};

static void out_char(struct Out* o, char c) { o->buf[o->len++] = c; }
static void out_str(struct Out* o, const char* s, size_t n) {
    memcpy(o->buf + o->len, s, n);
    o->len += n;
}
static void out_u64(struct Out* o, uint64_t v) {
    char tmp[20];
    int n = 0;
    do {
        tmp[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    while (n) out_char(o, tmp[--n]);
}
// Copies an escaped token as a JSON string body; returns the end of the token.
static const char* out_token(struct Out* o, const char* p, const char* stops, uint32_t* h) {
    out_char(o, '"');
    while (*p && !strchr(stops, *p)) {
        if (*p == '\\' && p[1]) p++;
        if (*p == '"' || *p == '\\') out_char(o, '\\');
        *h = (*h ^ (uint8_t)*p) * 16777619u;
        out_char(o, *p++);
    }
    out_char(o, '"');
    return p;
}

// Parses one line into `o`; returns 0 on a syntax error.
static int parse_line(const char* p, struct Out* o, uint32_t* h) {
    o->len = 0;
    out_str(o, "{\"name\":", 8);
    p = out_token(o, p, ", \n", h);
    out_str(o, ",\"tags\":{", 9);
    int first = 1;
    while (*p == ',') {
        if (!first) out_char(o, ',');
        first = 0;
        p = out_token(o, p + 1, "=, \n", h);
        if (*p != '=') return 0;
        out_char(o, ':');
        p = out_token(o, p + 1, ", \n", h);
    }
    if (*p != ' ') return 0;
    out_str(o, "},\"fields\":{", 12);
    first = 1;
    do {
        if (!first) out_char(o, ',');
        first = 0;
        p = out_token(o, p + 1, "=, \n", h);
        if (*p++ != '=') return 0;
        out_char(o, ':');
        if (*p == '"') {
            p = out_token(o, p + 1, "\"", h);
            if (*p++ != '"') return 0;
        } else if (*p == 't' || *p == 'f') {
            int v = *p == 't';
            const char* word = v ? "true" : "false";
            size_t n = strlen(word);
            if (strncmp(p, word, n) != 0) return 0;
            out_str(o, word, n);
            p += n;
            *h = (*h ^ (uint32_t)v) * 16777619u;
        } else {
            // Integers end in 'i'; floats are digits, a point and digits.
            const char* start = p;
            uint64_t whole = 0, frac = 0;
            int digits = 0, frac_digits = 0;
            while (*p >= '0' && *p <= '9') whole = whole * 10 + (uint64_t)(*p++ - '0'), digits++;
            if (*p == 'i') {
                p++;
                out_u64(o, whole);
            } else {
                if (*p == '.') {
                    p++;
                    while (*p >= '0' && *p <= '9') frac = frac * 10 + (uint64_t)(*p++ - '0'), frac_digits++;
                }
                double v = (double)whole;
                double scale = 1;
                for (int i = 0; i < frac_digits; ++i) scale *= 10;
                v += (double)frac / scale;
                out_str(o, start, (size_t)(p - start));
                *h = (*h ^ (uint32_t)(v * 8)) * 16777619u;
            }
            if (!digits) return 0;
            *h = (*h ^ (uint32_t)whole) * 16777619u;
        }
    } while (*p == ',');
    if (*p != ' ') return 0;
    p++;
    uint64_t ts = 0;
    while (*p >= '0' && *p <= '9') ts = ts * 10 + (uint64_t)(*p++ - '0');
    if (*p != '\n' && *p) return 0;
    out_str(o, "},\"time\":", 9);
    out_u64(o, ts);
    out_str(o, "}\n", 2);
    *h = (*h ^ (uint32_t)ts ^ (uint32_t)(ts >> 32)) * 16777619u;
    return 1;
}

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "--generate") == 0) {
        generate(atol(argv[2]));
        return 0;
    }
    int check = argc == 3 && strcmp(argv[1], "--expect") == 0;
    if (argc != 1 && !check) {
        fputs("usage: line_protocol --generate LINES | line_protocol [--expect CHECKSUM]\n", stderr);
        return 2;
    }
    static char line[LINE_MAX_BYTES];
    static struct Out out;
    uint32_t h = 2166136261u;
    long lines = 0;
    while (fgets(line, sizeof line, stdin)) {
        lines++;
        if (!parse_line(line, &out, &h)) {
            fprintf(stderr, "line %ld: syntax error\n", lines);
            return 1;
        }
        fwrite(out.buf, 1, out.len, stdout);
    }
    fflush(stdout);
    fprintf(stderr, "checksum %u\n", h);
    if (check && strtoul(argv[2], NULL, 10) != h) return 3;
    return 0;
}
