#include "simd_ops.hpp"

#include <cmath>
#include <limits>
#include <type_traits>

namespace wm::wasm {

namespace {

// Unsigned integer of the same width as T; lane arithmetic that may wrap is
// done in it, since signed overflow is undefined.
template <std::size_t N> struct UintOfSize;
template <> struct UintOfSize<1> { using type = uint8_t; };
template <> struct UintOfSize<2> { using type = uint16_t; };
template <> struct UintOfSize<4> { using type = uint32_t; };
template <> struct UintOfSize<8> { using type = uint64_t; };
template <typename T> using Uint = typename UintOfSize<sizeof(T)>::type;

// Integer type in which two lanes of U multiply without promotion to int.
template <typename U> using MulType = std::conditional_t<(sizeof(U) < 4), uint32_t, U>;

template <typename T, typename F>
inline V128 map1(V128 a, F f) {
    V128 r;
    for (std::size_t i = 0; i < lane_count<T>; ++i) set_lane<T>(r, i, static_cast<T>(f(get_lane<T>(a, i))));
    return r;
}

template <typename T, typename F>
inline V128 map2(V128 a, V128 b, F f) {
    V128 r;
    for (std::size_t i = 0; i < lane_count<T>; ++i)
        set_lane<T>(r, i, static_cast<T>(f(get_lane<T>(a, i), get_lane<T>(b, i))));
    return r;
}

// Lane-wise predicate; true lanes become all ones.
template <typename T, typename P>
inline V128 compare(V128 a, V128 b, P pred) {
    using U = Uint<T>;
    V128 r;
    for (std::size_t i = 0; i < lane_count<T>; ++i)
        set_lane<U>(r, i, pred(get_lane<T>(a, i), get_lane<T>(b, i)) ? static_cast<U>(~U{0}) : U{0});
    return r;
}

template <typename T>
inline V128 splat(T x) {
    V128 r;
    for (std::size_t i = 0; i < lane_count<T>; ++i) set_lane<T>(r, i, x);
    return r;
}

template <typename T>
inline std::size_t lane_index(uint8_t lane) {
    return lane & (lane_count<T> - 1);
}

template <typename T>
inline V128 replace(V128 v, uint8_t lane, T x) {
    set_lane<T>(v, lane_index<T>(lane), x);
    return v;
}

// --- integer lane helpers ---

template <typename U>
inline V128 add(V128 a, V128 b) {
    return map2<U>(a, b, [](U x, U y) { return static_cast<U>(x + y); });
}

template <typename U>
inline V128 sub(V128 a, V128 b) {
    return map2<U>(a, b, [](U x, U y) { return static_cast<U>(x - y); });
}

template <typename U>
inline V128 mul(V128 a, V128 b) {
    return map2<U>(a, b, [](U x, U y) { return static_cast<U>(MulType<U>{x} * MulType<U>{y}); });
}

template <typename S>
inline V128 neg(V128 a) {
    using U = Uint<S>;
    return map1<U>(a, [](U x) { return static_cast<U>(U{0} - x); });
}

// abs of the most negative value wraps to itself.
template <typename S>
inline V128 abs(V128 a) {
    using U = Uint<S>;
    return map1<U>(a, [](U x) { return static_cast<S>(x) < 0 ? static_cast<U>(U{0} - x) : x; });
}

template <typename T>
inline V128 min(V128 a, V128 b) {
    return map2<T>(a, b, [](T x, T y) { return y < x ? y : x; });
}

template <typename T>
inline V128 max(V128 a, V128 b) {
    return map2<T>(a, b, [](T x, T y) { return x < y ? y : x; });
}

template <typename T>
inline T saturate(int64_t x) {
    constexpr int64_t lo = std::numeric_limits<T>::min();
    constexpr int64_t hi = std::numeric_limits<T>::max();
    return static_cast<T>(x < lo ? lo : (x > hi ? hi : x));
}

// Saturating add/sub for 8- and 16-bit lanes, signed or unsigned by T.
template <typename T>
inline V128 add_sat(V128 a, V128 b) {
    return map2<T>(a, b, [](T x, T y) { return saturate<T>(int64_t{x} + int64_t{y}); });
}

template <typename T>
inline V128 sub_sat(V128 a, V128 b) {
    return map2<T>(a, b, [](T x, T y) { return saturate<T>(int64_t{x} - int64_t{y}); });
}

template <typename U>
inline V128 avgr_u(V128 a, V128 b) {
    return map2<U>(a, b, [](U x, U y) { return static_cast<U>((uint32_t{x} + uint32_t{y} + 1) >> 1); });
}

template <typename U>
inline V128 shl(V128 a, int32_t count) {
    const unsigned n = static_cast<unsigned>(count) & (sizeof(U) * 8 - 1);
    return map1<U>(a, [n](U x) { return static_cast<U>(MulType<U>{x} << n); });
}

// T signed gives an arithmetic shift, unsigned a logical one.
template <typename T>
inline V128 shr(V128 a, int32_t count) {
    const unsigned n = static_cast<unsigned>(count) & (sizeof(T) * 8 - 1);
    return map1<T>(a, [n](T x) { return static_cast<T>(x >> n); });
}

template <typename U>
inline int32_t all_true(V128 a) {
    for (std::size_t i = 0; i < lane_count<U>; ++i)
        if (get_lane<U>(a, i) == 0) return 0;
    return 1;
}

template <typename U>
inline int32_t bitmask(V128 a) {
    int32_t mask = 0;
    for (std::size_t i = 0; i < lane_count<U>; ++i)
        mask |= static_cast<int32_t>(get_lane<U>(a, i) >> (sizeof(U) * 8 - 1)) << i;
    return mask;
}

// Narrows the signed lanes of a (low half) and b (high half) to Narrow with
// saturation; Narrow decides signed or unsigned saturation.
template <typename Wide, typename Narrow>
inline V128 narrow(V128 a, V128 b) {
    constexpr std::size_t n = lane_count<Wide>;
    V128 r;
    for (std::size_t i = 0; i < n; ++i) {
        set_lane<Narrow>(r, i, saturate<Narrow>(get_lane<Wide>(a, i)));
        set_lane<Narrow>(r, n + i, saturate<Narrow>(get_lane<Wide>(b, i)));
    }
    return r;
}

// Widens half the lanes of a, starting at lane `first`; Narrow's signedness
// picks sign or zero extension.
template <typename Narrow, typename Wide>
inline V128 extend(V128 a, std::size_t first) {
    V128 r;
    for (std::size_t i = 0; i < lane_count<Wide>; ++i)
        set_lane<Wide>(r, i, static_cast<Wide>(get_lane<Narrow>(a, first + i)));
    return r;
}

template <typename Narrow, typename Wide>
inline V128 extadd_pairwise(V128 a) {
    V128 r;
    for (std::size_t i = 0; i < lane_count<Wide>; ++i)
        set_lane<Wide>(r, i, static_cast<Wide>(Wide{get_lane<Narrow>(a, 2 * i)} + Wide{get_lane<Narrow>(a, 2 * i + 1)}));
    return r;
}

// The product of two extended lanes always fits the wide lane.
template <typename Narrow, typename Wide>
inline V128 extmul(V128 a, V128 b, std::size_t first) {
    using P = std::conditional_t<std::is_signed_v<Narrow>, int64_t, uint64_t>;
    V128 r;
    for (std::size_t i = 0; i < lane_count<Wide>; ++i) {
        const P x = get_lane<Narrow>(a, first + i);
        const P y = get_lane<Narrow>(b, first + i);
        set_lane<Wide>(r, i, static_cast<Wide>(x * y));
    }
    return r;
}

// --- floating-point lane helpers ---

template <typename F>
inline F canonical_nan() {
    if constexpr (sizeof(F) == 4)
        return std::bit_cast<float>(uint32_t{0x7fc00000});
    else
        return std::bit_cast<double>(uint64_t{0x7ff8000000000000});
}

template <typename F>
inline F canon(F x) {
    return x != x ? canonical_nan<F>() : x;
}

template <typename F, typename Op>
inline V128 farith1(V128 a, Op op) {
    return map1<F>(a, [op](F x) { return canon<F>(op(x)); });
}

template <typename F, typename Op>
inline V128 farith2(V128 a, V128 b, Op op) {
    return map2<F>(a, b, [op](F x, F y) { return canon<F>(op(x, y)); });
}

template <typename F>
inline F fmin(F x, F y) {
    if (x != x || y != y) return canonical_nan<F>();
    if (x == y) return std::signbit(x) ? x : y;  // picks -0 over +0
    return x < y ? x : y;
}

template <typename F>
inline F fmax(F x, F y) {
    if (x != x || y != y) return canonical_nan<F>();
    if (x == y) return std::signbit(x) ? y : x;  // picks +0 over -0
    return x < y ? y : x;
}

// abs and neg only touch the sign bit, so NaN payloads pass through.
template <typename F>
inline V128 fabs(V128 a) {
    using U = Uint<F>;
    constexpr U sign = U{1} << (sizeof(U) * 8 - 1);
    return map1<U>(a, [](U x) { return static_cast<U>(x & ~sign); });
}

template <typename F>
inline V128 fneg(V128 a) {
    using U = Uint<F>;
    constexpr U sign = U{1} << (sizeof(U) * 8 - 1);
    return map1<U>(a, [](U x) { return static_cast<U>(x ^ sign); });
}

// Truncates toward zero into I, saturating; NaN becomes 0. Every f32 and f64
// value converts exactly to double, so one routine serves both.
template <typename I>
inline I trunc_sat(double x) {
    if (x != x) return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<I>::max());
    if (x <= lo - 1.0) return std::numeric_limits<I>::min();
    if (x >= hi + 1.0) return std::numeric_limits<I>::max();
    return static_cast<I>(x);
}

template <typename F, typename I>
inline V128 trunc_sat_lanes(V128 a) {
    V128 r{};
    for (std::size_t i = 0; i < lane_count<F>; ++i) set_lane<I>(r, i, trunc_sat<I>(get_lane<F>(a, i)));
    return r;
}

template <typename I, typename F>
inline V128 convert_lanes(V128 a) {
    V128 r;
    for (std::size_t i = 0; i < lane_count<F>; ++i) set_lane<F>(r, i, static_cast<F>(get_lane<I>(a, i)));
    return r;
}

}  // namespace

