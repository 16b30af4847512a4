// Lanes of doubles for the circle evaluation: the same IEEE operations
// (+, -, *, /, square root, each rounded once to nearest) on 1, 2, 4 or 8
// values at a time, so that a value comes out with the same bits in any width.
//
// OneLane is plain double arithmetic. TwoLanes is std::experimental::simd
// where the standard library has it (the build defines
// SETTLE_HAVE_EXPERIMENTAL_SIMD after trying to compile it) and
// PlainTwoLanes, a loop over two doubles, elsewhere. FourLanes (AVX2) and
// EightLanes (AVX-512F) exist on x86 only; their operations carry target
// attributes, so they are used only inside functions compiled for that
// target (see CircleInfluence.cpp) and only after the processor was asked
// whether it has them. The values live in plain arrays, so a lane value
// passed between functions compiled for different targets goes in memory
// the same way on both sides.
//
// Every lane type offers: construction from one double (all lanes), load and
// store of width doubles, +, -, *, / with another lane value, sqrt, and
// replaceWhereZero(test, value, replacement).
#pragma once

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <limits>

#if defined(SETTLE_HAVE_EXPERIMENTAL_SIMD)
#include <experimental/simd>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SETTLE_HAVE_X86_LANES 1
#endif

// Bit-identical results in every width need IEEE binary32 and binary64, and
// every operation rounded to its own type: no wider intermediates (x87).
static_assert(std::numeric_limits<float>::is_iec559, "float must be IEEE binary32");
static_assert(std::numeric_limits<double>::is_iec559, "double must be IEEE binary64");
static_assert(FLT_EVAL_METHOD == 0,
              "floating-point expressions must be evaluated in their own type (FLT_EVAL_METHOD 0)");

namespace settle::lanes {

// One double: the plain arithmetic the other widths must reproduce.
struct OneLane {
    static constexpr std::size_t width = 1;
    double v = 0.0;

    OneLane() = default;
    OneLane(double x) : v(x) {}
    static OneLane load(const double* p) { return OneLane(*p); }
    void store(double* p) const { *p = v; }
};

inline OneLane operator+(OneLane a, OneLane b) {
    return a.v + b.v;
}
inline OneLane operator-(OneLane a, OneLane b) {
    return a.v - b.v;
}
inline OneLane operator*(OneLane a, OneLane b) {
    return a.v * b.v;
}
inline OneLane operator/(OneLane a, OneLane b) {
    return a.v / b.v;
}
inline OneLane sqrt(OneLane a) {
    return std::sqrt(a.v);
}
inline OneLane replaceWhereZero(OneLane test, OneLane value, double replacement) {
    return test.v == 0.0 ? OneLane(replacement) : value;
}

// Two doubles by a plain loop: the fallback where <experimental/simd> is
// missing.
struct PlainTwoLanes {
    static constexpr std::size_t width = 2;
    double v[2] = {0.0, 0.0};

    PlainTwoLanes() = default;
    PlainTwoLanes(double x) : v{x, x} {}
    static PlainTwoLanes load(const double* p) {
        PlainTwoLanes r;
        r.v[0] = p[0];
        r.v[1] = p[1];
        return r;
    }
    void store(double* p) const {
        p[0] = v[0];
        p[1] = v[1];
    }
};

template <typename Op>
PlainTwoLanes eachOfTwo(PlainTwoLanes a, PlainTwoLanes b, Op op) {
    PlainTwoLanes r;
    for (int i = 0; i < 2; ++i) r.v[i] = op(a.v[i], b.v[i]);
    return r;
}
inline PlainTwoLanes operator+(PlainTwoLanes a, PlainTwoLanes b) {
    return eachOfTwo(a, b, [](double x, double y) { return x + y; });
}
inline PlainTwoLanes operator-(PlainTwoLanes a, PlainTwoLanes b) {
    return eachOfTwo(a, b, [](double x, double y) { return x - y; });
}
inline PlainTwoLanes operator*(PlainTwoLanes a, PlainTwoLanes b) {
    return eachOfTwo(a, b, [](double x, double y) { return x * y; });
}
inline PlainTwoLanes operator/(PlainTwoLanes a, PlainTwoLanes b) {
    return eachOfTwo(a, b, [](double x, double y) { return x / y; });
}
inline PlainTwoLanes sqrt(PlainTwoLanes a) {
    return eachOfTwo(a, a, [](double x, double) { return std::sqrt(x); });
}
inline PlainTwoLanes replaceWhereZero(PlainTwoLanes test, PlainTwoLanes value, double replacement) {
    return eachOfTwo(test, value, [&](double t, double x) { return t == 0.0 ? replacement : x; });
}

#if defined(SETTLE_HAVE_EXPERIMENTAL_SIMD)
// Two doubles in the standard library's data-parallel type (SSE2 on x86).
struct SimdTwoLanes {
    using Native =
        std::experimental::simd<double, std::experimental::simd_abi::deduce_t<double, 2>>;
    static constexpr std::size_t width = 2;
    Native v = 0.0;

