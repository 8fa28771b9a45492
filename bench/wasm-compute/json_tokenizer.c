// Generates a JSON document of about 1 MB (records with strings, escapes,
// numbers, literals and nesting) and tokenizes it several times, validating
// strings and number syntax and counting tokens by kind.
// Full size runs about 2.5 s under Node.js; the short variant (for the
// slow engines) does a twentieth of the rounds.
#ifdef WM_BENCH_SHORT
#define ROUNDS 30
#define EXPECTED_CHECKSUM 696629498u
#else
#define ROUNDS 600
#define EXPECTED_CHECKSUM 730168554u
#endif
#include "freestanding.h"

#define DOC_CAP (1536 * 1024)
#define RECORDS 5000

static char doc[DOC_CAP];
static uint32_t doc_len;

static void put(const char* s) {
    while (*s) doc[doc_len++] = *s++;
}

static void put_uint(uint32_t v) {
    char tmp[10];
    int n = 0;
    do {
        tmp[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    while (n) doc[doc_len++] = tmp[--n];
}

static void put_word(uint32_t* seed, int len) {
    for (int i = 0; i < len; i++) doc[doc_len++] = (char)('a' + xorshift32(seed) % 26);
}

static void generate(void) {
    uint32_t seed = 88172645u;
    doc_len = 0;
    put("[\n");
    for (int r = 0; r < RECORDS; r++) {
        if (r) put(",\n");
        put("  {\"id\": ");
        put_uint((uint32_t)r);
        put(", \"name\": \"");
        put_word(&seed, 4 + (int)(xorshift32(&seed) % 12));
        put("\", \"score\": ");
        if (xorshift32(&seed) & 1) put("-");
        put_uint(xorshift32(&seed) % 100000);
        put(".");
        put_uint(xorshift32(&seed) % 1000);
        if ((xorshift32(&seed) & 3) == 0) put("e-3");
        put(", \"active\": ");
        put(xorshift32(&seed) & 1 ? "true" : "false");
        put(", \"parent\": null, \"note\": \"line\\nbreak \\\"quoted\\\" \\u00e9t\\u00e9 \\ud83d\\ude00\"");
        put(", \"tags\": [");
        int tags = (int)(xorshift32(&seed) % 5);
        for (int t = 0; t < tags; t++) {
            if (t) put(", ");
            put("\"");
            put_word(&seed, 3 + t);
            put("\"");
        }
        put("], \"pos\": {\"x\": ");
        put_uint(xorshift32(&seed) % 4096);
        put(", \"y\": ");
        put_uint(xorshift32(&seed) % 4096);
        put("}}");
    }
    put("\n]\n");
}

enum { T_PUNCT, T_STRING, T_NUMBER, T_LITERAL, T_KINDS };

static int is_digit(char c) { return c >= '0' && c <= '9'; }
static int is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Returns a checksum of the token stream, or 0 on a syntax error.
static uint32_t tokenize(void) {
    uint32_t counts[T_KINDS] = {0, 0, 0, 0};
    uint32_t h = 2166136261u;
    uint32_t i = 0;
    while (i < doc_len) {
        char c = doc[i];
        uint32_t start = i;
        int kind;
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            i++;
            continue;
        }
        if (c == '{' || c == '}' || c == '[' || c == ']' || c == ':' || c == ',') {
            kind = T_PUNCT;
            i++;
        } else if (c == '"') {
            kind = T_STRING;
            i++;
            for (;;) {
                if (i >= doc_len) return 0;
                char s = doc[i++];
                if (s == '"') break;
                if ((unsigned char)s < 0x20) return 0;
                if (s == '\\') {
                    char e = doc[i++];
                    if (e == 'u') {
                        for (int k = 0; k < 4; k++)
                            if (!is_hex(doc[i++])) return 0;
                    } else if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' &&
                               e != 't') {
                        return 0;
                    }
                }
            }
        } else if (c == '-' || is_digit(c)) {
            kind = T_NUMBER;
            if (c == '-') i++;
            if (doc[i] == '0') i++;
            else if (is_digit(doc[i])) while (is_digit(doc[i])) i++;
            else return 0;
            if (doc[i] == '.') {
                i++;
                if (!is_digit(doc[i])) return 0;
                while (is_digit(doc[i])) i++;
            }
            if (doc[i] == 'e' || doc[i] == 'E') {
                i++;
                if (doc[i] == '+' || doc[i] == '-') i++;
                if (!is_digit(doc[i])) return 0;
                while (is_digit(doc[i])) i++;
            }
        } else if (c == 't' || c == 'f' || c == 'n') {
            kind = T_LITERAL;
            const char* word = c == 't' ? "true" : c == 'f' ? "false" : "null";
            while (*word)
                if (doc[i++] != *word++) return 0;
        } else {
            return 0;
        }
        counts[kind]++;
        h = (h ^ (uint32_t)kind ^ (i - start) << 2) * 16777619u;
    }
    return h ^ counts[T_PUNCT] ^ counts[T_STRING] << 8 ^ counts[T_NUMBER] << 16 ^ counts[T_LITERAL] << 24;
}

uint32_t run(void) {
    generate();
    uint32_t sum = 0;
    for (int r = 0; r < ROUNDS; r++) {
        uint32_t t = tokenize();
        if (!t) return 0;
        sum = sum * 33 + t;
    }
    return sum ^ doc_len;
}