// --- Lane selection, splat, extract, replace --------------------------------

V128 i8x16_shuffle(V128 a, V128 b, const uint8_t lanes[16]) {
    uint8_t both[32];
    std::memcpy(both, a.bytes, 16);
    std::memcpy(both + 16, b.bytes, 16);
    V128 r;
    for (std::size_t i = 0; i < 16; ++i) r.bytes[i] = both[lanes[i] & 31];
    return r;
}

V128 i8x16_swizzle(V128 a, V128 s) {
    V128 r;
    for (std::size_t i = 0; i < 16; ++i) r.bytes[i] = s.bytes[i] < 16 ? a.bytes[s.bytes[i]] : 0;
    return r;
}

V128 i8x16_splat(int32_t x) { return splat<uint8_t>(static_cast<uint8_t>(x)); }
V128 i16x8_splat(int32_t x) { return splat<uint16_t>(static_cast<uint16_t>(x)); }
V128 i32x4_splat(int32_t x) { return splat<int32_t>(x); }
V128 i64x2_splat(int64_t x) { return splat<int64_t>(x); }
V128 f32x4_splat(float x) { return splat<float>(x); }
V128 f64x2_splat(double x) { return splat<double>(x); }

int32_t i8x16_extract_lane_s(V128 v, uint8_t lane) { return get_lane<int8_t>(v, lane_index<int8_t>(lane)); }
int32_t i8x16_extract_lane_u(V128 v, uint8_t lane) { return get_lane<uint8_t>(v, lane_index<uint8_t>(lane)); }
int32_t i16x8_extract_lane_s(V128 v, uint8_t lane) { return get_lane<int16_t>(v, lane_index<int16_t>(lane)); }
int32_t i16x8_extract_lane_u(V128 v, uint8_t lane) { return get_lane<uint16_t>(v, lane_index<uint16_t>(lane)); }
int32_t i32x4_extract_lane(V128 v, uint8_t lane) { return get_lane<int32_t>(v, lane_index<int32_t>(lane)); }
int64_t i64x2_extract_lane(V128 v, uint8_t lane) { return get_lane<int64_t>(v, lane_index<int64_t>(lane)); }
float f32x4_extract_lane(V128 v, uint8_t lane) { return get_lane<float>(v, lane_index<float>(lane)); }
double f64x2_extract_lane(V128 v, uint8_t lane) { return get_lane<double>(v, lane_index<double>(lane)); }

