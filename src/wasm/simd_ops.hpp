#pragma once
// Lane semantics of the 128-bit SIMD instructions that compute on values
// (everything except loads and stores). The interpreter calls these; they are
// pure functions of their operands.
//
// Naming: one function per instruction, the instruction name with each '.'
// replaced by '_':
//
//   instruction                    function
//   -----------------------------  -------------------------------------------
//   i8x16.add                      V128 i8x16_add(V128, V128)
//   i8x16.shuffle <16 lanes>       V128 i8x16_shuffle(V128, V128, const uint8_t[16])
//   i32x4.splat                    V128 i32x4_splat(int32_t)
//   i16x8.extract_lane_s <lane>    int32_t i16x8_extract_lane_s(V128, uint8_t)
//   f64x2.replace_lane <lane>      V128 f64x2_replace_lane(V128, uint8_t, double)
//   i8x16.shl                      V128 i8x16_shl(V128, int32_t)  (count mod lane bits)
//   v128.any_true, *.all_true,     int32_t (0 or 1); bitmask gives one bit per lane
//   *.bitmask
//   i32x4.trunc_sat_f64x2_s_zero   V128 i32x4_trunc_sat_f64x2_s_zero(V128)
//
// Operands and results of i32 type are int32_t, i64 is int64_t, f32 is float,
// f64 is double. Lane immediates are trusted to have been validated; an out of
// range lane index is reduced modulo the lane count rather than read out of
// bounds.
//
// Floating-point arithmetic (add, sub, mul, div, sqrt, min, max, rounding,
// demote, promote) returns the positive canonical NaN whenever its result is a
// NaN. abs, neg, pmin, pmax, splat, extract and replace move bits unchanged.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace wm::wasm {

// A 128-bit vector; lane i of width W bytes lives in bytes [i*W, i*W+W),
// little-endian.
struct V128 {
    alignas(16) uint8_t bytes[16];

    friend bool operator==(const V128&, const V128&) = default;
};

template <typename T>
inline constexpr std::size_t lane_count = 16 / sizeof(T);

// Reads lane `i` of `v` as T (one of the 8/16/32/64-bit integer types, float
// or double). Requires i < lane_count<T>.
template <typename T>
inline T get_lane(const V128& v, std::size_t i) {
    static_assert(std::endian::native == std::endian::little, "lanes are stored little-endian");
    T x;
    std::memcpy(&x, v.bytes + i * sizeof(T), sizeof(T));
    return x;
}

template <typename T>
inline void set_lane(V128& v, std::size_t i, T x) {
    std::memcpy(v.bytes + i * sizeof(T), &x, sizeof(T));
}

// Builds a vector from its lanes, lane 0 first.
template <typename T>
inline V128 v128_from_lanes(const std::array<T, lane_count<T>>& lanes) {
    V128 v;
    for (std::size_t i = 0; i < lanes.size(); ++i) set_lane<T>(v, i, lanes[i]);
    return v;
}

template <typename T>
inline std::array<T, lane_count<T>> v128_to_lanes(const V128& v) {
    std::array<T, lane_count<T>> lanes;
    for (std::size_t i = 0; i < lanes.size(); ++i) lanes[i] = get_lane<T>(v, i);
    return lanes;
}

// --- Lane selection, splat, extract, replace --------------------------------

// Lane i of the result is byte lanes[i] of the 32 bytes a ++ b (lanes[i] < 32).
V128 i8x16_shuffle(V128 a, V128 b, const uint8_t lanes[16]);
// Lane i of the result is a[s[i]], or 0 when s[i] >= 16.
V128 i8x16_swizzle(V128 a, V128 s);

V128 i8x16_splat(int32_t x);
V128 i16x8_splat(int32_t x);
V128 i32x4_splat(int32_t x);
V128 i64x2_splat(int64_t x);
V128 f32x4_splat(float x);
V128 f64x2_splat(double x);

int32_t i8x16_extract_lane_s(V128 v, uint8_t lane);
int32_t i8x16_extract_lane_u(V128 v, uint8_t lane);
int32_t i16x8_extract_lane_s(V128 v, uint8_t lane);
int32_t i16x8_extract_lane_u(V128 v, uint8_t lane);
int32_t i32x4_extract_lane(V128 v, uint8_t lane);
int64_t i64x2_extract_lane(V128 v, uint8_t lane);
float f32x4_extract_lane(V128 v, uint8_t lane);
double f64x2_extract_lane(V128 v, uint8_t lane);

