// Reads one JSON document from standard input, validates it strictly and
// prints a summary of what it contains. Exit status 0 for a valid document,
// 1 (with the error on standard output) for an invalid one.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { MAX_DEPTH = 200 };

struct parser {
    const unsigned char* p;
    const unsigned char* start;
    const unsigned char* end;
    const char* error;
    long objects, arrays, strings, keys, numbers, integers, trues, falses, nulls;
    int depth, max_depth;
    size_t longest_string;  // decoded UTF-8 bytes
    int64_t integer_sum;    // wraps; integers only
    double number_sum;
};

static int fail(struct parser* ps, const char* message) {
    if (!ps->error) ps->error = message;
    return 0;
}

static void skip_ws(struct parser* ps) {
    while (ps->p < ps->end && (*ps->p == ' ' || *ps->p == '\t' || *ps->p == '\n' || *ps->p == '\r')) ps->p++;
}

static int literal(struct parser* ps, const char* word) {
    size_t n = strlen(word);
    if ((size_t)(ps->end - ps->p) < n || memcmp(ps->p, word, n) != 0) return fail(ps, "invalid literal");
    ps->p += n;
    return 1;
}

static int hex4(struct parser* ps, unsigned* out) {
    unsigned v = 0;
    for (int i = 0; i < 4; i++) {
        if (ps->p >= ps->end) return fail(ps, "truncated \\u escape");
        unsigned char c = *ps->p++;
        v <<= 4;
        if (c >= '0' && c <= '9') v |= c - '0';
        else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v |= c - 'A' + 10;
        else return fail(ps, "bad hex digit in \\u escape");
    }
    *out = v;
    return 1;
}

static size_t utf8_len(unsigned cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// Checks one UTF-8 sequence starting at p; returns its length or 0.
static size_t utf8_seq(const unsigned char* p, const unsigned char* end) {
    unsigned char b = p[0];
    size_t need;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) need = 1;
    else if (b >= 0xE0 && b <= 0xEF) { need = 2; if (b == 0xE0) lo = 0xA0; if (b == 0xED) hi = 0x9F; }
    else if (b >= 0xF0 && b <= 0xF4) { need = 3; if (b == 0xF0) lo = 0x90; if (b == 0xF4) hi = 0x8F; }
    else return 0;
    if ((size_t)(end - p) <= need) return 0;
    for (size_t i = 1; i <= need; i++) {
        unsigned char c = p[i];
        if (c < (i == 1 ? lo : 0x80) || c > (i == 1 ? hi : 0xBF)) return 0;
    }
    return need + 1;
}

static int string(struct parser* ps, int is_key) {
    ps->p++;  // opening quote
    size_t len = 0;
    for (;;) {
        if (ps->p >= ps->end) return fail(ps, "unterminated string");
        unsigned char c = *ps->p;
        if (c == '"') { ps->p++; break; }
        if (c < 0x20) return fail(ps, "control character in string");
        if (c == '\\') {
            ps->p++;
            if (ps->p >= ps->end) return fail(ps, "unterminated string");
            unsigned char e = *ps->p++;
            if (e == 'u') {
                unsigned cp;
                if (!hex4(ps, &cp)) return 0;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    unsigned lo;
                    if (ps->end - ps->p < 2 || ps->p[0] != '\\' || ps->p[1] != 'u') return fail(ps, "lone surrogate");
                    ps->p += 2;
                    if (!hex4(ps, &lo)) return 0;
                    if (lo < 0xDC00 || lo > 0xDFFF) return fail(ps, "lone surrogate");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    return fail(ps, "lone surrogate");
                }
                len += utf8_len(cp);
            } else if (strchr("\"\\/bfnrt", e) && e != 0) {
                len++;
            } else {
                return fail(ps, "bad escape");
            }
        } else if (c < 0x80) {
            ps->p++;
            len++;
        } else {
            size_t n = utf8_seq(ps->p, ps->end);
            if (!n) return fail(ps, "invalid UTF-8");
            ps->p += n;
            len += n;
        }
    }
    if (is_key) ps->keys++;
    else ps->strings++;
    if (len > ps->longest_string) ps->longest_string = len;
    return 1;
}

static int digits(struct parser* ps) {
    const unsigned char* s = ps->p;
    while (ps->p < ps->end && *ps->p >= '0' && *ps->p <= '9') ps->p++;
    return ps->p > s;
}

