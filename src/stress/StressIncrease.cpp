#include "stress/StressIncrease.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "model/DiagnosticNames.h"
#include "record/Failure.h"
#include "record/StoredNumber.h"
#include "stress/CircleInfluence.h"
#include "stress/RectangleInfluence.h"
#include "stress/SpreadLoadInfluence.h"

namespace settle {

namespace {

// "area 3 (T1  ) (line 12): <what> at settlement point 2 (line 8)[, depth
// sample 5]": the area and the point with their deck lines.
[[noreturn]] void failAt(const Problem& problem, int area, int point, std::string_view what,
                         int sample = -1) {
    std::string message = diagnosticAreaName(problem, area) + ": ";
    message += what;
    message += " at settlement point " + std::to_string(point + 1) +
               deckLineText(problem.points[point].deckLine);
    if (sample >= 0) message += ", depth sample " + std::to_string(sample + 1);
    throw Failure(FailureKind::Computation, message);
}

// A circle's influences depend only on its radius, the plan distance from its
// centre and the depths below it, which its level fixes: the load is
// symmetric about the centre. Points at one distance from one circle, or from
// circles of one size at one level, so have the same values, and every pair
// after the first takes them from here. Keyed by the bits of the three.
class CircleValues {
  public:
    using Row = std::array<float, kMaxSamples>;

    // The values stored for the key, or null.
    const Row* find(float radius, float distance, float elevation) const {
        const Key key = keyOf(radius, distance, elevation);
        for (std::size_t s = slotOf(key);; s = (s + 1) % kSlots) {
            if (slot_[s] == 0) return nullptr;
            if (keys_[slot_[s] - 1] == key) return &rows_[slot_[s] - 1];
        }
    }

    // A row for a key not stored yet, to be filled by the caller.
    Row& add(float radius, float distance, float elevation) {
        const Key key = keyOf(radius, distance, elevation);
        std::size_t s = slotOf(key);
        while (slot_[s] != 0) s = (s + 1) % kSlots;
        keys_[count_] = key;
        slot_[s] = static_cast<std::int16_t>(++count_);
        return rows_[count_ - 1];
    }

  private:
    using Key = std::array<std::uint32_t, 3>;
    static constexpr std::size_t kPairs = std::size_t{kMaxAreas} * kMaxPoints;
    // A power of two at least twice the pairs, so that the table stays sparse.
    static constexpr std::size_t kSlots = 4096;
    static_assert(std::has_single_bit(kSlots) && kSlots >= 2 * kPairs && kPairs < 32767);

    static Key keyOf(float radius, float distance, float elevation) {
        return {std::bit_cast<std::uint32_t>(radius), std::bit_cast<std::uint32_t>(distance),
                std::bit_cast<std::uint32_t>(elevation)};
    }
    static std::size_t slotOf(const Key& key) {
        std::uint64_t h = key[0];
        h = h * 0x9E3779B97F4A7C15u ^ key[1];
        h = h * 0x9E3779B97F4A7C15u ^ key[2];
        h *= 0x9E3779B97F4A7C15u;
        return static_cast<std::size_t>(h >> (64 - std::countr_zero(kSlots)));
    }

    std::array<std::int16_t, kSlots> slot_{};  // 1 + the pair's index; 0 is free
    int count_ = 0;
    std::array<Key, kPairs> keys_;
    std::array<Row, kPairs> rows_;
};

// The sum of the stress increases with one more contribution: evaluated in
// double, the new sum rounded once to single precision.
float sumWith(float sum, double contribution) {
    return toStored(static_cast<double>(sum) + contribution);
}

class AreaLoop {
  public:
    AreaLoop(const Problem& problem, std::span<const float> sampleDepth,
             StressIncreases& stressIncrease, RecordWriter& log, AreaContributions* contributions)
        : problem_(problem),
          sampleDepth_(sampleDepth),
          stress_(stressIncrease),
          log_(log),
          contributions_(contributions) {}