V128 i8x16_replace_lane(V128 v, uint8_t lane, int32_t x);
V128 i16x8_replace_lane(V128 v, uint8_t lane, int32_t x);
V128 i32x4_replace_lane(V128 v, uint8_t lane, int32_t x);
V128 i64x2_replace_lane(V128 v, uint8_t lane, int64_t x);
V128 f32x4_replace_lane(V128 v, uint8_t lane, float x);
V128 f64x2_replace_lane(V128 v, uint8_t lane, double x);

// --- Comparisons: each lane becomes all ones (true) or all zeros ------------

V128 i8x16_eq(V128 a, V128 b);
V128 i8x16_ne(V128 a, V128 b);
V128 i8x16_lt_s(V128 a, V128 b);
V128 i8x16_lt_u(V128 a, V128 b);
V128 i8x16_gt_s(V128 a, V128 b);
V128 i8x16_gt_u(V128 a, V128 b);
V128 i8x16_le_s(V128 a, V128 b);
V128 i8x16_le_u(V128 a, V128 b);
V128 i8x16_ge_s(V128 a, V128 b);
V128 i8x16_ge_u(V128 a, V128 b);

V128 i16x8_eq(V128 a, V128 b);
V128 i16x8_ne(V128 a, V128 b);
V128 i16x8_lt_s(V128 a, V128 b);
V128 i16x8_lt_u(V128 a, V128 b);
V128 i16x8_gt_s(V128 a, V128 b);
V128 i16x8_gt_u(V128 a, V128 b);
V128 i16x8_le_s(V128 a, V128 b);
V128 i16x8_le_u(V128 a, V128 b);
V128 i16x8_ge_s(V128 a, V128 b);
V128 i16x8_ge_u(V128 a, V128 b);

V128 i32x4_eq(V128 a, V128 b);
V128 i32x4_ne(V128 a, V128 b);
V128 i32x4_lt_s(V128 a, V128 b);
V128 i32x4_lt_u(V128 a, V128 b);
V128 i32x4_gt_s(V128 a, V128 b);
V128 i32x4_gt_u(V128 a, V128 b);
V128 i32x4_le_s(V128 a, V128 b);
V128 i32x4_le_u(V128 a, V128 b);
V128 i32x4_ge_s(V128 a, V128 b);
V128 i32x4_ge_u(V128 a, V128 b);

V128 i64x2_eq(V128 a, V128 b);
V128 i64x2_ne(V128 a, V128 b);
V128 i64x2_lt_s(V128 a, V128 b);
V128 i64x2_gt_s(V128 a, V128 b);
V128 i64x2_le_s(V128 a, V128 b);
V128 i64x2_ge_s(V128 a, V128 b);

V128 f32x4_eq(V128 a, V128 b);
V128 f32x4_ne(V128 a, V128 b);
V128 f32x4_lt(V128 a, V128 b);
V128 f32x4_gt(V128 a, V128 b);
V128 f32x4_le(V128 a, V128 b);
V128 f32x4_ge(V128 a, V128 b);

V128 f64x2_eq(V128 a, V128 b);
V128 f64x2_ne(V128 a, V128 b);
V128 f64x2_lt(V128 a, V128 b);
V128 f64x2_gt(V128 a, V128 b);
V128 f64x2_le(V128 a, V128 b);
V128 f64x2_ge(V128 a, V128 b);

// --- Whole-vector bitwise ----------------------------------------------------

V128 v128_not(V128 a);
V128 v128_and(V128 a, V128 b);
V128 v128_andnot(V128 a, V128 b);  // a & ~b
V128 v128_or(V128 a, V128 b);
V128 v128_xor(V128 a, V128 b);
V128 v128_bitselect(V128 a, V128 b, V128 mask);  // bits of a where mask is 1, else b
int32_t v128_any_true(V128 a);

// --- i8x16 -------------------------------------------------------------------