V128 i8x16_replace_lane(V128 v, uint8_t lane, int32_t x) { return replace<uint8_t>(v, lane, static_cast<uint8_t>(x)); }
V128 i16x8_replace_lane(V128 v, uint8_t lane, int32_t x) { return replace<uint16_t>(v, lane, static_cast<uint16_t>(x)); }
V128 i32x4_replace_lane(V128 v, uint8_t lane, int32_t x) { return replace<int32_t>(v, lane, x); }
V128 i64x2_replace_lane(V128 v, uint8_t lane, int64_t x) { return replace<int64_t>(v, lane, x); }
V128 f32x4_replace_lane(V128 v, uint8_t lane, float x) { return replace<float>(v, lane, x); }
V128 f64x2_replace_lane(V128 v, uint8_t lane, double x) { return replace<double>(v, lane, x); }

// --- Comparisons -------------------------------------------------------------

#define WM_SIMD_INT_COMPARISONS(shape, S, U)                                                          \
    V128 shape##_eq(V128 a, V128 b) { return compare<U>(a, b, [](U x, U y) { return x == y; }); }     \
    V128 shape##_ne(V128 a, V128 b) { return compare<U>(a, b, [](U x, U y) { return x != y; }); }     \
    V128 shape##_lt_s(V128 a, V128 b) { return compare<S>(a, b, [](S x, S y) { return x < y; }); }    \
    V128 shape##_gt_s(V128 a, V128 b) { return compare<S>(a, b, [](S x, S y) { return x > y; }); }    \
    V128 shape##_le_s(V128 a, V128 b) { return compare<S>(a, b, [](S x, S y) { return x <= y; }); }   \
    V128 shape##_ge_s(V128 a, V128 b) { return compare<S>(a, b, [](S x, S y) { return x >= y; }); }