    void rectangle(int i);
    void circle(int i);
    void spread(int i);

  private:
    const Problem& problem_;
    std::span<const float> sampleDepth_;
    StressIncreases& stress_;
    RecordWriter& log_;
    AreaContributions* contributions_;  // null when they are not kept
    // Made with the first circle; only the slots are set then.
    std::unique_ptr<CircleValues> circleValues_;

    int pointCount() const { return problem_.control.pointCount; }
    float circleRadius(int i) const { return toStored(problem_.areas[i].xLength * 0.5); }
    float circleDistance(int i, int p) const;
    float circleDepth(int i, int k) const;
    int sampleCount() const { return problem_.sampleCount(); }

    void logPair(int area, int point) {
        const Layout& kLine = R"(5X, "COMPUTING AREA", I3, " AT POINT", I3)"_layout;
        const Value values[] = {Value(area + 1), Value(point + 1)};
        log_.write(kLine, values);
    }

    // Adds one contribution, truncated influence x loading, rounding the new sum.
    void add(int area, int point, int sample, double value) {
        const double loading = problem_.areas[area].loading;
        const double influence = truncateToFiveDecimals(value);
        const double contribution = influence * loading;
        float& sum = stress_[point][sample];
        const float stored = sumWith(sum, contribution);
        if (!std::isfinite(stored))
            failAt(problem_, area, point, "a stress increase beyond the single-precision range",
                   sample);
        sum = stored;
        if (contributions_ != nullptr) {
            contributions_->value[area][point][sample] = contribution;
            contributions_->influence[area][point][sample] = influence;
            contributions_->reached[area][point][sample] = true;
        }
    }
};

void AreaLoop::rectangle(int i) {
    const LoadedArea& area = problem_.areas[i];
    const RectangleCorners corners = rectangleCorners(area);
    for (int p = 0; p < pointCount(); ++p) {
        logPair(i, p);
        const SettlementPoint& point = problem_.points[p];
        const RectanglePlacement placement =
            rectanglePlacement(corners, area.slope, point.x, point.y);
        for (int k = 0; k < sampleCount(); ++k) {
            const auto z = toStored(static_cast<double>(sampleDepth_[k]) - area.elevation);
            if (z < 0.0f) continue;  // above the area
            add(i, p, k, rectangleInfluence(placement, z));
        }
    }
}

// The plan distance from the circle's centre, snapped to the radius on the rim.
float AreaLoop::circleDistance(int i, int p) const {
    const LoadedArea& area = problem_.areas[i];
    const SettlementPoint& point = problem_.points[p];
    const double dx = static_cast<double>(area.x) - point.x;
    const double dy = static_cast<double>(area.y) - point.y;
    const auto r = toStored(std::sqrt(dx * dx + dy * dy));
    const float radius = circleRadius(i);
    return std::abs(static_cast<double>(radius) - r) < kLevelSnap ? radius : r;  // on the rim
}

// The depth of sample k below the circle, snapped to 0 at the circle's level.
float AreaLoop::circleDepth(int i, int k) const {
    const auto z = toStored(static_cast<double>(sampleDepth_[k]) - problem_.areas[i].elevation);
    return std::abs(static_cast<double>(z)) < kLevelSnap ? 0.0f : z;  // at the circle's level
}

// The depths of one circle and point taken together; a pair whose radius,
// distance and level came before takes the values computed then.
void AreaLoop::circle(int i) {
    const float radius = circleRadius(i);
    const float elevation = problem_.areas[i].elevation;
    std::array<float, kMaxSamples> depth;
    std::array<int, kMaxSamples> sample;
    std::size_t n = 0;
    for (int k = 0; k < sampleCount(); ++k) {
        const float z = circleDepth(i, k);
        if (z < 0.0f) continue;
        depth[n] = z;
        sample[n++] = k;
    }
    if (!circleValues_) circleValues_.reset(new CircleValues);
    for (int p = 0; p < pointCount(); ++p) {
        logPair(i, p);
        if (radius < 0.0f) failAt(problem_, i, p, "a circle of negative diameter");
        const float r = circleDistance(i, p);
        const CircleValues::Row* known = circleValues_->find(radius, r, elevation);
        if (known == nullptr) {
            CircleValues::Row& row = circleValues_->add(radius, r, elevation);
            circleInfluences(radius, r, std::span<const float>(depth.data(), n),
                             std::span<float>(row.data(), n));
            known = &row;
        }
        const CircleValues::Row& value = *known;
        for (std::size_t j = 0; j < n; ++j) {
            if (!std::isfinite(value[j]))
                failAt(problem_, i, p, "a circle influence value that is not finite", sample[j]);
            add(i, p, sample[j], value[j]);
        }
    }
}

void AreaLoop::spread(int i) {
    const LoadedArea& area = problem_.areas[i];
    for (int p = 0; p < pointCount(); ++p) {
        logPair(i, p);
        const SettlementPoint& point = problem_.points[p];
        for (int k = 0; k < sampleCount(); ++k) {
            if (!spreadReaches(area, sampleDepth_[k])) continue;
            const std::optional<float> value =
                spreadInfluenceAt(area, point.x, point.y, sampleDepth_[k]);
            if (!value)
                failAt(problem_, i, p,
                       "a spread area whose divisor (z + YLEN)(z + XLEN) is zero or negative", k);
            add(i, p, k, *value);
        }
    }
}

void checkCapacities(const Problem& problem, std::span<const float> sampleDepth) {
    const ControlParameters& c = problem.control;
    const bool fits = c.pointCount <= kMaxPoints && c.layerCount <= kMaxLayers &&
                      problem.totalAreaCount() <= kMaxAreas &&
                      (problem.sampleCount() <= 0 ||
                       static_cast<std::size_t>(problem.sampleCount()) <= sampleDepth.size());
    if (!fits)
        throw Failure(FailureKind::DeckLimit,
                      "the counts of points, layers or areas exceed what the stress "
                      "computation can hold");
}

}  // namespace

void computeStressIncreases(const Problem& problem, std::span<const float> sampleDepth,
                            StressIncreases& stressIncrease, RecordWriter& log,
                            AreaContributions* contributions) {
    checkCapacities(problem, sampleDepth);
    for (auto& row : stressIncrease) row.fill(0.0f);
    if (contributions != nullptr) {
        for (auto& rows : contributions->value)
            for (auto& row : rows) row.fill(0.0);
        for (auto& rows : contributions->influence)
            for (auto& row : rows) row.fill(0.0);
        for (auto& rows : contributions->reached)
            for (auto& row : rows) row.fill(false);
    }
    AreaLoop loop(problem, sampleDepth, stressIncrease, log, contributions);
    for (int i = 0; i < problem.totalAreaCount(); ++i) {
        switch (problem.areas[i].shape) {
            case Circle:
                loop.circle(i);
                break;
            case Spread:
                loop.spread(i);
                break;
            default:
                loop.rectangle(i);
                break;
        }
    }
}

void scaledStressIncreases(const Problem& problem, const AreaContributions& contributions,
                           std::span<const double> fractions, int point, std::span<float> stress) {
    const int samples = problem.sampleCount();
    std::fill(stress.begin(), stress.begin() + samples, 0.0f);
    for (int a = 0; a < problem.totalAreaCount(); ++a) {
        const auto& reached = contributions.reached[a][point];
        const auto& value = contributions.value[a][point];
        for (int s = 0; s < samples; ++s) {
            if (!reached[s]) continue;
            const float stored = sumWith(stress[s], value[s] * fractions[a]);
            if (!std::isfinite(stored))
                failAt(problem, a, point, "a stress increase beyond the single-precision range", s);
            stress[s] = stored;
        }
    }
}

}  // namespace settle
