/*
 * Turns the texts of --interval and --levels into a LevelChoice and, once the range of settlements
 * is known, into the contour levels to draw. takeInterval and takeLevelList check a value and
 * store it, answering with an empty string or the mistake in words. levelsFinerThanPrinted holds a
 * choice against the step the plan prints to. chosenLevels builds the levels, the interval going
 * before the list when both are set, and drawnLevels turns its empty result into an exception.
 */
#include "map/LevelChoice.h"

#include <charconv>
#include <cmath>

#include "map/SheetText.h"

namespace settle::map {

namespace {

// The whole text must be one finite number: "5x", a leading space or plus sign, inf and nan all
// fail. `value` may already be overwritten when this returns false, so callers test the result
// first.
bool parseLevel(std::string_view text, double& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty() && std::isfinite(value);
}

std::string boundText(double bound) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", bound);
    return text;
}

}  // namespace

std::string takeInterval(std::string_view text, LevelChoice& choice) {
    double step = 0.0;
    if (parseLevel(text, step) && step >= kMinInterval && step <= kMaxChosenLevel) {
        choice.interval = step;
        return {};
    }
    return "--interval needs a settlement from " + boundText(kMinInterval) + " to " +
           boundText(kMaxChosenLevel) + ", not '" + std::string(text) + "'";
}

std::string takeLevelList(std::string_view text, LevelChoice& choice) {
    // Filled apart from `choice`, so that a mistake in a later item leaves the caller's choice as
    // it was.
    LevelChoice taken;
    std::size_t at = 0;
    for (;;) {
        // An empty text, a doubled comma or a comma at the end yields an empty item, which
        // parseLevel refuses.
        const std::size_t comma = text.find(',', at);
        const std::string_view item =
            text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
        double level = 0.0;
        if (!parseLevel(item, level) || std::abs(level) > kMaxChosenLevel)
            return "--levels needs settlements from -" + boundText(kMaxChosenLevel) + " to " +
                   boundText(kMaxChosenLevel) + " separated by commas, not '" + std::string(item) +
                   "'";
        // Tested before the store below, which would otherwise write past the end of the array.
        if (taken.levelCount == kMaxChosenLevels)
            return "--levels takes at most " + std::to_string(kMaxChosenLevels) + " levels";
        if (taken.levelCount > 0 && !(level > taken.levels[taken.levelCount - 1]))
            return "--levels needs increasing levels, not '" + std::string(item) + "' after '" +
                   exact(taken.levels[taken.levelCount - 1]) + "'";
        taken.levels[taken.levelCount++] = level;
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    choice.levels = taken.levels;
    choice.levelCount = taken.levelCount;
    return {};
}

std::string levelsFinerThanPrinted(const LevelChoice& choice, double printedStep,
                                   std::string_view settlement) {
    // Decimals are compared, not quotients: against a printed step of 0.1, an interval of 0.25
    // needs two decimals where one is printed.
    const int printed = decimalsToPrint(printedStep);
    const auto refused = [&](const std::string& what) {
        return what + " prints finer than the plan's settlements, which are to " +
               formatNumber(printedStep, printed) + " " + std::string(settlement) +
               ": give a multiple of " + formatNumber(printedStep, printed);
    };
    if (choice.interval > 0.0 && decimalsToPrint(choice.interval) > printed)
        return refused("--interval " + exact(choice.interval));
    for (int k = 0; k < choice.levelCount; ++k)
        if (decimalsToPrint(choice.levels[k]) > printed)
            return refused("--levels " + exact(choice.levels[k]));
    return {};
}

std::optional<ContourLevels> chosenLevels(const LevelChoice& choice, double low, double high) {
    if (!choosesLevels(choice)) return settlementLevels(low, high, choice.printedStep);
    low = drawnSettlement(low);
    high = drawnSettlement(high);
    ContourLevels c;
    if (choice.interval > 0.0) {
        const double step = choice.interval;
        // Settlements from 0.3 to 2.1 at a step of 0.5 give first = floor(0.6) = 0 and last =
        // ceil(4.2) = 5, so six levels from 0 to 2.5. The 1e-9 absorbs rounding: 0.3 / 0.1 comes
        // out just under 3 and would otherwise start one level too low.
        const double first = std::floor(low / step + 1e-9);
        double last = std::ceil(high / step - 1e-9);
        // When every settlement lies on the same multiple, last equals first; a band needs two
        // edges.
        if (last <= first) last = first + 1.0;
        // Counted before any level is stored, and negated so that a NaN count is refused as well.
        if (!(last - first + 1.0 <= kMaxChosenLevels)) return std::nullopt;
        for (double k = first; k <= last; k += 1.0) c.levels.push_back(k * step);
        c.step = step;
        c.decimals = decimalsToPrint(step);
        return c;
    }
    c.decimals = 0;
    for (int k = 0; k < choice.levelCount; ++k)
        c.decimals = std::max(c.decimals, decimalsToPrint(choice.levels[k]));
    const double unit = std::pow(10.0, c.decimals);
    const double first = choice.levels[0];
    const double last = choice.levels[choice.levelCount - 1];
    // For the list 1, 2.5 the unit is 10: a lowest settlement of 0.37 adds an edge at floor(3.7) /
    // 10 = 0.3, and a highest of 3.12 one at 3.2.
    if (low < first) c.levels.push_back(std::floor(low * unit) / unit);
    for (int k = 0; k < choice.levelCount; ++k) c.levels.push_back(choice.levels[k]);
    if (high > last) c.levels.push_back(std::ceil(high * unit) / unit);
    // One level and every settlement at it: a band above it.
    if (c.levels.size() < 2) c.levels.push_back(last + 1.0 / unit);
    c.step = choice.levelCount > 1 ? (last - first) / (choice.levelCount - 1) : 1.0 / unit;
    return c;
}

ContourLevels drawnLevels(const LevelChoice& choice, double low, double high) {
    // Only the interval branch of chosenLevels returns nothing, so the message can name the
    // interval.
    if (std::optional<ContourLevels> c = chosenLevels(choice, low, high)) return *c;
    throw TooManyLevels("--interval " + exact(choice.interval) + " gives more than " +
                        std::to_string(kMaxChosenLevels) +
                        " contour levels over the map's settlements from " +
                        exact(drawnSettlement(low)) + " to " + exact(drawnSettlement(high)));
}

}  // namespace settle::map