#define WM_SIMD_UNSIGNED_COMPARISONS(shape, U)                                                        \
    V128 shape##_lt_u(V128 a, V128 b) { return compare<U>(a, b, [](U x, U y) { return x < y; }); }    \
    V128 shape##_gt_u(V128 a, V128 b) { return compare<U>(a, b, [](U x, U y) { return x > y; }); }    \
    V128 shape##_le_u(V128 a, V128 b) { return compare<U>(a, b, [](U x, U y) { return x <= y; }); }   \
    V128 shape##_ge_u(V128 a, V128 b) { return compare<U>(a, b, [](U x, U y) { return x >= y; }); }

#define WM_SIMD_FLOAT_COMPARISONS(shape, F)                                                           \
    V128 shape##_eq(V128 a, V128 b) { return compare<F>(a, b, [](F x, F y) { return x == y; }); }     \
    V128 shape##_ne(V128 a, V128 b) { return compare<F>(a, b, [](F x, F y) { return x != y; }); }     \
    V128 shape##_lt(V128 a, V128 b) { return compare<F>(a, b, [](F x, F y) { return x < y; }); }      \
    V128 shape##_gt(V128 a, V128 b) { return compare<F>(a, b, [](F x, F y) { return x > y; }); }      \
    V128 shape##_le(V128 a, V128 b) { return compare<F>(a, b, [](F x, F y) { return x <= y; }); }     \
    V128 shape##_ge(V128 a, V128 b) { return compare<F>(a, b, [](F x, F y) { return x >= y; }); }

WM_SIMD_INT_COMPARISONS(i8x16, int8_t, uint8_t)
WM_SIMD_UNSIGNED_COMPARISONS(i8x16, uint8_t)
WM_SIMD_INT_COMPARISONS(i16x8, int16_t, uint16_t)
WM_SIMD_UNSIGNED_COMPARISONS(i16x8, uint16_t)
WM_SIMD_INT_COMPARISONS(i32x4, int32_t, uint32_t)
WM_SIMD_UNSIGNED_COMPARISONS(i32x4, uint32_t)
WM_SIMD_INT_COMPARISONS(i64x2, int64_t, uint64_t)
WM_SIMD_FLOAT_COMPARISONS(f32x4, float)
WM_SIMD_FLOAT_COMPARISONS(f64x2, double)