V128 i8x16_abs(V128 a);
V128 i8x16_neg(V128 a);
V128 i8x16_popcnt(V128 a);
int32_t i8x16_all_true(V128 a);
int32_t i8x16_bitmask(V128 a);
V128 i8x16_narrow_i16x8_s(V128 a, V128 b);
V128 i8x16_narrow_i16x8_u(V128 a, V128 b);
V128 i8x16_shl(V128 a, int32_t count);
V128 i8x16_shr_s(V128 a, int32_t count);
V128 i8x16_shr_u(V128 a, int32_t count);
V128 i8x16_add(V128 a, V128 b);
V128 i8x16_add_sat_s(V128 a, V128 b);
V128 i8x16_add_sat_u(V128 a, V128 b);
V128 i8x16_sub(V128 a, V128 b);
V128 i8x16_sub_sat_s(V128 a, V128 b);
V128 i8x16_sub_sat_u(V128 a, V128 b);
V128 i8x16_min_s(V128 a, V128 b);
V128 i8x16_min_u(V128 a, V128 b);
V128 i8x16_max_s(V128 a, V128 b);
V128 i8x16_max_u(V128 a, V128 b);
V128 i8x16_avgr_u(V128 a, V128 b);

// --- i16x8 -------------------------------------------------------------------

V128 i16x8_extadd_pairwise_i8x16_s(V128 a);
V128 i16x8_extadd_pairwise_i8x16_u(V128 a);
V128 i16x8_abs(V128 a);
V128 i16x8_neg(V128 a);
V128 i16x8_q15mulr_sat_s(V128 a, V128 b);
int32_t i16x8_all_true(V128 a);
int32_t i16x8_bitmask(V128 a);
V128 i16x8_narrow_i32x4_s(V128 a, V128 b);
V128 i16x8_narrow_i32x4_u(V128 a, V128 b);
V128 i16x8_extend_low_i8x16_s(V128 a);
V128 i16x8_extend_high_i8x16_s(V128 a);
V128 i16x8_extend_low_i8x16_u(V128 a);
V128 i16x8_extend_high_i8x16_u(V128 a);
V128 i16x8_shl(V128 a, int32_t count);
V128 i16x8_shr_s(V128 a, int32_t count);
V128 i16x8_shr_u(V128 a, int32_t count);
V128 i16x8_add(V128 a, V128 b);
V128 i16x8_add_sat_s(V128 a, V128 b);
V128 i16x8_add_sat_u(V128 a, V128 b);
V128 i16x8_sub(V128 a, V128 b);
V128 i16x8_sub_sat_s(V128 a, V128 b);
V128 i16x8_sub_sat_u(V128 a, V128 b);
V128 i16x8_mul(V128 a, V128 b);
V128 i16x8_min_s(V128 a, V128 b);
V128 i16x8_min_u(V128 a, V128 b);
V128 i16x8_max_s(V128 a, V128 b);
V128 i16x8_max_u(V128 a, V128 b);
V128 i16x8_avgr_u(V128 a, V128 b);
V128 i16x8_extmul_low_i8x16_s(V128 a, V128 b);
V128 i16x8_extmul_high_i8x16_s(V128 a, V128 b);
V128 i16x8_extmul_low_i8x16_u(V128 a, V128 b);
V128 i16x8_extmul_high_i8x16_u(V128 a, V128 b);

// --- i32x4 -------------------------------------------------------------------

V128 i32x4_extadd_pairwise_i16x8_s(V128 a);
V128 i32x4_extadd_pairwise_i16x8_u(V128 a);
V128 i32x4_abs(V128 a);
V128 i32x4_neg(V128 a);
int32_t i32x4_all_true(V128 a);
int32_t i32x4_bitmask(V128 a);
V128 i32x4_extend_low_i16x8_s(V128 a);
V128 i32x4_extend_high_i16x8_s(V128 a);
V128 i32x4_extend_low_i16x8_u(V128 a);
V128 i32x4_extend_high_i16x8_u(V128 a);
V128 i32x4_shl(V128 a, int32_t count);
V128 i32x4_shr_s(V128 a, int32_t count);
V128 i32x4_shr_u(V128 a, int32_t count);
V128 i32x4_add(V128 a, V128 b);
V128 i32x4_sub(V128 a, V128 b);
V128 i32x4_mul(V128 a, V128 b);
V128 i32x4_min_s(V128 a, V128 b);
V128 i32x4_min_u(V128 a, V128 b);
V128 i32x4_max_s(V128 a, V128 b);
V128 i32x4_max_u(V128 a, V128 b);
V128 i32x4_dot_i16x8_s(V128 a, V128 b);
V128 i32x4_extmul_low_i16x8_s(V128 a, V128 b);
V128 i32x4_extmul_high_i16x8_s(V128 a, V128 b);
V128 i32x4_extmul_low_i16x8_u(V128 a, V128 b);
V128 i32x4_extmul_high_i16x8_u(V128 a, V128 b);

