// A stand-in for the catalog's tool modules, built with the C library for
// WASI as they are. It answers with the reply that the test wrote into the
// parser configuration ("config_toml") or the VRL program ("program") of the
// request, in which every "@REQUEST@" stands for the request itself, so a test
// chooses the reply and can see what reached the module.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char *read_all(size_t *size) {
    size_t capacity = 1 << 16, used = 0;
    char *data = malloc(capacity + 1);
    size_t n;
    while (data != NULL && (n = fread(data + used, 1, capacity - used, stdin)) > 0) {
        used += n;
        if (used == capacity) {
            capacity *= 2;
            data = realloc(data, capacity + 1);
        }
    }
    if (data != NULL) data[used] = '\0';
    *size = used;
    return data;
}

static int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

static unsigned read_hex4(const char *p) {
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) value = value * 16 + (unsigned)hex_value(p[i]);
    return value;
}

static char *put_utf8(char *out, unsigned c) {
    if (c < 0x80) {
        *out++ = (char)c;
    } else if (c < 0x800) {
        *out++ = (char)(0xC0 | (c >> 6));
        *out++ = (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = (char)(0xE0 | (c >> 12));
        *out++ = (char)(0x80 | ((c >> 6) & 0x3F));
        *out++ = (char)(0x80 | (c & 0x3F));
    } else {
        *out++ = (char)(0xF0 | (c >> 18));
        *out++ = (char)(0x80 | ((c >> 12) & 0x3F));
        *out++ = (char)(0x80 | ((c >> 6) & 0x3F));
        *out++ = (char)(0x80 | (c & 0x3F));
    }
    return out;
}

// Decodes the JSON string that starts at `p` (after its opening quote) into
// `out`; returns the end of the decoded text.
static char *decode_string(const char *p, char *out) {
    while (*p != '\0' && *p != '"') {
        if (*p != '\\') {
            *out++ = *p++;
            continue;
        }
        ++p;
        switch (*p) {
            case 'n': *out++ = '\n'; ++p; break;
            case 't': *out++ = '\t'; ++p; break;
            case 'r': *out++ = '\r'; ++p; break;
            case 'b': *out++ = '\b'; ++p; break;
            case 'f': *out++ = '\f'; ++p; break;
            case 'u': {
                unsigned c = read_hex4(p + 1);
                p += 5;
                if (c >= 0xD800 && c < 0xDC00 && p[0] == '\\' && p[1] == 'u') {
                    c = 0x10000 + ((c - 0xD800) << 10) + (read_hex4(p + 2) - 0xDC00);
                    p += 6;
                }
                out = put_utf8(out, c);
                break;
            }
            default: *out++ = *p++; break;
        }
    }
    return out;
}

int main(void) {
    size_t size;
    char *request = read_all(&size);
    if (request == NULL) return 70;
    const char *keys[] = {"\"config_toml\":\"", "\"program\":\""};
    const char *start = NULL;
    for (int i = 0; i < 2 && start == NULL; ++i) {
        const char *found = strstr(request, keys[i]);
        if (found != NULL) start = found + strlen(keys[i]);
    }
    if (start == NULL) {
        fputs("{\"abi\":1,\"error\":\"the request holds no reply\"}", stdout);
        return 0;
    }
    char *reply = malloc(size + 1);
    char *end = decode_string(start, reply);
    *end = '\0';
    for (const char *p = reply; *p != '\0';) {
        const char *mark = strstr(p, "@REQUEST@");
        if (mark == NULL) {
            fputs(p, stdout);
            break;
        }
        fwrite(p, 1, (size_t)(mark - p), stdout);
        fwrite(request, 1, size, stdout);
        p = mark + strlen("@REQUEST@");
    }
    return 0;
}