#undef WM_SIMD_INT_COMPARISONS
#undef WM_SIMD_UNSIGNED_COMPARISONS
#undef WM_SIMD_FLOAT_COMPARISONS

// --- Whole-vector bitwise ----------------------------------------------------

V128 v128_not(V128 a) {
    return map1<uint64_t>(a, [](uint64_t x) { return ~x; });
}
V128 v128_and(V128 a, V128 b) {
    return map2<uint64_t>(a, b, [](uint64_t x, uint64_t y) { return x & y; });
}
V128 v128_andnot(V128 a, V128 b) {
    return map2<uint64_t>(a, b, [](uint64_t x, uint64_t y) { return x & ~y; });
}
V128 v128_or(V128 a, V128 b) {
    return map2<uint64_t>(a, b, [](uint64_t x, uint64_t y) { return x | y; });
}
V128 v128_xor(V128 a, V128 b) {
    return map2<uint64_t>(a, b, [](uint64_t x, uint64_t y) { return x ^ y; });
}
V128 v128_bitselect(V128 a, V128 b, V128 mask) {
    V128 r;
    for (std::size_t i = 0; i < 2; ++i) {
        const uint64_t m = get_lane<uint64_t>(mask, i);
        set_lane<uint64_t>(r, i, (get_lane<uint64_t>(a, i) & m) | (get_lane<uint64_t>(b, i) & ~m));
    }
    return r;
}
int32_t v128_any_true(V128 a) {
    return (get_lane<uint64_t>(a, 0) | get_lane<uint64_t>(a, 1)) != 0 ? 1 : 0;
}

// --- i8x16 -------------------------------------------------------------------

V128 i8x16_abs(V128 a) { return abs<int8_t>(a); }
V128 i8x16_neg(V128 a) { return neg<int8_t>(a); }
V128 i8x16_popcnt(V128 a) {
    return map1<uint8_t>(a, [](uint8_t x) { return static_cast<uint8_t>(std::popcount(x)); });
}
int32_t i8x16_all_true(V128 a) { return all_true<uint8_t>(a); }
int32_t i8x16_bitmask(V128 a) { return bitmask<uint8_t>(a); }
V128 i8x16_narrow_i16x8_s(V128 a, V128 b) { return narrow<int16_t, int8_t>(a, b); }
V128 i8x16_narrow_i16x8_u(V128 a, V128 b) { return narrow<int16_t, uint8_t>(a, b); }
V128 i8x16_shl(V128 a, int32_t count) { return shl<uint8_t>(a, count); }
V128 i8x16_shr_s(V128 a, int32_t count) { return shr<int8_t>(a, count); }
V128 i8x16_shr_u(V128 a, int32_t count) { return shr<uint8_t>(a, count); }
V128 i8x16_add(V128 a, V128 b) { return add<uint8_t>(a, b); }
V128 i8x16_add_sat_s(V128 a, V128 b) { return add_sat<int8_t>(a, b); }
V128 i8x16_add_sat_u(V128 a, V128 b) { return add_sat<uint8_t>(a, b); }
V128 i8x16_sub(V128 a, V128 b) { return sub<uint8_t>(a, b); }
V128 i8x16_sub_sat_s(V128 a, V128 b) { return sub_sat<int8_t>(a, b); }
V128 i8x16_sub_sat_u(V128 a, V128 b) { return sub_sat<uint8_t>(a, b); }
V128 i8x16_min_s(V128 a, V128 b) { return min<int8_t>(a, b); }
V128 i8x16_min_u(V128 a, V128 b) { return min<uint8_t>(a, b); }
V128 i8x16_max_s(V128 a, V128 b) { return max<int8_t>(a, b); }
V128 i8x16_max_u(V128 a, V128 b) { return max<uint8_t>(a, b); }
V128 i8x16_avgr_u(V128 a, V128 b) { return avgr_u<uint8_t>(a, b); }

// --- i16x8 -------------------------------------------------------------------

