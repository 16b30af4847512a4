// Lettering on the drawing without overlaps: the space a text takes on the
// sheet, estimated from the widths of a wide sans-serif face so that the
// usual faces (Arial, Helvetica, Liberation Sans, DejaVu Sans) fit inside
// it, and a board of the places and leader lines already taken, against
// which each label is tried at its preferred places in turn (close beside
// what it names, else farther out with a leader) and left out when none is
// free.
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

// A straight line on the sheet from (x1, y1) to (x2, y2): a leader.
struct Segment {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

// Whether the segment from (x1, y1) to (x2, y2) passes through the box.
bool segmentMeetsBox(double x1, double y1, double x2, double y2, const Box& box);

// Whether two segments come closer than `gap` to each other (cross, touch
// or run alongside).
bool segmentsMeet(const Segment& a, const Segment& b, double gap);

class LabelBoard {
  public:
    // Labels must lie inside `area`.
    explicit LabelBoard(const Box& area) : area_(area) {}
    // Inside the area and clear of everything taken, boxes and leaders, by
    // `gap` all round.
    bool isFree(const Box& box, double gap = 0.3) const;
    void take(const Box& box) { taken_.push_back(box); }
    // A mark drawn on the plan (a point's marker, the north arrow), which
    // lettering keeps clear of and a leader may start from.
    void takeMark(const Box& box) { marks_.push_back(box); }
    void takeLeader(const Segment& leader) { leaders_.push_back(leader); }
    // Whether a leader would pass clear by `gap` of every box and leader
    // taken, other than the marks holding (fromX, fromY), what it names.
    bool leaderIsClear(const Segment& leader, double fromX, double fromY, double gap = 0.3) const;
    const Box& area() const { return area_; }
    const std::vector<Segment>& leaders() const { return leaders_; }

  private:
    Box area_;
    std::vector<Box> taken_;
    std::vector<Box> marks_;
    std::vector<Segment> leaders_;
};

// Where a label is set: at (x, baseline) with its anchor, taking `box`; a
// label set away from what it names is joined to it by `leader`.
struct Placement {
    double x = 0.0, baseline = 0.0;
    Anchor anchor = Anchor::Start;
    Box box;
    bool withLeader = false;
    Segment leader;
};

// What a label names: at (x, y), keeping `clearance` free around it. A
// leader to a label farther out starts `startGap` from (x, y); of labels
// farther out, those in the direction (awayX, awayY) (a unit vector, or
// none), away from the other things labelled, are preferred.
struct LabelTarget {
    double x = 0.0, y = 0.0;
    double clearance = 0.0;
    double startGap = 0.0;
    double awayX = 0.0, awayY = 0.0;
    // Places better left free for other labels: of the close places, the
    // first that meets the fewest.
    const std::vector<Box>* spare = nullptr;
};

// The free places for a label: the first of the eight close beside what it
// names, and the best of those farther out with a leader (the shortest, in
// the direction away from the others first), with how many of each are free.
struct LabelChoices {
    std::optional<Placement> close;
    int closeCount = 0;
    std::optional<Placement> far;
    int farCount = 0;
};

// The places tried: close beside at eight places first, then farther out on
// rings of places in 32 directions, up to 24 text sizes away, with a leader
// that passes clear of every box and leader taken.
// Only the close places unless `farther`.
LabelChoices labelChoices(const LabelBoard& board, const LabelTarget& target,
                          std::string_view label, double size, bool bold, bool farther = true);

// The first close place, else the best place farther out; nothing when no
// place is free.
std::optional<Placement> placeBeside(const LabelBoard& board, const LabelTarget& target,
                                     std::string_view label, double size, bool bold);

// A placement taken on the board, with its leader.
void takePlacement(LabelBoard& board, const Placement& place);

}  // namespace settle::map