static int number(struct parser* ps) {
    const unsigned char* s = ps->p;
    int integral = 1;
    if (*ps->p == '-') ps->p++;
    if (ps->p < ps->end && *ps->p == '0') ps->p++;
    else if (!digits(ps)) return fail(ps, "bad number");
    if (ps->p < ps->end && *ps->p == '.') {
        ps->p++;
        integral = 0;
        if (!digits(ps)) return fail(ps, "bad fraction");
    }
    if (ps->p < ps->end && (*ps->p == 'e' || *ps->p == 'E')) {
        ps->p++;
        integral = 0;
        if (ps->p < ps->end && (*ps->p == '+' || *ps->p == '-')) ps->p++;
        if (!digits(ps)) return fail(ps, "bad exponent");
    }
    char buf[64];
    size_t n = (size_t)(ps->p - s);
    if (n >= sizeof buf) n = sizeof buf - 1;
    memcpy(buf, s, n);
    buf[n] = 0;
    ps->numbers++;
    ps->number_sum += strtod(buf, NULL);
    if (integral) {
        ps->integers++;
        ps->integer_sum = (int64_t)((uint64_t)ps->integer_sum + (uint64_t)strtoll(buf, NULL, 10));
    }
    return 1;
}

static int value(struct parser* ps);

static int container(struct parser* ps, int is_object) {
    if (++ps->depth > MAX_DEPTH) return fail(ps, "nesting too deep");
    if (ps->depth > ps->max_depth) ps->max_depth = ps->depth;
    if (is_object) ps->objects++;
    else ps->arrays++;
    const unsigned char close = is_object ? '}' : ']';
    ps->p++;
    skip_ws(ps);
    if (ps->p < ps->end && *ps->p == close) {
        ps->p++;
        ps->depth--;
        return 1;
    }
    for (;;) {
        skip_ws(ps);
        if (is_object) {
            if (ps->p >= ps->end || *ps->p != '"') return fail(ps, "expected a key");
            if (!string(ps, 1)) return 0;
            skip_ws(ps);
            if (ps->p >= ps->end || *ps->p != ':') return fail(ps, "expected ':'");
            ps->p++;
        }
        if (!value(ps)) return 0;
        skip_ws(ps);
        if (ps->p < ps->end && *ps->p == ',') { ps->p++; continue; }
        if (ps->p < ps->end && *ps->p == close) { ps->p++; break; }
        return fail(ps, is_object ? "expected ',' or '}'" : "expected ',' or ']'");
    }
    ps->depth--;
    return 1;
}

static int value(struct parser* ps) {
    skip_ws(ps);
    if (ps->p >= ps->end) return fail(ps, "unexpected end of input");
    switch (*ps->p) {
    case '{': return container(ps, 1);
    case '[': return container(ps, 0);
    case '"': return string(ps, 0);
    case 't': ps->trues++; return literal(ps, "true");
    case 'f': ps->falses++; return literal(ps, "false");
    case 'n': ps->nulls++; return literal(ps, "null");
    default:
        if (*ps->p == '-' || (*ps->p >= '0' && *ps->p <= '9')) return number(ps);
        return fail(ps, "unexpected character");
    }
}

static unsigned char* read_all(FILE* f, size_t* size) {
    size_t cap = 4096, n = 0;
    unsigned char* buf = malloc(cap);
    for (;;) {
        if (!buf) return NULL;
        n += fread(buf + n, 1, cap - n, f);
        if (n < cap) break;
        cap *= 2;
        buf = realloc(buf, cap);
    }
    *size = n;
    return buf;
}

int main(void) {
    size_t size = 0;
    unsigned char* text = read_all(stdin, &size);
    if (!text) {
        puts("error: out of memory");
        return 2;
    }
    struct parser ps = {0};
    ps.p = ps.start = text;
    ps.end = text + size;
    if (value(&ps)) {
        skip_ws(&ps);
        if (ps.p != ps.end) fail(&ps, "trailing characters");
    }
    if (ps.error) {
        printf("error: %s at byte %ld\n", ps.error, (long)(ps.p - ps.start));
        free(text);
        return 1;
    }
    printf("bytes %zu\n", size);
    printf("objects %ld\narrays %ld\nkeys %ld\nstrings %ld\n", ps.objects, ps.arrays, ps.keys, ps.strings);
    printf("numbers %ld (integers %ld)\n", ps.numbers, ps.integers);
    printf("true %ld false %ld null %ld\n", ps.trues, ps.falses, ps.nulls);
    printf("max depth %d\nlongest string %zu\n", ps.max_depth, ps.longest_string);
    printf("integer sum %lld\nnumber sum %.17g\n", (long long)ps.integer_sum, ps.number_sum);
    free(text);
    return 0;
}