V128 i16x8_extadd_pairwise_i8x16_s(V128 a) { return extadd_pairwise<int8_t, int16_t>(a); }
V128 i16x8_extadd_pairwise_i8x16_u(V128 a) { return extadd_pairwise<uint8_t, uint16_t>(a); }
V128 i16x8_abs(V128 a) { return abs<int16_t>(a); }
V128 i16x8_neg(V128 a) { return neg<int16_t>(a); }
V128 i16x8_q15mulr_sat_s(V128 a, V128 b) {
    // (a * b + 2^14) >> 15; only -32768 * -32768 leaves the int16 range.
    return map2<int16_t>(a, b, [](int16_t x, int16_t y) {
        return saturate<int16_t>((int32_t{x} * int32_t{y} + 0x4000) >> 15);
    });
}
int32_t i16x8_all_true(V128 a) { return all_true<uint16_t>(a); }
int32_t i16x8_bitmask(V128 a) { return bitmask<uint16_t>(a); }
V128 i16x8_narrow_i32x4_s(V128 a, V128 b) { return narrow<int32_t, int16_t>(a, b); }
V128 i16x8_narrow_i32x4_u(V128 a, V128 b) { return narrow<int32_t, uint16_t>(a, b); }
V128 i16x8_extend_low_i8x16_s(V128 a) { return extend<int8_t, int16_t>(a, 0); }
V128 i16x8_extend_high_i8x16_s(V128 a) { return extend<int8_t, int16_t>(a, 8); }
V128 i16x8_extend_low_i8x16_u(V128 a) { return extend<uint8_t, uint16_t>(a, 0); }
V128 i16x8_extend_high_i8x16_u(V128 a) { return extend<uint8_t, uint16_t>(a, 8); }
V128 i16x8_shl(V128 a, int32_t count) { return shl<uint16_t>(a, count); }
V128 i16x8_shr_s(V128 a, int32_t count) { return shr<int16_t>(a, count); }
V128 i16x8_shr_u(V128 a, int32_t count) { return shr<uint16_t>(a, count); }
V128 i16x8_add(V128 a, V128 b) { return add<uint16_t>(a, b); }
V128 i16x8_add_sat_s(V128 a, V128 b) { return add_sat<int16_t>(a, b); }
V128 i16x8_add_sat_u(V128 a, V128 b) { return add_sat<uint16_t>(a, b); }
V128 i16x8_sub(V128 a, V128 b) { return sub<uint16_t>(a, b); }
V128 i16x8_sub_sat_s(V128 a, V128 b) { return sub_sat<int16_t>(a, b); }
V128 i16x8_sub_sat_u(V128 a, V128 b) { return sub_sat<uint16_t>(a, b); }
V128 i16x8_mul(V128 a, V128 b) { return mul<uint16_t>(a, b); }
V128 i16x8_min_s(V128 a, V128 b) { return min<int16_t>(a, b); }
V128 i16x8_min_u(V128 a, V128 b) { return min<uint16_t>(a, b); }
V128 i16x8_max_s(V128 a, V128 b) { return max<int16_t>(a, b); }
V128 i16x8_max_u(V128 a, V128 b) { return max<uint16_t>(a, b); }
V128 i16x8_avgr_u(V128 a, V128 b) { return avgr_u<uint16_t>(a, b); }
V128 i16x8_extmul_low_i8x16_s(V128 a, V128 b) { return extmul<int8_t, int16_t>(a, b, 0); }
V128 i16x8_extmul_high_i8x16_s(V128 a, V128 b) { return extmul<int8_t, int16_t>(a, b, 8); }
V128 i16x8_extmul_low_i8x16_u(V128 a, V128 b) { return extmul<uint8_t, uint16_t>(a, b, 0); }
V128 i16x8_extmul_high_i8x16_u(V128 a, V128 b) { return extmul<uint8_t, uint16_t>(a, b, 8); }

// --- i32x4 -------------------------------------------------------------------

