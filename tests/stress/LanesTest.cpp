/*
 * Checks that arithmetic done several lanes at a time gives the same bits as scalar arithmetic. A
 * single template does the work: it pairs a list of operands with its own reverse, loads both a
 * full width at a time, and compares the stored results with plain double operations. The tests
 * only choose the lane type. Those for four and eight lanes are compiled under a macro and ask the
 * running processor first, since executing an instruction it lacks would end the program.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "stress/CircleInfluence.h"
#include "stress/Lanes.h"

namespace settle::lanes {
namespace {

// Operands with the awkward ones among them: zeros of both signs, the
// smallest subnormal, values next to 1, huge and tiny magnitudes, infinity.
std::vector<double> operands() {
    std::vector<double> v = {0.0,
                             -0.0,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min(),
                             1.0,
                             std::nextafter(1.0, 0.0),
                             std::nextafter(1.0, 2.0),
                             3.0,
                             1.0e300,
                             -1.0e-300,
                             std::numeric_limits<double>::infinity()};
    // The fixed seed repeats the same operands on each run with the same library, so a failure can
    // be reproduced.
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // ldexp scales a fraction in [0, 1) by a power of two, giving values from 0 up to 2^60.
    std::uniform_int_distribution<int> exponent(-60, 60);
    while (v.size() < 4099) v.push_back(std::ldexp(unit(random), exponent(random)));
    return v;
}

// Comparing as integers tells 0.0 from -0.0, which == on doubles would call equal.
std::uint64_t bits(double x) {
    return std::bit_cast<std::uint64_t>(x);
}

// Every operation of the lane type L, lane by lane, against plain double
// arithmetic: the same bits, NaNs aside (their payload may differ).
template <class L>
void expectSameBitsAsPlainDoubles() {
    const std::vector<double> a = operands();
    std::vector<double> b(a.rbegin(), a.rend());
    constexpr std::size_t w = L::width;
    // Only whole groups are taken, so no load reads past the end.
    for (std::size_t j = 0; j + w <= a.size(); j += w) {
        const L x = L::load(&a[j]), y = L::load(&b[j]);
        std::array<std::array<double, w>, 6> got;
        (x + y).store(got[0].data());
        (x - y).store(got[1].data());
        (x * y).store(got[2].data());
        (x / y).store(got[3].data());
        sqrt(x).store(got[4].data());
        replaceWhereZero(y, x, 1.0e35).store(got[5].data());
        for (std::size_t l = 0; l < w; ++l) {
            const double p = a[j + l], q = b[j + l];
            const double want[] = {p + q, p - q, p * q, p / q, std::sqrt(p), q == 0.0 ? 1.0e35 : p};
            for (std::size_t op = 0; op < 6; ++op) {
                // The square root of -1.0e-300 is one such case.
                if (std::isnan(want[op])) {
                    EXPECT_TRUE(std::isnan(got[op][l]))
                        << "operation " << op << " of " << p << " and " << q;
                    continue;
                }
                ASSERT_EQ(bits(got[op][l]), bits(want[op]))
                    << "operation " << op << " of " << p << " and " << q;
            }
        }
    }
}

TEST(LanesTest, OneLaneIsPlainArithmetic) {
    expectSameBitsAsPlainDoubles<OneLane>();
}

TEST(LanesTest, PlainTwoLanesGiveTheBitsOfPlainArithmetic) {
    expectSameBitsAsPlainDoubles<PlainTwoLanes>();
}

TEST(LanesTest, TwoLanesGiveTheBitsOfPlainArithmetic) {
    expectSameBitsAsPlainDoubles<TwoLanes>();
}

#if defined(SETTLE_HAVE_X86_LANES)
TEST(LanesTest, FourLanesGiveTheBitsOfPlainArithmetic) {
    if (!circleLanesAvailable(CircleLanes::Four)) GTEST_SKIP() << "this processor lacks AVX2";
    expectSameBitsAsPlainDoubles<FourLanes>();
}

TEST(LanesTest, EightLanesGiveTheBitsOfPlainArithmetic) {
    if (!circleLanesAvailable(CircleLanes::Eight)) GTEST_SKIP() << "this processor lacks AVX-512F";
    expectSameBitsAsPlainDoubles<EightLanes>();
}
#endif

}  // namespace
}  // namespace settle::lanes
