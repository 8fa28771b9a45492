// Dispatch tables from 0xFD sub-opcodes to the lane operations, plus the class
// of every SIMD instruction for the validator.

#include <cstring>

#include "internal.hpp"
#include "simd_ops.hpp"

namespace wm::wasm {
namespace {

V128 to_v(V128Bits b) {
    V128 v;
    std::memcpy(v.bytes, &b.lo, 8);
    std::memcpy(v.bytes + 8, &b.hi, 8);
    return v;
}
V128Bits from_v(const V128& v) {
    V128Bits b;
    std::memcpy(&b.lo, v.bytes, 8);
    std::memcpy(&b.hi, v.bytes + 8, 8);
    return b;
}
uint64_t scalar_bits(int32_t x) { return static_cast<uint32_t>(x); }
uint64_t scalar_bits(int64_t x) { return static_cast<uint64_t>(x); }
uint64_t scalar_bits(float x) { uint32_t b; std::memcpy(&b, &x, 4); return b; }
uint64_t scalar_bits(double x) { uint64_t b; std::memcpy(&b, &x, 8); return b; }

// Converts raw slot bits to whichever scalar parameter type a lane function takes.
struct Scalar {
    uint64_t bits;
    operator int32_t() const { return static_cast<int32_t>(static_cast<uint32_t>(bits)); }
    operator int64_t() const { return static_cast<int64_t>(bits); }
    operator float() const { uint32_t b = static_cast<uint32_t>(bits); float f; std::memcpy(&f, &b, 4); return f; }
    operator double() const { double d; std::memcpy(&d, &bits, 8); return d; }
};

struct Tables {
    SimdInfo info[256]{};
    SimdUnFn un[256]{};
    SimdBinFn bin[256]{};
    SimdTernFn tern[256]{};
    SimdTestFn test[256]{};
    SimdShiftFn shift[256]{};
    SimdSplatFn splat[256]{};
    SimdExtractFn extract[256]{};
    SimdReplaceFn replace[256]{};

