// Sorts pseudo-random 32-bit keys with an iterative quicksort (median of
// three, insertion sort for short ranges), several times over fresh data,
// and checks that every result is ordered.
// Full size runs about 2.5 s under Node.js; the short variant (for the
// slow engines) does a twentieth of the rounds.
#ifdef WM_BENCH_SHORT
#define ROUNDS 12
#define EXPECTED_CHECKSUM 2473605709u
#else
#define ROUNDS 240
#define EXPECTED_CHECKSUM 2090538876u
#endif
#include "freestanding.h"

#define COUNT 100000

static uint32_t keys[COUNT];

static void insertion_sort(uint32_t* a, int lo, int hi) {
    for (int i = lo + 1; i <= hi; i++) {
        uint32_t v = a[i];
        int j = i - 1;
        while (j >= lo && a[j] > v) {
            a[j + 1] = a[j];
            j--;
        }
        a[j + 1] = v;
    }
}

static void swap(uint32_t* a, int i, int j) {
    uint32_t t = a[i];
    a[i] = a[j];
    a[j] = t;
}

static void quicksort(uint32_t* a, int n) {
    int stack[128];
    int top = 0;
    stack[top++] = 0;
    stack[top++] = n - 1;
    while (top) {
        int hi = stack[--top];
        int lo = stack[--top];
        while (hi - lo > 16) {
            int mid = lo + (hi - lo) / 2;
            if (a[mid] < a[lo]) swap(a, mid, lo);
            if (a[hi] < a[lo]) swap(a, hi, lo);
            if (a[hi] < a[mid]) swap(a, hi, mid);
            uint32_t pivot = a[mid];
            int i = lo, j = hi;
            while (i <= j) {
                while (a[i] < pivot) i++;
                while (a[j] > pivot) j--;
                if (i <= j) swap(a, i++, j--);
            }
            // Push the larger side, keep working on the smaller one: the
            // stack stays logarithmic.
            if (j - lo > hi - i) {
                stack[top++] = lo;
                stack[top++] = j;
                lo = i;
            } else {
                stack[top++] = i;
                stack[top++] = hi;
                hi = j;
            }
        }
        insertion_sort(a, lo, hi);
    }
}

uint32_t run(void) {
    uint32_t seed = 2463534242u;
    uint32_t sum = 0;
    for (int r = 0; r < ROUNDS; r++) {
        for (int i = 0; i < COUNT; i++) keys[i] = xorshift32(&seed) % (r == 1 ? 1000u : 0xffffffffu);
        quicksort(keys, COUNT);
        for (int i = 1; i < COUNT; i++)
            if (keys[i - 1] > keys[i]) return 0;
        for (int i = 0; i < COUNT; i += 97) sum = sum * 31 + keys[i];
    }
    return sum;
}