V128 i32x4_extadd_pairwise_i16x8_s(V128 a) { return extadd_pairwise<int16_t, int32_t>(a); }
V128 i32x4_extadd_pairwise_i16x8_u(V128 a) { return extadd_pairwise<uint16_t, uint32_t>(a); }
V128 i32x4_abs(V128 a) { return abs<int32_t>(a); }
V128 i32x4_neg(V128 a) { return neg<int32_t>(a); }
int32_t i32x4_all_true(V128 a) { return all_true<uint32_t>(a); }
int32_t i32x4_bitmask(V128 a) { return bitmask<uint32_t>(a); }
V128 i32x4_extend_low_i16x8_s(V128 a) { return extend<int16_t, int32_t>(a, 0); }
V128 i32x4_extend_high_i16x8_s(V128 a) { return extend<int16_t, int32_t>(a, 4); }
V128 i32x4_extend_low_i16x8_u(V128 a) { return extend<uint16_t, uint32_t>(a, 0); }
V128 i32x4_extend_high_i16x8_u(V128 a) { return extend<uint16_t, uint32_t>(a, 4); }
V128 i32x4_shl(V128 a, int32_t count) { return shl<uint32_t>(a, count); }
V128 i32x4_shr_s(V128 a, int32_t count) { return shr<int32_t>(a, count); }
V128 i32x4_shr_u(V128 a, int32_t count) { return shr<uint32_t>(a, count); }
V128 i32x4_add(V128 a, V128 b) { return add<uint32_t>(a, b); }
V128 i32x4_sub(V128 a, V128 b) { return sub<uint32_t>(a, b); }
V128 i32x4_mul(V128 a, V128 b) { return mul<uint32_t>(a, b); }
V128 i32x4_min_s(V128 a, V128 b) { return min<int32_t>(a, b); }
V128 i32x4_min_u(V128 a, V128 b) { return min<uint32_t>(a, b); }
V128 i32x4_max_s(V128 a, V128 b) { return max<int32_t>(a, b); }
V128 i32x4_max_u(V128 a, V128 b) { return max<uint32_t>(a, b); }
V128 i32x4_dot_i16x8_s(V128 a, V128 b) {
    // Only -32768 * -32768 twice overflows; the sum wraps like i32.add.
    V128 r;
    for (std::size_t i = 0; i < 4; ++i) {
        const int64_t lo = int64_t{get_lane<int16_t>(a, 2 * i)} * get_lane<int16_t>(b, 2 * i);
        const int64_t hi = int64_t{get_lane<int16_t>(a, 2 * i + 1)} * get_lane<int16_t>(b, 2 * i + 1);
        set_lane<uint32_t>(r, i, static_cast<uint32_t>(lo + hi));
    }
    return r;
}
V128 i32x4_extmul_low_i16x8_s(V128 a, V128 b) { return extmul<int16_t, int32_t>(a, b, 0); }
V128 i32x4_extmul_high_i16x8_s(V128 a, V128 b) { return extmul<int16_t, int32_t>(a, b, 4); }
V128 i32x4_extmul_low_i16x8_u(V128 a, V128 b) { return extmul<uint16_t, uint32_t>(a, b, 0); }
V128 i32x4_extmul_high_i16x8_u(V128 a, V128 b) { return extmul<uint16_t, uint32_t>(a, b, 4); }

// --- i64x2 -------------------------------------------------------------------

V128 i64x2_abs(V128 a) { return abs<int64_t>(a); }
V128 i64x2_neg(V128 a) { return neg<int64_t>(a); }
int32_t i64x2_all_true(V128 a) { return all_true<uint64_t>(a); }
int32_t i64x2_bitmask(V128 a) { return bitmask<uint64_t>(a); }
V128 i64x2_extend_low_i32x4_s(V128 a) { return extend<int32_t, int64_t>(a, 0); }
V128 i64x2_extend_high_i32x4_s(V128 a) { return extend<int32_t, int64_t>(a, 2); }
V128 i64x2_extend_low_i32x4_u(V128 a) { return extend<uint32_t, uint64_t>(a, 0); }
V128 i64x2_extend_high_i32x4_u(V128 a) { return extend<uint32_t, uint64_t>(a, 2); }
V128 i64x2_shl(V128 a, int32_t count) { return shl<uint64_t>(a, count); }
V128 i64x2_shr_s(V128 a, int32_t count) { return shr<int64_t>(a, count); }
V128 i64x2_shr_u(V128 a, int32_t count) { return shr<uint64_t>(a, count); }
V128 i64x2_add(V128 a, V128 b) { return add<uint64_t>(a, b); }
V128 i64x2_sub(V128 a, V128 b) { return sub<uint64_t>(a, b); }
V128 i64x2_mul(V128 a, V128 b) { return mul<uint64_t>(a, b); }
V128 i64x2_extmul_low_i32x4_s(V128 a, V128 b) { return extmul<int32_t, int64_t>(a, b, 0); }
V128 i64x2_extmul_high_i32x4_s(V128 a, V128 b) { return extmul<int32_t, int64_t>(a, b, 2); }
V128 i64x2_extmul_low_i32x4_u(V128 a, V128 b) { return extmul<uint32_t, uint64_t>(a, b, 0); }
V128 i64x2_extmul_high_i32x4_u(V128 a, V128 b) { return extmul<uint32_t, uint64_t>(a, b, 2); }

