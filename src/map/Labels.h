// Lettering on the drawing without overlaps: the space a text takes on the
// sheet, estimated from the widths of a wide sans-serif face so that the
// usual faces (Arial, Helvetica, Liberation Sans, DejaVu Sans) fit inside
// it, and a board of the places already taken, against which each label is
// tried at its preferred places in turn and left out when none is free.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace settle::map {

// A rectangle on the sheet, in millimetres, y downwards.
struct Box {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    bool intersects(const Box& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    bool contains(const Box& o) const {
        return o.left >= left && o.right <= right && o.top >= top && o.bottom <= bottom;
    }
    Box grown(double by) const { return {left - by, top - by, right + by, bottom + by}; }
    double centreX() const { return (left + right) / 2.0; }
    double centreY() const { return (top + bottom) / 2.0; }
};

enum class Anchor { Start, Middle, End };

// The face's ascent above the baseline and descent below it, per unit of
// font size.
inline constexpr double kAscent = 0.93;
inline constexpr double kDescent = 0.24;

// Bold faces run about a tenth wider; a little more for kerning and hinting.
inline constexpr double kBoldWidth = 1.12;
inline constexpr double kWidthAllowance = 1.03;

// The length in bytes of the character at the start of a text that is not
// empty (a UTF-8 character, else one byte, read as Latin-1) and its advance
// width in thousandths of the font size.
std::size_t characterAt(std::string_view text, unsigned& units);

// The advance width of a text at a font size (both in millimetres).
double textWidth(std::string_view text, double size, bool bold = false);

// The box of a text set at (x, baseline) with the given anchor: from the
// face's ascent above the baseline to its descent below.
Box textBox(double x, double baseline, std::string_view text, double size, bool bold = false,
            Anchor anchor = Anchor::Start);

// The baseline that centres a text of this size vertically on y.
double centredBaseline(double y, double size);

class LabelBoard {
  public:
    // Labels must lie inside `area`.
    explicit LabelBoard(const Box& area) : area_(area) {}
    // Inside the area and clear of everything taken, by `gap` all round.
    bool isFree(const Box& box, double gap = 0.3) const;
    void take(const Box& box) { taken_.push_back(box); }
    const Box& area() const { return area_; }

  private:
    Box area_;
    std::vector<Box> taken_;
};

// Whether the segment from (x1, y1) to (x2, y2) passes through the box.
bool segmentMeetsBox(double x1, double y1, double x2, double y2, const Box& box);

// Where a label is set: at (x, baseline) with its anchor, taking `box`; a
// label set away from what it names is joined to it by a leader.
struct Placement {
    double x = 0.0, baseline = 0.0;
    Anchor anchor = Anchor::Start;
    Box box;
    bool withLeader = false;
};

// A label for what lies at (x, y) and keeps `clearance` free around it:
// close beside it at one of eight places first, else farther out on rings
// of places with a leader that runs through none of `avoidLeader` (other
// than a box holding (x, y) itself); nothing when no place is free.
std::optional<Placement> placeBeside(const LabelBoard& board, double x, double y,
                                     std::string_view label, double size, bool bold,
                                     double clearance, const std::vector<Box>& avoidLeader);

}  // namespace settle::map
