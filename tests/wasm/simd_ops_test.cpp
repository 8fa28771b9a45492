#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <limits>
#include <ostream>

#include "../../src/wasm/simd_ops.hpp"

namespace wm::wasm {
// Shows a failing vector as its 16 bytes, lane 0 first.
void PrintTo(const V128& v, std::ostream* os) {
    for (std::size_t i = 0; i < 16; ++i) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02x", v.bytes[i]);
        *os << (i ? " " : "") << buf;
    }
}
}  // namespace wm::wasm

namespace {

using namespace wm::wasm;

template <typename T, typename... Xs>
V128 lanes(Xs... xs) {
    static_assert(sizeof...(Xs) == lane_count<T>);
    return v128_from_lanes<T>({static_cast<T>(xs)...});
}

template <typename T>
V128 all(T x) {
    std::array<T, lane_count<T>> a;
    a.fill(x);
    return v128_from_lanes<T>(a);
}

// Float lanes given by their bit patterns, so NaN payloads and signs are exact.
V128 f32bits(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return lanes<uint32_t>(a, b, c, d); }
V128 f64bits(uint64_t a, uint64_t b) { return lanes<uint64_t>(a, b); }
uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }
uint64_t bits(double d) { return std::bit_cast<uint64_t>(d); }

constexpr uint32_t kNan32 = 0x7fc00000;            // canonical
constexpr uint32_t kNegPayloadNan32 = 0xffc00123;  // quiet, negative, with payload
constexpr uint32_t kSignalingNan32 = 0x7f800001;
constexpr uint64_t kNan64 = 0x7ff8000000000000;
constexpr uint64_t kNegPayloadNan64 = 0xfff8000000000abc;
constexpr uint32_t kInf32 = 0x7f800000;
constexpr uint32_t kNegZero32 = 0x80000000;
constexpr uint64_t kNegZero64 = 0x8000000000000000;
constexpr uint64_t kInf64 = 0x7ff0000000000000;

struct UnaryCase {
    const char* name;
    V128 (*op)(V128);
    V128 a;
    V128 want;
};

struct BinaryCase {
    const char* name;
    V128 (*op)(V128, V128);
    V128 a;
    V128 b;
    V128 want;
};

void run(const std::initializer_list<UnaryCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.op(c.a), c.want);
    }
}

void run(const std::initializer_list<BinaryCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.op(c.a, c.b), c.want);
    }
}

TEST(SimdOps, LanesAreLittleEndian) {
    const V128 v = lanes<uint32_t>(0x04030201, 0x08070605, 0x0c0b0a09, 0x100f0e0d);
    for (uint8_t i = 0; i < 16; ++i) EXPECT_EQ(v.bytes[i], i + 1);
    EXPECT_EQ(i16x8_extract_lane_u(v, 1), 0x0403);
    EXPECT_EQ(i64x2_extract_lane(v, 1), 0x100f0e0d0c0b0a09);
    EXPECT_EQ(i8x16_extract_lane_s(all<uint8_t>(0xff), 3), -1);
    EXPECT_EQ(i8x16_extract_lane_u(all<uint8_t>(0xff), 3), 255);
    EXPECT_EQ(i16x8_extract_lane_s(all<uint16_t>(0x8000), 7), -32768);
    EXPECT_EQ(i8x16_replace_lane(v, 15, 0x1ff), lanes<uint32_t>(0x04030201, 0x08070605, 0x0c0b0a09, 0xff0f0e0d));
    EXPECT_EQ(i8x16_splat(0x1234), all<uint8_t>(0x34));
    EXPECT_EQ(i16x8_splat(-1), all<uint16_t>(0xffff));
}

