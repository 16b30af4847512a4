#include "stress/CircleInfluence.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "record/Failure.h"
#include "record/StoredNumber.h"
#include "stress/Lanes.h"

namespace settle {

namespace {

constexpr int kIntervals = 12;
constexpr int kOrdinates = kIntervals + 1;
using Ordinates = std::array<double, kOrdinates>;

// Stands for the infinite reciprocal ordinate where the parameter reaches 1.
constexpr double kInfiniteOrdinate = static_cast<double>(1.0e35f);
constexpr double kWeddleFactor = static_cast<double>(0.3f);
constexpr double kOnAxis = 0.000001;

double fullPi() {
    return 4.0 * std::atan(1.0);
}

// Weights 1 5 1 6 1 5 2 5 1 6 1 5 1, summed in this grouping.
template <typename Table>
auto weddleSum(const Table& v) {
    return ((v[2] + v[0] + v[4] + v[6] + v[6] + v[8] + v[10] + v[12]) +
            5.0 * (v[5] + v[1] + v[7] + v[11])) +
           6.0 * (v[9] + v[3]);
}

// The ordinates' sines at the amplitude pi/2, theta advanced by repeated
// addition from 0 in steps of h = (pi/2) / 12; their squares; and the
// Weddle factor 0.3 h of the complete integrals.
struct QuarterTurnOrdinates {
    double phi;
    double h;
    double factor;
    Ordinates sine;
    Ordinates sineSquare;
};

QuarterTurnOrdinates makeQuarterTurnOrdinates() {
    QuarterTurnOrdinates q{};
    q.phi = fullPi() / 2.0;
    q.h = q.phi / kIntervals;
    q.factor = kWeddleFactor * q.h;
    double theta = 0.0;
    for (int i = 0; i < kOrdinates; ++i) {
        q.sine[i] = std::sin(theta);
        q.sineSquare[i] = q.sine[i] * q.sine[i];
        theta += q.h;
    }
    return q;
}

const QuarterTurnOrdinates& quarterTurnOrdinates() {
    static const QuarterTurnOrdinates q = makeQuarterTurnOrdinates();
    return q;
}

void refuseNegativeRadius(float radius) {
    if (radius < 0.0f) throw Failure(FailureKind::Computation, "a circle of negative radius");
}

double axisInfluence(double R, double z) {
    return 1.0 - std::pow(z * z / (R * R + z * z), 1.5);
}

// What one circle and one plan distance share over all depths.
struct Placement {
    double d;  // R - r: positive inside the circle in plan, 0 below the rim
    double nearSquare, farSquare;
    double radiusSquare, distanceSquare;
    double pi;
};

// How many depths one pass takes at a time; a multiple of every width.
constexpr std::size_t kPassDepths = 64;

// One pass of depths, each quantity in its own row so that consecutive
// depths fill the lanes. The first rows hold every depth of the pass; the
// rest hold only the depths whose values need the integrals, in order,
// padded to a whole number of lanes with harmless values.
struct Pass {
    std::size_t depthCount = 0;
    alignas(64) std::array<double, kPassDepths> depth, nearRim, farRim;