// --- f32x4 / f64x2 -----------------------------------------------------------

#define WM_SIMD_FLOAT_ARITHMETIC(shape, F)                                                                  \
    V128 shape##_ceil(V128 a) { return farith1<F>(a, [](F x) { return std::ceil(x); }); }                   \
    V128 shape##_floor(V128 a) { return farith1<F>(a, [](F x) { return std::floor(x); }); }                 \
    V128 shape##_trunc(V128 a) { return farith1<F>(a, [](F x) { return std::trunc(x); }); }                 \
    V128 shape##_nearest(V128 a) { return farith1<F>(a, [](F x) { return std::nearbyint(x); }); }           \
    V128 shape##_abs(V128 a) { return fabs<F>(a); }                                                         \
    V128 shape##_neg(V128 a) { return fneg<F>(a); }                                                         \
    V128 shape##_sqrt(V128 a) { return farith1<F>(a, [](F x) { return std::sqrt(x); }); }                   \
    V128 shape##_add(V128 a, V128 b) { return farith2<F>(a, b, [](F x, F y) { return x + y; }); }           \
    V128 shape##_sub(V128 a, V128 b) { return farith2<F>(a, b, [](F x, F y) { return x - y; }); }           \
    V128 shape##_mul(V128 a, V128 b) { return farith2<F>(a, b, [](F x, F y) { return x * y; }); }           \
    V128 shape##_div(V128 a, V128 b) { return farith2<F>(a, b, [](F x, F y) { return x / y; }); }           \
    V128 shape##_min(V128 a, V128 b) { return map2<F>(a, b, fmin<F>); }                                     \
    V128 shape##_max(V128 a, V128 b) { return map2<F>(a, b, fmax<F>); }                                     \
    V128 shape##_pmin(V128 a, V128 b) { return map2<F>(a, b, [](F x, F y) { return y < x ? y : x; }); }     \
    V128 shape##_pmax(V128 a, V128 b) { return map2<F>(a, b, [](F x, F y) { return x < y ? y : x; }); }

WM_SIMD_FLOAT_ARITHMETIC(f32x4, float)
WM_SIMD_FLOAT_ARITHMETIC(f64x2, double)

#undef WM_SIMD_FLOAT_ARITHMETIC

// --- Conversions -------------------------------------------------------------

V128 i32x4_trunc_sat_f32x4_s(V128 a) { return trunc_sat_lanes<float, int32_t>(a); }
V128 i32x4_trunc_sat_f32x4_u(V128 a) { return trunc_sat_lanes<float, uint32_t>(a); }
V128 i32x4_trunc_sat_f64x2_s_zero(V128 a) { return trunc_sat_lanes<double, int32_t>(a); }
V128 i32x4_trunc_sat_f64x2_u_zero(V128 a) { return trunc_sat_lanes<double, uint32_t>(a); }
V128 f32x4_convert_i32x4_s(V128 a) { return convert_lanes<int32_t, float>(a); }
V128 f32x4_convert_i32x4_u(V128 a) { return convert_lanes<uint32_t, float>(a); }
V128 f64x2_convert_low_i32x4_s(V128 a) { return convert_lanes<int32_t, double>(a); }
V128 f64x2_convert_low_i32x4_u(V128 a) { return convert_lanes<uint32_t, double>(a); }

V128 f32x4_demote_f64x2_zero(V128 a) {
    V128 r{};
    for (std::size_t i = 0; i < 2; ++i) set_lane<float>(r, i, canon(static_cast<float>(get_lane<double>(a, i))));
    return r;
}

V128 f64x2_promote_low_f32x4(V128 a) {
    V128 r;
    for (std::size_t i = 0; i < 2; ++i) set_lane<double>(r, i, canon(static_cast<double>(get_lane<float>(a, i))));
    return r;
}

}  // namespace wm::wasm