TEST(SimdOps, SplatExtractAndReplaceKeepNanBits) {
    const float snan = std::bit_cast<float>(kSignalingNan32);
    EXPECT_EQ(f32x4_splat(snan), all<uint32_t>(kSignalingNan32));
    EXPECT_EQ(bits(f32x4_extract_lane(f32x4_splat(snan), 2)), kSignalingNan32);
    EXPECT_EQ(f32x4_replace_lane(all<uint32_t>(0), 3, snan), f32bits(0, 0, 0, kSignalingNan32));
    EXPECT_EQ(f64x2_replace_lane(all<uint64_t>(0), 0, std::bit_cast<double>(kNegPayloadNan64)),
              f64bits(kNegPayloadNan64, 0));
}

TEST(SimdOps, ShuffleAndSwizzle) {
    const V128 a = lanes<uint8_t>(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const V128 b = lanes<uint8_t>(16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    const uint8_t pick[16] = {31, 0, 16, 15, 1, 17, 30, 14, 2, 2, 2, 2, 18, 19, 5, 5};
    EXPECT_EQ(i8x16_shuffle(a, b, pick), lanes<uint8_t>(31, 0, 16, 15, 1, 17, 30, 14, 2, 2, 2, 2, 18, 19, 5, 5));

    // Indices of 16 and above (also those that look negative as i8) select zero.
    const V128 data = lanes<uint8_t>(100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115);
    const V128 idx = lanes<uint8_t>(15, 16, 0, 255, 128, 17, 1, 0x7f, 14, 32, 3, 0x90, 0, 15, 16, 7);
    EXPECT_EQ(i8x16_swizzle(data, idx), lanes<uint8_t>(115, 0, 100, 0, 0, 0, 101, 0, 114, 0, 103, 0, 100, 115, 0, 107));
}

TEST(SimdOps, SaturatingArithmetic) {
    run({
        {"i8x16.add_sat_s", i8x16_add_sat_s, lanes<int8_t>(127, -128, 100, -100, 1, -1, 0, 64, 127, -128, 0, 0, 0, 0, 0, 0),
         lanes<int8_t>(1, -1, 100, -100, -1, 1, 0, 64, -128, 127, 0, 0, 0, 0, 0, 0),
         lanes<int8_t>(127, -128, 127, -128, 0, 0, 0, 127, -1, -1, 0, 0, 0, 0, 0, 0)},
        {"i8x16.add_sat_u", i8x16_add_sat_u, all<uint8_t>(200), all<uint8_t>(56), all<uint8_t>(255)},
        {"i8x16.sub_sat_s", i8x16_sub_sat_s, all<int8_t>(-128), all<int8_t>(1), all<int8_t>(-128)},
        {"i8x16.sub_sat_s positive", i8x16_sub_sat_s, all<int8_t>(0), all<int8_t>(-128), all<int8_t>(127)},
        {"i8x16.sub_sat_u", i8x16_sub_sat_u, all<uint8_t>(3), all<uint8_t>(4), all<uint8_t>(0)},
        {"i16x8.add_sat_s", i16x8_add_sat_s, lanes<int16_t>(32767, -32768, 20000, -20000, 1, 0, 0, 0),
         lanes<int16_t>(1, -1, 20000, -20000, -1, 0, 0, 0), lanes<int16_t>(32767, -32768, 32767, -32768, 0, 0, 0, 0)},
        {"i16x8.add_sat_u", i16x8_add_sat_u, all<uint16_t>(65535), all<uint16_t>(1), all<uint16_t>(65535)},
        {"i16x8.sub_sat_s", i16x8_sub_sat_s, all<int16_t>(-2), all<int16_t>(32767), all<int16_t>(-32768)},
        {"i16x8.sub_sat_u", i16x8_sub_sat_u, all<uint16_t>(1), all<uint16_t>(65535), all<uint16_t>(0)},
        // The plain forms wrap.
        {"i8x16.add wraps", i8x16_add, all<int8_t>(127), all<int8_t>(1), all<int8_t>(-128)},
        {"i32x4.sub wraps", i32x4_sub, all<int32_t>(std::numeric_limits<int32_t>::min()), all<int32_t>(1),
         all<int32_t>(std::numeric_limits<int32_t>::max())},
        {"i64x2.mul wraps", i64x2_mul, all<uint64_t>(0x100000001), all<uint64_t>(0xffffffff00000001), all<uint64_t>(1)},
        {"i16x8.mul wraps", i16x8_mul, all<uint16_t>(0xffff), all<uint16_t>(0xffff), all<uint16_t>(1)},
    });
}

TEST(SimdOps, NarrowSaturatesSignedInput) {
    run({
        {"i8x16.narrow_i16x8_s", i8x16_narrow_i16x8_s, lanes<int16_t>(0, 127, 128, -128, -129, 32767, -32768, -1),
         lanes<int16_t>(1, 2, 3, 4, 5, 6, 7, 8),
         lanes<int8_t>(0, 127, 127, -128, -128, 127, -128, -1, 1, 2, 3, 4, 5, 6, 7, 8)},
        // Unsigned narrowing still reads the input as signed: -1 becomes 0.
        {"i8x16.narrow_i16x8_u", i8x16_narrow_i16x8_u, lanes<int16_t>(0, 255, 256, -1, -32768, 32767, 128, 1),
         all<int16_t>(-1), lanes<uint8_t>(0, 255, 255, 0, 0, 255, 128, 1, 0, 0, 0, 0, 0, 0, 0, 0)},
        {"i16x8.narrow_i32x4_s", i16x8_narrow_i32x4_s, lanes<int32_t>(32768, -32769, 5, -5),
         lanes<int32_t>(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), 0, -1),
         lanes<int16_t>(32767, -32768, 5, -5, 32767, -32768, 0, -1)},
        {"i16x8.narrow_i32x4_u", i16x8_narrow_i32x4_u, lanes<int32_t>(65535, 65536, -1, 40000), all<int32_t>(7),
         lanes<uint16_t>(65535, 65535, 0, 40000, 7, 7, 7, 7)},
    });
}

TEST(SimdOps, Q15MulRoundsAndSaturates) {
    run({
        // Only -1.0 * -1.0 leaves the range.
        {"min*min saturates", i16x8_q15mulr_sat_s, all<int16_t>(-32768), all<int16_t>(-32768), all<int16_t>(32767)},
        {"rounding", i16x8_q15mulr_sat_s, lanes<int16_t>(16384, 16384, 1, -1, 32767, -32768, 3, -3),
         lanes<int16_t>(16384, -16384, 16384, 16384, 32767, 32767, 16383, 16383),
         // Exact halves round up (toward +inf): 2^-16 becomes 2^-15, -2^-16 becomes 0.
         lanes<int16_t>(8192, -8192, 1, 0, 32766, -32767, 1, -1)},
    });
}

TEST(SimdOps, WideningArithmetic) {
    run({
        {"i32x4.dot_i16x8_s wraps", i32x4_dot_i16x8_s, all<int16_t>(-32768), all<int16_t>(-32768),
         all<int32_t>(std::numeric_limits<int32_t>::min())},
        {"i32x4.dot_i16x8_s", i32x4_dot_i16x8_s, lanes<int16_t>(1, 2, 3, 4, -5, 6, 32767, 32767),
         lanes<int16_t>(7, 8, 9, 10, 11, -12, 32767, -32768), lanes<int32_t>(23, 67, -127, -32767)},
        {"i16x8.extmul_high_i8x16_s", i16x8_extmul_high_i8x16_s,
         lanes<int8_t>(1, 1, 1, 1, 1, 1, 1, 1, -128, -128, 127, -1, 0, 0, 0, 0),
         lanes<int8_t>(9, 9, 9, 9, 9, 9, 9, 9, -128, 127, 127, -1, 0, 0, 0, 0),
         lanes<int16_t>(16384, -16256, 16129, 1, 0, 0, 0, 0)},
        {"i16x8.extmul_low_i8x16_u", i16x8_extmul_low_i8x16_u, all<uint8_t>(255), all<uint8_t>(255), all<uint16_t>(65025)},
        {"i64x2.extmul_low_i32x4_u", i64x2_extmul_low_i32x4_u, all<uint32_t>(0xffffffff), all<uint32_t>(0xffffffff),
         all<uint64_t>(0xfffffffe00000001)},
        {"i64x2.extmul_high_i32x4_s", i64x2_extmul_high_i32x4_s, lanes<int32_t>(0, 0, std::numeric_limits<int32_t>::min(), -1),
         lanes<int32_t>(0, 0, std::numeric_limits<int32_t>::min(), 5), lanes<int64_t>(int64_t{1} << 62, -5)},
    });
    run({
        {"i16x8.extadd_pairwise_i8x16_s", i16x8_extadd_pairwise_i8x16_s,
         lanes<int8_t>(-128, -128, 127, 127, -1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), lanes<int16_t>(-256, 254, 0, 0, 0, 0, 0, 0)},
        {"i32x4.extadd_pairwise_i16x8_u", i32x4_extadd_pairwise_i16x8_u, all<uint16_t>(65535), all<uint32_t>(131070)},
        {"i16x8.extend_high_i8x16_s", i16x8_extend_high_i8x16_s,
         lanes<int8_t>(0, 0, 0, 0, 0, 0, 0, 0, -1, -128, 127, 1, 0, 0, 0, 5), lanes<int16_t>(-1, -128, 127, 1, 0, 0, 0, 5)},
        {"i16x8.extend_low_i8x16_u", i16x8_extend_low_i8x16_u, all<uint8_t>(0x80), all<uint16_t>(0x80)},
        {"i64x2.extend_low_i32x4_s", i64x2_extend_low_i32x4_s, lanes<int32_t>(-2, 3, 9, 9), lanes<int64_t>(-2, 3)},
        {"i64x2.extend_high_i32x4_u", i64x2_extend_high_i32x4_u, lanes<uint32_t>(0, 0, 0xffffffff, 1),
         lanes<uint64_t>(0xffffffff, 1)},
    });
}

TEST(SimdOps, IntegerUnaryAndMinMax) {
    run({
        {"i8x16.abs of min wraps", i8x16_abs, lanes<int8_t>(-128, -1, 1, 0, 127, -127, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
         lanes<int8_t>(-128, 1, 1, 0, 127, 127, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)},
        {"i64x2.abs", i64x2_abs, lanes<int64_t>(std::numeric_limits<int64_t>::min(), -7),
         lanes<int64_t>(std::numeric_limits<int64_t>::min(), 7)},
        {"i32x4.neg", i32x4_neg, lanes<int32_t>(std::numeric_limits<int32_t>::min(), 1, -1, 0),
         lanes<int32_t>(std::numeric_limits<int32_t>::min(), -1, 1, 0)},
        {"i8x16.popcnt", i8x16_popcnt, lanes<uint8_t>(0, 1, 3, 0xff, 0x80, 0x55, 0xaa, 0x0f, 0, 0, 0, 0, 0, 0, 0, 0x7f),
         lanes<uint8_t>(0, 1, 2, 8, 1, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 7)},
    });
    run({
        {"i8x16.min_s vs min_u differ on sign", i8x16_min_s, all<uint8_t>(0x80), all<uint8_t>(0x7f), all<uint8_t>(0x80)},
        {"i8x16.min_u", i8x16_min_u, all<uint8_t>(0x80), all<uint8_t>(0x7f), all<uint8_t>(0x7f)},
        {"i32x4.max_u", i32x4_max_u, all<int32_t>(-1), all<int32_t>(1), all<int32_t>(-1)},
        {"i32x4.max_s", i32x4_max_s, all<int32_t>(-1), all<int32_t>(1), all<int32_t>(1)},
        {"i8x16.avgr_u rounds up without overflow", i8x16_avgr_u, all<uint8_t>(255), all<uint8_t>(254), all<uint8_t>(255)},
        {"i16x8.avgr_u", i16x8_avgr_u, lanes<uint16_t>(65535, 0, 1, 2, 0, 0, 0, 0), lanes<uint16_t>(65535, 1, 2, 2, 0, 0, 0, 0),
         lanes<uint16_t>(65535, 1, 2, 2, 0, 0, 0, 0)},
        {"i16x8.gt_u", i16x8_gt_u, all<int16_t>(-1), all<int16_t>(1), all<int16_t>(-1)},
        {"i16x8.gt_s", i16x8_gt_s, all<int16_t>(-1), all<int16_t>(1), all<int16_t>(0)},
        {"i64x2.lt_s", i64x2_lt_s, lanes<int64_t>(-1, 5), lanes<int64_t>(0, 5), lanes<int64_t>(-1, 0)},
    });
}

TEST(SimdOps, ShiftCountIsTakenModuloLaneWidth) {
    const V128 x8 = all<int8_t>(-128);
    EXPECT_EQ(i8x16_shl(all<uint8_t>(0x81), 9), all<uint8_t>(0x02));
    EXPECT_EQ(i8x16_shr_s(x8, 7), all<int8_t>(-1));
    EXPECT_EQ(i8x16_shr_s(x8, -1), all<int8_t>(-1));  // -1 & 7 == 7
    EXPECT_EQ(i8x16_shr_u(x8, 15), all<uint8_t>(1));
    EXPECT_EQ(i16x8_shl(all<uint16_t>(1), 16), all<uint16_t>(1));
    EXPECT_EQ(i16x8_shr_s(all<int16_t>(-32768), 17), all<int16_t>(-16384));
    EXPECT_EQ(i32x4_shr_u(all<uint32_t>(0x80000000), 63), all<uint32_t>(1));
    EXPECT_EQ(i64x2_shl(all<uint64_t>(3), 65), all<uint64_t>(6));
    EXPECT_EQ(i64x2_shr_s(all<int64_t>(std::numeric_limits<int64_t>::min()), 127), all<int64_t>(-1));
}

TEST(SimdOps, BooleanReductions) {
    const V128 zero = all<uint8_t>(0);
    V128 one_bit = zero;
    one_bit.bytes[9] = 0x10;
    EXPECT_EQ(v128_any_true(zero), 0);
    EXPECT_EQ(v128_any_true(one_bit), 1);
    // all_true looks at whole lanes: a lane is true if any of its bits is set.
    EXPECT_EQ(i8x16_all_true(all<uint8_t>(1)), 1);
    EXPECT_EQ(i8x16_all_true(i8x16_replace_lane(all<uint8_t>(1), 15, 0)), 0);
    EXPECT_EQ(i16x8_all_true(all<uint16_t>(0x0100)), 1);
    EXPECT_EQ(i64x2_all_true(lanes<uint64_t>(1, 0)), 0);
    EXPECT_EQ(i64x2_all_true(lanes<uint64_t>(uint64_t{1} << 63, 1)), 1);
    EXPECT_EQ(i8x16_bitmask(lanes<uint8_t>(0x80, 0x7f, 0xff, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80)), 0x8005);
    EXPECT_EQ(i16x8_bitmask(lanes<uint16_t>(0x8000, 0x0080, 0, 0, 0, 0, 0, 0xffff)), 0x81);
    EXPECT_EQ(i32x4_bitmask(lanes<int32_t>(-1, 0, -5, 7)), 0x5);
    EXPECT_EQ(i64x2_bitmask(lanes<int64_t>(1, -1)), 0x2);
}

TEST(SimdOps, BitwiseOperations) {
    const V128 a = lanes<uint64_t>(0xff00ff00ff00ff00, 0x0123456789abcdef);
    const V128 b = lanes<uint64_t>(0x0ff00ff00ff00ff0, 0xffffffff00000000);
    EXPECT_EQ(v128_andnot(a, b), lanes<uint64_t>(0xf000f000f000f000, 0x0000000089abcdef));
    EXPECT_EQ(v128_bitselect(a, b, lanes<uint64_t>(0xffffffff00000000, 0x00000000ffffffff)),
              lanes<uint64_t>(0xff00ff000ff00ff0, 0xffffffff89abcdef));
    EXPECT_EQ(v128_not(a), lanes<uint64_t>(0x00ff00ff00ff00ff, 0xfedcba9876543210));
    EXPECT_EQ(v128_xor(a, a), all<uint64_t>(0));
}

TEST(SimdOps, FloatArithmeticProducesCanonicalNan) {
    run({
        {"f32x4.add", f32x4_add, f32bits(kNegPayloadNan32, kSignalingNan32, kInf32, bits(1.0f)),
         f32bits(bits(1.0f), bits(1.0f), kInf32 | kNegZero32, bits(2.0f)), f32bits(kNan32, kNan32, kNan32, bits(3.0f))},
        {"f32x4.mul inf*0", f32x4_mul, f32bits(kInf32, 0, bits(-2.0f), 0), f32bits(0, kInf32, bits(3.0f), kNegZero32),
         f32bits(kNan32, kNan32, bits(-6.0f), kNegZero32)},
        {"f32x4.div", f32x4_div, f32bits(0, bits(1.0f), bits(-1.0f), kInf32), f32bits(0, 0, 0, kInf32),
         f32bits(kNan32, kInf32, kInf32 | kNegZero32, kNan32)},
        {"f64x2.sub", f64x2_sub, f64bits(kInf64, kNegPayloadNan64), f64bits(kInf64, bits(1.0)), f64bits(kNan64, kNan64)},
    });
    run({
        {"f32x4.sqrt", f32x4_sqrt, f32bits(bits(-1.0f), kNegZero32, bits(4.0f), kNegPayloadNan32),
         f32bits(kNan32, kNegZero32, bits(2.0f), kNan32)},
        {"f64x2.sqrt", f64x2_sqrt, f64bits(bits(-0.5), kInf64), f64bits(kNan64, kInf64)},
        {"f32x4.ceil of nan", f32x4_ceil, all<uint32_t>(kSignalingNan32), all<uint32_t>(kNan32)},
        // abs and neg are sign-bit operations: payloads survive.
        {"f32x4.abs", f32x4_abs, f32bits(kNegPayloadNan32, kNegZero32, bits(-3.5f), kSignalingNan32),
         f32bits(kNegPayloadNan32 & 0x7fffffff, 0, bits(3.5f), kSignalingNan32)},
        {"f64x2.neg", f64x2_neg, f64bits(kNegPayloadNan64, 0), f64bits(kNegPayloadNan64 & ~kNegZero64, kNegZero64)},
    });
}

TEST(SimdOps, MinMaxOrderZerosAndPropagateNan) {
    run({
        {"f32x4.min", f32x4_min, f32bits(kNegZero32, 0, kNegPayloadNan32, bits(1.0f)),
         f32bits(0, kNegZero32, bits(1.0f), kSignalingNan32), f32bits(kNegZero32, kNegZero32, kNan32, kNan32)},
        {"f32x4.max", f32x4_max, f32bits(kNegZero32, 0, bits(-1.0f), kInf32 | kNegZero32),
         f32bits(0, kNegZero32, kNegPayloadNan32, bits(-5.0f)), f32bits(0, 0, kNan32, bits(-5.0f))},
        {"f64x2.min", f64x2_min, f64bits(0, bits(-1.0)), f64bits(kNegZero64, kInf64), f64bits(kNegZero64, bits(-1.0))},
        {"f64x2.max", f64x2_max, f64bits(kNegZero64, kNan64 | 1), f64bits(0, bits(2.0)), f64bits(0, kNan64)},
    });
    // pmin/pmax are "b < a ? b : a" and "a < b ? b : a": with a NaN or equal
    // zeros the first operand comes back bit for bit.
    run({
        {"f32x4.pmin", f32x4_pmin, f32bits(kNegPayloadNan32, bits(1.0f), 0, kNegZero32),
         f32bits(bits(1.0f), kSignalingNan32, kNegZero32, 0), f32bits(kNegPayloadNan32, bits(1.0f), 0, kNegZero32)},
        {"f32x4.pmin picks smaller", f32x4_pmin, f32bits(bits(2.0f), bits(-1.0f), kInf32, 0),
         f32bits(bits(1.0f), bits(3.0f), bits(5.0f), kInf32 | kNegZero32),
         f32bits(bits(1.0f), bits(-1.0f), bits(5.0f), kInf32 | kNegZero32)},
        {"f32x4.pmax", f32x4_pmax, f32bits(kSignalingNan32, bits(1.0f), kNegZero32, bits(1.0f)),
         f32bits(bits(1.0f), kNegPayloadNan32, 0, bits(2.0f)), f32bits(kSignalingNan32, bits(1.0f), kNegZero32, bits(2.0f))},
        {"f64x2.pmax", f64x2_pmax, f64bits(kNegPayloadNan64, bits(-3.0)), f64bits(bits(7.0), bits(-2.0)),
         f64bits(kNegPayloadNan64, bits(-2.0))},
    });
}

TEST(SimdOps, RoundingKeepsSignOfZero) {
    run({
        {"f32x4.nearest ties to even", f32x4_nearest, lanes<float>(0.5f, 1.5f, 2.5f, -0.5f),
         f32bits(0, bits(2.0f), bits(2.0f), kNegZero32)},
        {"f32x4.nearest large", f32x4_nearest, lanes<float>(8388609.0f, -3.5f, 4.5f, 0.49999997f),
         lanes<float>(8388609.0f, -4.0f, 4.0f, 0.0f)},
        {"f64x2.nearest", f64x2_nearest, lanes<double>(-2.5, 4503599627370497.0), lanes<double>(-2.0, 4503599627370497.0)},
        {"f32x4.ceil", f32x4_ceil, lanes<float>(-0.5f, 0.1f, -1.5f, 1.0f), f32bits(kNegZero32, bits(1.0f), bits(-1.0f), bits(1.0f))},
        {"f32x4.floor", f32x4_floor, lanes<float>(-0.5f, 0.5f, -0.0f, 1.5f), f32bits(bits(-1.0f), 0, kNegZero32, bits(1.0f))},
        {"f64x2.trunc", f64x2_trunc, lanes<double>(-0.9, 2.9), f64bits(kNegZero64, bits(2.0))},
    });
}

TEST(SimdOps, TruncSatSaturatesAndZeroesNan) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    run({
        {"i32x4.trunc_sat_f32x4_s", i32x4_trunc_sat_f32x4_s, f32bits(kNan32, kInf32, kInf32 | kNegZero32, kNegPayloadNan32),
         lanes<int32_t>(0, kMax, kMin, 0)},
        // 2147483647.0f rounds to 2^31, just out of range; -2^31 is in range.
        {"i32x4.trunc_sat_f32x4_s bounds", i32x4_trunc_sat_f32x4_s, lanes<float>(2147483647.0f, -2147483648.0f, -1.9f, 1.9f),
         lanes<int32_t>(kMax, kMin, -1, 1)},
        {"i32x4.trunc_sat_f32x4_u", i32x4_trunc_sat_f32x4_u, lanes<float>(-0.9f, -1.0f, 4294967040.0f, 4294967296.0f),
         lanes<uint32_t>(0, 0, 4294967040u, 0xffffffff)},
        {"i32x4.trunc_sat_f64x2_s_zero", i32x4_trunc_sat_f64x2_s_zero, lanes<double>(-2147483648.9, -2147483649.0),
         lanes<int32_t>(kMin, kMin, 0, 0)},
        {"i32x4.trunc_sat_f64x2_s_zero high", i32x4_trunc_sat_f64x2_s_zero, lanes<double>(2147483647.9, 2147483648.0),
         lanes<int32_t>(kMax, kMax, 0, 0)},
        {"i32x4.trunc_sat_f64x2_u_zero", i32x4_trunc_sat_f64x2_u_zero, f64bits(bits(4294967295.9), kNan64),
         lanes<uint32_t>(0xffffffff, 0, 0, 0)},
    });
}

TEST(SimdOps, ConversionsRoundToNearest) {
    run({
        {"f32x4.convert_i32x4_s", f32x4_convert_i32x4_s, lanes<int32_t>(16777217, -16777219, std::numeric_limits<int32_t>::min(), -1),
         lanes<float>(16777216.0f, -16777220.0f, -2147483648.0f, -1.0f)},
        {"f32x4.convert_i32x4_u", f32x4_convert_i32x4_u, lanes<uint32_t>(0xffffffff, 0x80000080, 0x80000081, 1),
         lanes<float>(4294967296.0f, 2147483648.0f, 2147483904.0f, 1.0f)},
        {"f64x2.convert_low_i32x4_u", f64x2_convert_low_i32x4_u, lanes<uint32_t>(0xffffffff, 2, 9, 9),
         lanes<double>(4294967295.0, 2.0)},
        {"f64x2.convert_low_i32x4_s", f64x2_convert_low_i32x4_s, lanes<int32_t>(-1, std::numeric_limits<int32_t>::min(), 9, 9),
         lanes<double>(-1.0, -2147483648.0)},
        // 1 + 2^-24 lies halfway between two floats; the even one is 1.0.
        {"f32x4.demote_f64x2_zero", f32x4_demote_f64x2_zero, lanes<double>(1e300, 1.0 + 0x1p-24),
         f32bits(kInf32, bits(1.0f), 0, 0)},
        {"f32x4.demote_f64x2_zero rounds up", f32x4_demote_f64x2_zero, lanes<double>(-1e300, 1.0 + 0x1.8p-24),
         f32bits(kInf32 | kNegZero32, bits(1.0f + 0x1p-23f), 0, 0)},
        {"f32x4.demote_f64x2_zero nan", f32x4_demote_f64x2_zero, f64bits(kNegPayloadNan64, bits(-1e-50)),
         f32bits(kNan32, kNegZero32, 0, 0)},
        {"f64x2.promote_low_f32x4", f64x2_promote_low_f32x4, f32bits(kSignalingNan32, bits(0.1f), kInf32, kInf32),
         f64bits(kNan64, bits(static_cast<double>(0.1f)))},
    });
}

TEST(SimdOps, FloatComparisonsTreatNanAsUnordered) {
    const V128 a = f32bits(kNan32, 0, bits(1.0f), kInf32);
    const V128 b = f32bits(kNan32, kNegZero32, bits(2.0f), kInf32);
    EXPECT_EQ(f32x4_eq(a, b), lanes<int32_t>(0, -1, 0, -1));
    EXPECT_EQ(f32x4_ne(a, b), lanes<int32_t>(-1, 0, -1, 0));
    EXPECT_EQ(f32x4_lt(a, b), lanes<int32_t>(0, 0, -1, 0));
    EXPECT_EQ(f32x4_ge(a, b), lanes<int32_t>(0, -1, 0, -1));
    EXPECT_EQ(f64x2_le(f64bits(kNan64, bits(-1.0)), f64bits(bits(1.0), bits(-1.0))), lanes<int64_t>(0, -1));
    EXPECT_EQ(f64x2_gt(f64bits(kInf64, 0), f64bits(bits(1e308), kNegZero64)), lanes<int64_t>(-1, 0));
}

}  // namespace