    std::size_t count = 0;
    std::array<std::size_t, kPassDepths> index;
    alignas(64) std::array<double, kPassDepths> z, r1, r2, m, mc, sinePsi, cosinePsi, h, value;
    alignas(64) std::array<std::array<double, kPassDepths>, kOrdinates> sine;
};

// The distances from every depth to the nearest and the farthest rim point.
template <class L>
void rims(Pass& pass, const Placement& at) {
    for (std::size_t j = 0; j < pass.depthCount; j += L::width) {
        const L z = L::load(&pass.depth[j]);
        const L zz = z * z;
        sqrt(at.nearSquare + zz).store(&pass.nearRim[j]);
        sqrt(at.farSquare + zz).store(&pass.farRim[j]);
    }
}

// The parameters of the integrals and the sine and cosine of the amplitude.
template <class L>
void parameters(Pass& pass) {
    for (std::size_t j = 0; j < pass.count; j += L::width) {
        const L z = L::load(&pass.z[j]), r1 = L::load(&pass.r1[j]), r2 = L::load(&pass.r2[j]);
        const L ratio = r1 / r2;
        const L mc = ratio * ratio;
        mc.store(&pass.mc[j]);
        (1.0 - mc).store(&pass.m[j]);
        const L sinePsi = z / r1;
        sinePsi.store(&pass.sinePsi[j]);
        sqrt(1.0 - sinePsi * sinePsi).store(&pass.cosinePsi[j]);
    }
}

// The amplitude of the incomplete integrals and their ordinates' sines,
// theta advanced by repeated addition; at the amplitude pi/2 (below the rim)
// they are the table's. The padding takes the table's too.
void amplitudes(Pass& pass, const QuarterTurnOrdinates& q, std::size_t padded) {
    for (std::size_t j = 0; j < padded; ++j) {
        double psi = q.phi;
        if (j < pass.count && pass.r1[j] != pass.z[j])
            psi = std::atan2(pass.sinePsi[j], pass.cosinePsi[j]);
        if (psi == q.phi) {
            pass.h[j] = q.h;
            for (int i = 1; i < kOrdinates; ++i) pass.sine[i][j] = q.sine[i];
            continue;
        }
        const double h = psi / kIntervals;
        pass.h[j] = h;
        double theta = h;
        for (int i = 1; i < kOrdinates; ++i) {
            pass.sine[i][j] = std::sin(theta);
            theta += h;
        }
    }
}

// The integrals and the influence values. Every lane does exactly the
// operations of the straightforward evaluation, in the same order: each
// ordinate sqrt(1 - m sin^2), the square of the sine formed first, its
// reciprocal, the Weddle sums, and the value from them.
//
// At theta = 0 the sine is exactly 0, so both ordinates there are
// 1 - p * 0 = 1 (the parameters are finite) and so are their reciprocals. Up
// to theta = 11 h the sine is at most sin(11 pi / 24) < 0.992 and both
// parameters lie between 0 and 1, so those ordinates exceed 0.12 and their
// reciprocals are plain quotients: only the last ordinate can be 0 and stand
// for the infinite one.
template <class L>
void values(Pass& pass, const Placement& at, const QuarterTurnOrdinates& q) {
    for (std::size_t j = 0; j < pass.count; j += L::width) {
        const L m = L::load(&pass.m[j]), mc = L::load(&pass.mc[j]);
        std::array<L, kOrdinates> wholeY, wholeW, partY, partW;
        wholeY[0] = wholeW[0] = partY[0] = partW[0] = L(1.0);
        for (int i = 1; i < kOrdinates; ++i) {
            wholeY[i] = sqrt(1.0 - m * L(q.sineSquare[i]));
            wholeW[i] = 1.0 / wholeY[i];
            const L s = L::load(&pass.sine[i][j]);
            partY[i] = sqrt(1.0 - mc * (s * s));
            partW[i] = 1.0 / partY[i];
        }
        wholeW[kIntervals] =
            replaceWhereZero(wholeY[kIntervals], wholeW[kIntervals], kInfiniteOrdinate);
        partW[kIntervals] =
            replaceWhereZero(partY[kIntervals], partW[kIntervals], kInfiniteOrdinate);
        const L ec = q.factor * weddleSum(wholeY);
        const L kc = q.factor * weddleSum(wholeW);
        const L partFactor = kWeddleFactor * L::load(&pass.h[j]);
        const L e = partFactor * weddleSum(partY);
        const L f = partFactor * weddleSum(partW);
        const L x = e * kc - (kc - ec) * f;
        // The plan term: 1 - X / pi inside the circle in plan, 0.5 below the
        // rim and X / pi outside, X being pi/2 times Heuman's lambda function.
        const L xOverPi = x / at.pi;
        const L plan = at.d > 0.0 ? 1.0 - xOverPi : at.d == 0.0 ? L(0.5) : xOverPi;
        const L z = L::load(&pass.z[j]), r1 = L::load(&pass.r1[j]), r2 = L::load(&pass.r2[j]);
        const L zTerm = ((z * z - at.radiusSquare) + at.distanceSquare) / (r1 * r2);
        (plan - (zTerm * z * ec) / (r1 * at.pi)).store(&pass.value[j]);
    }
}

// One pass in the width L: the rims of every depth; then the depths at the
// circle's level and on its rim, whose values are known, set aside; the
// parameters of the rest; their amplitudes and sines; and their integrals
// and values, a lane for each depth.
template <class L>
void evaluatePass(Pass& pass, const Placement& at, std::span<float> out) {
    const QuarterTurnOrdinates& q = quarterTurnOrdinates();
    for (std::size_t j = pass.depthCount; j % L::width != 0; ++j) pass.depth[j] = 1.0;
    rims<L>(pass, at);
    pass.count = 0;
    for (std::size_t k = 0; k < pass.depthCount; ++k) {
        const double z = pass.depth[k];
        const double r1 = at.d == 0.0 ? z : pass.nearRim[k];
        if (r1 < kOnAxis) {  // on the rim at the circle's level
            out[k] = 0.5f;
            continue;
        }
        // At z = 0 the amplitude is 0, both incomplete integrals are exactly
        // 0 and so is the term in z: the value is the plan term 1 (inside) or
        // 0 (outside; below the rim r1 = z = 0 was taken above).
        if (z == 0.0) {
            out[k] = at.d > 0.0 ? 1.0f : 0.0f;
            continue;
        }
        const std::size_t n = pass.count++;
        pass.index[n] = k;
        pass.z[n] = z;
        pass.r1[n] = r1;
        pass.r2[n] = pass.farRim[k];
    }
    if (pass.count == 0) return;
    std::size_t padded = pass.count;
    for (; padded % L::width != 0; ++padded) {
        pass.z[padded] = 1.0;
        pass.r1[padded] = 1.0;
        pass.r2[padded] = 2.0;
    }
    parameters<L>(pass);
    amplitudes(pass, q, padded);
    values<L>(pass, at, q);
    for (std::size_t n = 0; n < pass.count; ++n) out[pass.index[n]] = toStored(pass.value[n]);
}

using PassFunction = void (*)(Pass&, const Placement&, std::span<float>);

void evaluatePassOne(Pass& pass, const Placement& at, std::span<float> out) {
    evaluatePass<lanes::OneLane>(pass, at, out);
}

void evaluatePassTwo(Pass& pass, const Placement& at, std::span<float> out) {
    evaluatePass<lanes::TwoLanes>(pass, at, out);
}

#if defined(SETTLE_HAVE_X86_LANES)
// Compiled for AVX2 and AVX-512F, everything inlined into them; entered only
// when the processor says it has them.
[[gnu::target("avx2"), gnu::flatten]] void evaluatePassFour(Pass& pass, const Placement& at,
                                                            std::span<float> out) {
    evaluatePass<lanes::FourLanes>(pass, at, out);
}

[[gnu::target("avx512f"), gnu::flatten]] void evaluatePassEight(Pass& pass, const Placement& at,
                                                                std::span<float> out) {
    evaluatePass<lanes::EightLanes>(pass, at, out);
}
#endif

PassFunction passFunction(CircleLanes lanes) {
    switch (lanes) {
        case CircleLanes::One:
            return evaluatePassOne;
        case CircleLanes::Two:
            return evaluatePassTwo;
#if defined(SETTLE_HAVE_X86_LANES)
        case CircleLanes::Four:
            return evaluatePassFour;
        case CircleLanes::Eight:
            return evaluatePassEight;
#endif
        default:
            return nullptr;
    }
}

}  // namespace

bool circleLanesAvailable(CircleLanes lanes) {
    switch (lanes) {
        case CircleLanes::One:
        case CircleLanes::Two:
            return true;
#if defined(SETTLE_HAVE_X86_LANES)
        case CircleLanes::Four:
            return __builtin_cpu_supports("avx2");
        case CircleLanes::Eight:
            return __builtin_cpu_supports("avx512f");
#endif
        default:
            return false;
    }
}

namespace {

// The first Intel cores with AVX-512 (Skylake-SP and its Cascade Lake and
// Cooper Lake successors) lower their clock while they run wide
// floating-point work, and the sines of the C library between the lanes' work
// run at the lower clock too: measured on a Skylake-SP, a whole run of
// circles takes about 1.2 times as long in four lanes and 1.2 to 1.35 times
// as long in eight as in two. Elsewhere the widest lanes the processor has.
bool lowersClockForWideLanes() {
#if defined(SETTLE_HAVE_X86_LANES)
    return __builtin_cpu_is("skylake-avx512") || __builtin_cpu_is("cascadelake") ||
           __builtin_cpu_is("cooperlake");
#else
    return false;
#endif
}

}  // namespace

CircleLanes preferredCircleLanes() {
    static const CircleLanes preferred = [] {
        if (!lowersClockForWideLanes())
            for (const CircleLanes lanes : {CircleLanes::Eight, CircleLanes::Four})
                if (circleLanesAvailable(lanes)) return lanes;
        return CircleLanes::Two;
    }();
    return preferred;
}

// The same arithmetic as the straightforward evaluation (every sine computed
// afresh, both integrals by the rule, then the value), with the values it
// would compute and then not use left out: the complete integrals take their
// sines from the table; at the circle's level the integrals reduce to 0 and
// the value to the plan term; below the rim the incomplete integrals are
// complete. The depths go in passes, each step of a pass over all its depths
// before the next, so that the arctangents and sines of different depths
// overlap instead of waiting on one another and the square roots and
// divisions fill the lanes.
void circleInfluences(float radius, float distance, std::span<const float> depths,
                      std::span<float> values, CircleLanes lanes) {
    refuseNegativeRadius(radius);
    const std::size_t count = depths.size();
    if (radius == 0.0f) {  // a zero-size area carries nothing
        std::fill_n(values.begin(), count, 0.0f);
        return;
    }
    const double R = radius, r = distance;
    if (r < kOnAxis) {
        for (std::size_t k = 0; k < count; ++k) values[k] = toStored(axisInfluence(R, depths[k]));
        return;
    }
    const PassFunction evaluate = passFunction(lanes);
    if (evaluate == nullptr || !circleLanesAvailable(lanes))
        throw Failure(FailureKind::Computation, "circle lanes this processor does not have");
    Placement at{};
    at.d = R - r;
    at.nearSquare = at.d * at.d;
    at.farSquare = (R + r) * (R + r);
    at.radiusSquare = R * R;
    at.distanceSquare = r * r;
    at.pi = fullPi();
    Pass pass;
    for (std::size_t first = 0; first < count; first += kPassDepths) {
        pass.depthCount = std::min(count - first, kPassDepths);
        for (std::size_t k = 0; k < pass.depthCount; ++k) pass.depth[k] = depths[first + k];
        evaluate(pass, at, values.subspan(first, pass.depthCount));
    }
}

void circleInfluences(float radius, float distance, std::span<const float> depths,
                      std::span<float> values) {
    circleInfluences(radius, distance, depths, values, preferredCircleLanes());
}

// One depth fills one lane: the wider paths would compute their padding.
float circleInfluence(float radius, float distance, float depth) {
    float value;
    circleInfluences(radius, distance, std::span<const float>(&depth, 1),
                     std::span<float>(&value, 1), CircleLanes::One);
    return value;
}

}  // namespace settle