    SimdTwoLanes() = default;
    SimdTwoLanes(double x) : v(x) {}
    SimdTwoLanes(Native x) : v(x) {}
    static SimdTwoLanes load(const double* p) {
        return Native(p, std::experimental::element_aligned);
    }
    void store(double* p) const { v.copy_to(p, std::experimental::element_aligned); }
};

inline SimdTwoLanes operator+(SimdTwoLanes a, SimdTwoLanes b) {
    return a.v + b.v;
}
inline SimdTwoLanes operator-(SimdTwoLanes a, SimdTwoLanes b) {
    return a.v - b.v;
}
inline SimdTwoLanes operator*(SimdTwoLanes a, SimdTwoLanes b) {
    return a.v * b.v;
}
inline SimdTwoLanes operator/(SimdTwoLanes a, SimdTwoLanes b) {
    return a.v / b.v;
}
inline SimdTwoLanes sqrt(SimdTwoLanes a) {
    return std::experimental::sqrt(a.v);
}
inline SimdTwoLanes replaceWhereZero(SimdTwoLanes test, SimdTwoLanes value, double replacement) {
    SimdTwoLanes::Native r = value.v;
    std::experimental::where(test.v == 0.0, r) = replacement;
    return r;
}

using TwoLanes = SimdTwoLanes;
#else
using TwoLanes = PlainTwoLanes;
#endif

#if defined(SETTLE_HAVE_X86_LANES)
// Four doubles in one AVX2 register. AVX2 does not bring fused multiply-adds
// with it (those are the separate FMA extension, not enabled here), and the
// build keeps contraction off in any case.
#define SETTLE_AVX2 [[gnu::target("avx2")]] inline

struct FourLanes {
    static constexpr std::size_t width = 4;
    double v[4];

    FourLanes() = default;
    SETTLE_AVX2 FourLanes(double x) { _mm256_storeu_pd(v, _mm256_set1_pd(x)); }
    SETTLE_AVX2 FourLanes(__m256d x) { _mm256_storeu_pd(v, x); }
    SETTLE_AVX2 static FourLanes load(const double* p) { return FourLanes(_mm256_loadu_pd(p)); }
    SETTLE_AVX2 void store(double* p) const { _mm256_storeu_pd(p, native()); }
    SETTLE_AVX2 __m256d native() const { return _mm256_loadu_pd(v); }
};

SETTLE_AVX2 FourLanes operator+(FourLanes a, FourLanes b) {
    return _mm256_add_pd(a.native(), b.native());
}
SETTLE_AVX2 FourLanes operator-(FourLanes a, FourLanes b) {
    return _mm256_sub_pd(a.native(), b.native());
}
SETTLE_AVX2 FourLanes operator*(FourLanes a, FourLanes b) {
    return _mm256_mul_pd(a.native(), b.native());
}
SETTLE_AVX2 FourLanes operator/(FourLanes a, FourLanes b) {
    return _mm256_div_pd(a.native(), b.native());
}
SETTLE_AVX2 FourLanes sqrt(FourLanes a) {
    return _mm256_sqrt_pd(a.native());
}
SETTLE_AVX2 FourLanes replaceWhereZero(FourLanes test, FourLanes value, double replacement) {
    const __m256d zero = _mm256_cmp_pd(test.native(), _mm256_setzero_pd(), _CMP_EQ_OQ);
    return _mm256_blendv_pd(value.native(), _mm256_set1_pd(replacement), zero);
}
#undef SETTLE_AVX2

// Eight doubles in one AVX-512 register (the foundation subset only; it does
// not enable FMA either).
#define SETTLE_AVX512 [[gnu::target("avx512f")]] inline

struct EightLanes {
    static constexpr std::size_t width = 8;
    double v[8];

    EightLanes() = default;
    SETTLE_AVX512 EightLanes(double x) { _mm512_storeu_pd(v, _mm512_set1_pd(x)); }
    SETTLE_AVX512 EightLanes(__m512d x) { _mm512_storeu_pd(v, x); }
    SETTLE_AVX512 static EightLanes load(const double* p) { return EightLanes(_mm512_loadu_pd(p)); }
    SETTLE_AVX512 void store(double* p) const { _mm512_storeu_pd(p, native()); }
    SETTLE_AVX512 __m512d native() const { return _mm512_loadu_pd(v); }
};

SETTLE_AVX512 EightLanes operator+(EightLanes a, EightLanes b) {
    return _mm512_add_pd(a.native(), b.native());
}
SETTLE_AVX512 EightLanes operator-(EightLanes a, EightLanes b) {
    return _mm512_sub_pd(a.native(), b.native());
}
SETTLE_AVX512 EightLanes operator*(EightLanes a, EightLanes b) {
    return _mm512_mul_pd(a.native(), b.native());
}
SETTLE_AVX512 EightLanes operator/(EightLanes a, EightLanes b) {
    return _mm512_div_pd(a.native(), b.native());
}
SETTLE_AVX512 EightLanes sqrt(EightLanes a) {
    // The zero-masked form with every lane selected: _mm512_sqrt_pd starts from
    // an undefined register, which GCC 12 takes for an uninitialised variable.
    return _mm512_maskz_sqrt_pd(static_cast<__mmask8>(0xFF), a.native());
}
SETTLE_AVX512 EightLanes replaceWhereZero(EightLanes test, EightLanes value, double replacement) {
    const __mmask8 zero = _mm512_cmp_pd_mask(test.native(), _mm512_setzero_pd(), _CMP_EQ_OQ);
    return _mm512_mask_blend_pd(zero, value.native(), _mm512_set1_pd(replacement));
}
#undef SETTLE_AVX512
#endif

}  // namespace settle::lanes