    Tables() {
#define UN(op, fn) info[op] = {SimdClass::Un, ValType::I32, 0}; un[op] = [](V128Bits a) { return from_v(fn(to_v(a))); };
#define BIN(op, fn) info[op] = {SimdClass::Bin, ValType::I32, 0}; bin[op] = [](V128Bits a, V128Bits b) { return from_v(fn(to_v(a), to_v(b))); };
#define TEST(op, fn) info[op] = {SimdClass::Test, ValType::I32, 0}; test[op] = [](V128Bits a) -> int32_t { return fn(to_v(a)); };
#define SHIFT(op, fn) info[op] = {SimdClass::Shift, ValType::I32, 0}; shift[op] = [](V128Bits a, int32_t n) { return from_v(fn(to_v(a), n)); };
#define SPLAT(op, fn, t) info[op] = {SimdClass::Splat, ValType::t, 0}; splat[op] = [](uint64_t x) { return from_v(fn(Scalar{x})); };
#define EXTRACT(op, fn, t, n) info[op] = {SimdClass::Extract, ValType::t, n}; extract[op] = [](V128Bits a, uint8_t l) { return scalar_bits(fn(to_v(a), l)); };
#define REPLACE(op, fn, t, n) info[op] = {SimdClass::Replace, ValType::t, n}; replace[op] = [](V128Bits a, uint8_t l, uint64_t x) { return from_v(fn(to_v(a), l, Scalar{x})); };
#define MEM(op, cls, size) info[op] = {SimdClass::cls, ValType::I32, size};
        MEM(0x00, Load, 16)
        MEM(0x01, LoadExt, 8) MEM(0x02, LoadExt, 8) MEM(0x03, LoadExt, 8)
        MEM(0x04, LoadExt, 8) MEM(0x05, LoadExt, 8) MEM(0x06, LoadExt, 8)
        MEM(0x07, LoadSplat, 1) MEM(0x08, LoadSplat, 2) MEM(0x09, LoadSplat, 4) MEM(0x0a, LoadSplat, 8)
        MEM(0x0b, Store, 16)
        info[0x0c] = {SimdClass::Const, ValType::I32, 0};
        info[0x0d] = {SimdClass::Shuffle, ValType::I32, 0};
        BIN(0x0e, i8x16_swizzle)
        SPLAT(0x0f, i8x16_splat, I32) SPLAT(0x10, i16x8_splat, I32) SPLAT(0x11, i32x4_splat, I32)
        SPLAT(0x12, i64x2_splat, I64) SPLAT(0x13, f32x4_splat, F32) SPLAT(0x14, f64x2_splat, F64)
        EXTRACT(0x15, i8x16_extract_lane_s, I32, 16) EXTRACT(0x16, i8x16_extract_lane_u, I32, 16)
        REPLACE(0x17, i8x16_replace_lane, I32, 16)
        EXTRACT(0x18, i16x8_extract_lane_s, I32, 8) EXTRACT(0x19, i16x8_extract_lane_u, I32, 8)
        REPLACE(0x1a, i16x8_replace_lane, I32, 8)
        EXTRACT(0x1b, i32x4_extract_lane, I32, 4) REPLACE(0x1c, i32x4_replace_lane, I32, 4)
        EXTRACT(0x1d, i64x2_extract_lane, I64, 2) REPLACE(0x1e, i64x2_replace_lane, I64, 2)
        EXTRACT(0x1f, f32x4_extract_lane, F32, 4) REPLACE(0x20, f32x4_replace_lane, F32, 4)
        EXTRACT(0x21, f64x2_extract_lane, F64, 2) REPLACE(0x22, f64x2_replace_lane, F64, 2)
        BIN(0x23, i8x16_eq) BIN(0x24, i8x16_ne) BIN(0x25, i8x16_lt_s) BIN(0x26, i8x16_lt_u)
        BIN(0x27, i8x16_gt_s) BIN(0x28, i8x16_gt_u) BIN(0x29, i8x16_le_s) BIN(0x2a, i8x16_le_u)
        BIN(0x2b, i8x16_ge_s) BIN(0x2c, i8x16_ge_u)
        BIN(0x2d, i16x8_eq) BIN(0x2e, i16x8_ne) BIN(0x2f, i16x8_lt_s) BIN(0x30, i16x8_lt_u)
        BIN(0x31, i16x8_gt_s) BIN(0x32, i16x8_gt_u) BIN(0x33, i16x8_le_s) BIN(0x34, i16x8_le_u)
        BIN(0x35, i16x8_ge_s) BIN(0x36, i16x8_ge_u)
        BIN(0x37, i32x4_eq) BIN(0x38, i32x4_ne) BIN(0x39, i32x4_lt_s) BIN(0x3a, i32x4_lt_u)
        BIN(0x3b, i32x4_gt_s) BIN(0x3c, i32x4_gt_u) BIN(0x3d, i32x4_le_s) BIN(0x3e, i32x4_le_u)
        BIN(0x3f, i32x4_ge_s) BIN(0x40, i32x4_ge_u)
        BIN(0x41, f32x4_eq) BIN(0x42, f32x4_ne) BIN(0x43, f32x4_lt) BIN(0x44, f32x4_gt)
        BIN(0x45, f32x4_le) BIN(0x46, f32x4_ge)
        BIN(0x47, f64x2_eq) BIN(0x48, f64x2_ne) BIN(0x49, f64x2_lt) BIN(0x4a, f64x2_gt)
        BIN(0x4b, f64x2_le) BIN(0x4c, f64x2_ge)
        UN(0x4d, v128_not) BIN(0x4e, v128_and) BIN(0x4f, v128_andnot) BIN(0x50, v128_or) BIN(0x51, v128_xor)
        info[0x52] = {SimdClass::Tern, ValType::I32, 0};
        tern[0x52] = [](V128Bits a, V128Bits b, V128Bits c) { return from_v(v128_bitselect(to_v(a), to_v(b), to_v(c))); };
        TEST(0x53, v128_any_true)
        MEM(0x54, LoadLane, 1) MEM(0x55, LoadLane, 2) MEM(0x56, LoadLane, 4) MEM(0x57, LoadLane, 8)
        MEM(0x58, StoreLane, 1) MEM(0x59, StoreLane, 2) MEM(0x5a, StoreLane, 4) MEM(0x5b, StoreLane, 8)
        MEM(0x5c, LoadZero, 4) MEM(0x5d, LoadZero, 8)
        UN(0x5e, f32x4_demote_f64x2_zero) UN(0x5f, f64x2_promote_low_f32x4)
        UN(0x60, i8x16_abs) UN(0x61, i8x16_neg) UN(0x62, i8x16_popcnt)
        TEST(0x63, i8x16_all_true) TEST(0x64, i8x16_bitmask)
        BIN(0x65, i8x16_narrow_i16x8_s) BIN(0x66, i8x16_narrow_i16x8_u)
        UN(0x67, f32x4_ceil) UN(0x68, f32x4_floor) UN(0x69, f32x4_trunc) UN(0x6a, f32x4_nearest)
        SHIFT(0x6b, i8x16_shl) SHIFT(0x6c, i8x16_shr_s) SHIFT(0x6d, i8x16_shr_u)
        BIN(0x6e, i8x16_add) BIN(0x6f, i8x16_add_sat_s) BIN(0x70, i8x16_add_sat_u)
        BIN(0x71, i8x16_sub) BIN(0x72, i8x16_sub_sat_s) BIN(0x73, i8x16_sub_sat_u)
        UN(0x74, f64x2_ceil) UN(0x75, f64x2_floor)
        BIN(0x76, i8x16_min_s) BIN(0x77, i8x16_min_u) BIN(0x78, i8x16_max_s) BIN(0x79, i8x16_max_u)
        UN(0x7a, f64x2_trunc) BIN(0x7b, i8x16_avgr_u)
        UN(0x7c, i16x8_extadd_pairwise_i8x16_s) UN(0x7d, i16x8_extadd_pairwise_i8x16_u)
        UN(0x7e, i32x4_extadd_pairwise_i16x8_s) UN(0x7f, i32x4_extadd_pairwise_i16x8_u)
        UN(0x80, i16x8_abs) UN(0x81, i16x8_neg) BIN(0x82, i16x8_q15mulr_sat_s)
        TEST(0x83, i16x8_all_true) TEST(0x84, i16x8_bitmask)
        BIN(0x85, i16x8_narrow_i32x4_s) BIN(0x86, i16x8_narrow_i32x4_u)
        UN(0x87, i16x8_extend_low_i8x16_s) UN(0x88, i16x8_extend_high_i8x16_s)
        UN(0x89, i16x8_extend_low_i8x16_u) UN(0x8a, i16x8_extend_high_i8x16_u)
        SHIFT(0x8b, i16x8_shl) SHIFT(0x8c, i16x8_shr_s) SHIFT(0x8d, i16x8_shr_u)
        BIN(0x8e, i16x8_add) BIN(0x8f, i16x8_add_sat_s) BIN(0x90, i16x8_add_sat_u)
        BIN(0x91, i16x8_sub) BIN(0x92, i16x8_sub_sat_s) BIN(0x93, i16x8_sub_sat_u)
        UN(0x94, f64x2_nearest) BIN(0x95, i16x8_mul)
        BIN(0x96, i16x8_min_s) BIN(0x97, i16x8_min_u) BIN(0x98, i16x8_max_s) BIN(0x99, i16x8_max_u)
        BIN(0x9b, i16x8_avgr_u)
        BIN(0x9c, i16x8_extmul_low_i8x16_s) BIN(0x9d, i16x8_extmul_high_i8x16_s)
        BIN(0x9e, i16x8_extmul_low_i8x16_u) BIN(0x9f, i16x8_extmul_high_i8x16_u)
        UN(0xa0, i32x4_abs) UN(0xa1, i32x4_neg)
        TEST(0xa3, i32x4_all_true) TEST(0xa4, i32x4_bitmask)
        UN(0xa7, i32x4_extend_low_i16x8_s) UN(0xa8, i32x4_extend_high_i16x8_s)
        UN(0xa9, i32x4_extend_low_i16x8_u) UN(0xaa, i32x4_extend_high_i16x8_u)
        SHIFT(0xab, i32x4_shl) SHIFT(0xac, i32x4_shr_s) SHIFT(0xad, i32x4_shr_u)
        BIN(0xae, i32x4_add) BIN(0xb1, i32x4_sub) BIN(0xb5, i32x4_mul)
        BIN(0xb6, i32x4_min_s) BIN(0xb7, i32x4_min_u) BIN(0xb8, i32x4_max_s) BIN(0xb9, i32x4_max_u)
        BIN(0xba, i32x4_dot_i16x8_s)
        BIN(0xbc, i32x4_extmul_low_i16x8_s) BIN(0xbd, i32x4_extmul_high_i16x8_s)
        BIN(0xbe, i32x4_extmul_low_i16x8_u) BIN(0xbf, i32x4_extmul_high_i16x8_u)
        UN(0xc0, i64x2_abs) UN(0xc1, i64x2_neg)
        TEST(0xc3, i64x2_all_true) TEST(0xc4, i64x2_bitmask)
        UN(0xc7, i64x2_extend_low_i32x4_s) UN(0xc8, i64x2_extend_high_i32x4_s)
        UN(0xc9, i64x2_extend_low_i32x4_u) UN(0xca, i64x2_extend_high_i32x4_u)
        SHIFT(0xcb, i64x2_shl) SHIFT(0xcc, i64x2_shr_s) SHIFT(0xcd, i64x2_shr_u)
        BIN(0xce, i64x2_add) BIN(0xd1, i64x2_sub) BIN(0xd5, i64x2_mul)
        BIN(0xd6, i64x2_eq) BIN(0xd7, i64x2_ne) BIN(0xd8, i64x2_lt_s) BIN(0xd9, i64x2_gt_s)
        BIN(0xda, i64x2_le_s) BIN(0xdb, i64x2_ge_s)
        BIN(0xdc, i64x2_extmul_low_i32x4_s) BIN(0xdd, i64x2_extmul_high_i32x4_s)
        BIN(0xde, i64x2_extmul_low_i32x4_u) BIN(0xdf, i64x2_extmul_high_i32x4_u)
        UN(0xe0, f32x4_abs) UN(0xe1, f32x4_neg) UN(0xe3, f32x4_sqrt)
        BIN(0xe4, f32x4_add) BIN(0xe5, f32x4_sub) BIN(0xe6, f32x4_mul) BIN(0xe7, f32x4_div)
        BIN(0xe8, f32x4_min) BIN(0xe9, f32x4_max) BIN(0xea, f32x4_pmin) BIN(0xeb, f32x4_pmax)
        UN(0xec, f64x2_abs) UN(0xed, f64x2_neg) UN(0xef, f64x2_sqrt)
        BIN(0xf0, f64x2_add) BIN(0xf1, f64x2_sub) BIN(0xf2, f64x2_mul) BIN(0xf3, f64x2_div)
        BIN(0xf4, f64x2_min) BIN(0xf5, f64x2_max) BIN(0xf6, f64x2_pmin) BIN(0xf7, f64x2_pmax)
        UN(0xf8, i32x4_trunc_sat_f32x4_s) UN(0xf9, i32x4_trunc_sat_f32x4_u)
        UN(0xfa, f32x4_convert_i32x4_s) UN(0xfb, f32x4_convert_i32x4_u)
        UN(0xfc, i32x4_trunc_sat_f64x2_s_zero) UN(0xfd, i32x4_trunc_sat_f64x2_u_zero)
        UN(0xfe, f64x2_convert_low_i32x4_s) UN(0xff, f64x2_convert_low_i32x4_u)
#undef UN
#undef BIN
#undef TEST
#undef SHIFT
#undef SPLAT
#undef EXTRACT
#undef REPLACE
#undef MEM
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

}  // namespace

V128Bits simd_shuffle(V128Bits a, V128Bits b, const uint8_t lanes[16]) {
    return from_v(i8x16_shuffle(to_v(a), to_v(b), lanes));
}

const SimdInfo* simd_info() { return tables().info; }
const SimdUnFn* simd_un() { return tables().un; }
const SimdBinFn* simd_bin() { return tables().bin; }
const SimdTernFn* simd_tern() { return tables().tern; }
const SimdTestFn* simd_test() { return tables().test; }
const SimdShiftFn* simd_shift() { return tables().shift; }
const SimdSplatFn* simd_splat() { return tables().splat; }
const SimdExtractFn* simd_extract() { return tables().extract; }
const SimdReplaceFn* simd_replace() { return tables().replace; }

}  // namespace wm::wasm