// --- i64x2 -------------------------------------------------------------------

V128 i64x2_abs(V128 a);
V128 i64x2_neg(V128 a);
int32_t i64x2_all_true(V128 a);
int32_t i64x2_bitmask(V128 a);
V128 i64x2_extend_low_i32x4_s(V128 a);
V128 i64x2_extend_high_i32x4_s(V128 a);
V128 i64x2_extend_low_i32x4_u(V128 a);
V128 i64x2_extend_high_i32x4_u(V128 a);
V128 i64x2_shl(V128 a, int32_t count);
V128 i64x2_shr_s(V128 a, int32_t count);
V128 i64x2_shr_u(V128 a, int32_t count);
V128 i64x2_add(V128 a, V128 b);
V128 i64x2_sub(V128 a, V128 b);
V128 i64x2_mul(V128 a, V128 b);
V128 i64x2_extmul_low_i32x4_s(V128 a, V128 b);
V128 i64x2_extmul_high_i32x4_s(V128 a, V128 b);
V128 i64x2_extmul_low_i32x4_u(V128 a, V128 b);
V128 i64x2_extmul_high_i32x4_u(V128 a, V128 b);

// --- f32x4 -------------------------------------------------------------------

V128 f32x4_ceil(V128 a);
V128 f32x4_floor(V128 a);
V128 f32x4_trunc(V128 a);
V128 f32x4_nearest(V128 a);  // ties to even
V128 f32x4_abs(V128 a);
V128 f32x4_neg(V128 a);
V128 f32x4_sqrt(V128 a);
V128 f32x4_add(V128 a, V128 b);
V128 f32x4_sub(V128 a, V128 b);
V128 f32x4_mul(V128 a, V128 b);
V128 f32x4_div(V128 a, V128 b);
V128 f32x4_min(V128 a, V128 b);   // NaN if either is NaN; -0 < +0
V128 f32x4_max(V128 a, V128 b);
V128 f32x4_pmin(V128 a, V128 b);  // b < a ? b : a
V128 f32x4_pmax(V128 a, V128 b);  // a < b ? b : a

// --- f64x2 -------------------------------------------------------------------

V128 f64x2_ceil(V128 a);
V128 f64x2_floor(V128 a);
V128 f64x2_trunc(V128 a);
V128 f64x2_nearest(V128 a);
V128 f64x2_abs(V128 a);
V128 f64x2_neg(V128 a);
V128 f64x2_sqrt(V128 a);
V128 f64x2_add(V128 a, V128 b);
V128 f64x2_sub(V128 a, V128 b);
V128 f64x2_mul(V128 a, V128 b);
V128 f64x2_div(V128 a, V128 b);
V128 f64x2_min(V128 a, V128 b);
V128 f64x2_max(V128 a, V128 b);
V128 f64x2_pmin(V128 a, V128 b);
V128 f64x2_pmax(V128 a, V128 b);

// --- Conversions -------------------------------------------------------------

// Truncation toward zero, saturating at the integer range; NaN becomes 0.
V128 i32x4_trunc_sat_f32x4_s(V128 a);
V128 i32x4_trunc_sat_f32x4_u(V128 a);
V128 i32x4_trunc_sat_f64x2_s_zero(V128 a);  // two results, upper lanes zero
V128 i32x4_trunc_sat_f64x2_u_zero(V128 a);
V128 f32x4_convert_i32x4_s(V128 a);  // round to nearest, ties to even
V128 f32x4_convert_i32x4_u(V128 a);
V128 f64x2_convert_low_i32x4_s(V128 a);  // from lanes 0 and 1
V128 f64x2_convert_low_i32x4_u(V128 a);
V128 f32x4_demote_f64x2_zero(V128 a);   // two results, upper lanes zero
V128 f64x2_promote_low_f32x4(V128 a);   // from lanes 0 and 1

}  // namespace wm::wasm
