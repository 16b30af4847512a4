// The problem as the input deck describes it: soil profile, compressibility
// relations, settlement points and loads, in fixed-capacity lists.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace settle {

inline constexpr int kMaxLayers = 25;
inline constexpr int kMaxBoundaries = kMaxLayers + 1;
inline constexpr int kMaxSamples = 2 * kMaxLayers + 1;
inline constexpr int kMaxCompressibilities = 20;
inline constexpr int kMaxCurvePoints = 48;
inline constexpr int kMaxPoints = 25;
inline constexpr int kMaxAreas = 50;
inline constexpr int kTitleLength = 68;
inline constexpr int kSourceTextLength = 60;
inline constexpr int kIdLength = 4;

// A fixed-length text, padded with blanks on the right; "empty" is all blanks.
template <int N>
struct FixedText {
    std::array<char, N> chars = blanks();

    static constexpr std::array<char, N> blanks() {
        std::array<char, N> b{};
        b.fill(' ');
        return b;
    }
    std::string_view view() const { return {chars.data(), chars.size()}; }
    void assign(std::string_view text) {
        chars.fill(' ');
        for (std::size_t i = 0; i < text.size() && i < chars.size(); ++i) chars[i] = text[i];
    }
};

struct ControlParameters {
    std::array<FixedText<kTitleLength>, 2> titleLines;
    std::int32_t unitSystem = 0;  // the code as read: see Units.h
    std::int32_t layerCount = 0;
    std::int32_t compressibilityCount = 0;
    std::int32_t pointCount = 0;
    std::int32_t areaCount = 0;
    std::int32_t spreadAreaCount = 0;
    std::int32_t spreadMethod = 0;
};

struct SoilLayer {
    std::int32_t number = 0;
    float bottomDepth = 0.0f;
    float unitWeight = 0.0f;                 // U.S.: LB/FT**3 as given; S.I.: mass density KG/M**3
    std::int32_t compressibilityNumber = 0;  // 1-based position in compressibilities
    float thicknessFactor = 0.0f;
    // Where the deck gives the layer, for diagnostics: the line of its record
    // (0 for a layer not read from a deck) and the unit weight as written.
    std::int32_t deckLine = 0;
    float unitWeightAsRead = 0.0f;
};

struct Compressibility {
    std::int32_t number = 0;
    std::int32_t pointCount = 0;  // below 2: single-slope form
    FixedText<kSourceTextLength> sourceText;
    std::array<float, kMaxCurvePoints> strain{};    // fractions
    std::array<float, kMaxCurvePoints> pressure{};  // KSF / KPA
    float slope = 0.0f;                             // fraction; negative selects F-P
    // The deck lines of the head record and of each curve point (0 when not
    // read from a deck), for diagnostics.
    std::int32_t deckLine = 0;
    std::array<std::int32_t, kMaxCurvePoints> pointDeckLine{};
};

struct SettlementPoint {
    std::int32_t number = 0;
    float x = 0.0f;
    float y = 0.0f;
    std::int32_t firstLayer = 0;  // 1-based layer number
    std::int32_t deckLine = 0;    // for diagnostics; 0 when not read from a deck
};

enum AreaShape : std::int32_t { Rectangle = 1, Circle = 2, Spread = 3 };

struct LoadedArea {
    FixedText<kIdLength> id;
    std::int32_t shape = 0;
    float x = 0.0f;
    float y = 0.0f;
    float xLength = 0.0f;
    float yLength = 0.0f;
    float slope = 0.0f;
    float loading = 0.0f;  // KSF / KPA; spread areas: total load
    float elevation = 0.0f;
    float upperDepth = 0.0f;
    float lowerDepth = 0.0f;
    std::int32_t spreadMethod = 0;
    // The deck line of the area's data record (0 when not read from a deck).
    std::int32_t deckLine = 0;
};

// 1-based area positions of the loaded areas that failed a check. Every
// offending area is kept, so each list can hold all areas.
struct AreaErrorList {
    std::array<std::int32_t, kMaxAreas> positions{};
    int count = 0;

    bool empty() const { return count == 0; }
    void append(std::int32_t position) { positions[count++] = position; }
};

// Lists are indexed from 0 in code: layers[0] is layer 1 of the deck.
// boundaryDepths[i] is the depth of boundary i (0 is the top of the profile).
struct Problem {
    ControlParameters control;
    std::array<SoilLayer, kMaxLayers> layers{};
    std::array<float, kMaxBoundaries> boundaryDepths{};
    std::array<Compressibility, kMaxCompressibilities> compressibilities{};
    std::array<SettlementPoint, kMaxPoints> points{};
    std::array<LoadedArea, kMaxAreas> areas{};
    AreaErrorList shapeErrorAreas;
    AreaErrorList boundaryErrorAreas;

    int totalAreaCount() const { return control.areaCount + control.spreadAreaCount; }
    int sampleCount() const { return 2 * control.layerCount + 1; }
    // The compressibility relation of a layer (0-based layer index).
    const Compressibility& compressibilityOf(int layer) const {
        return compressibilities[layers[layer].compressibilityNumber - 1];
    }
};

}  // namespace settle
