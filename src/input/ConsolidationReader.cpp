/*
 * Reads a consolidation file into one ConsolidationData, throwing a Failure at the first error. A
 * loop fetches the next line that is neither blank nor a comment, splits it into fields and
 * dispatches it by its keyword, held against a state that says which records may come next. The
 * record's reader converts the fields, stores them at the next free index and has the shared rules
 * check the stored entry; limits on counts are checked before the store. Fields are views into the
 * line buffer, so they are good just until the next line is read.
 */
#include "input/ConsolidationReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "model/ConsolidationRules.h"
#include "model/ConsolidationWarnings.h"
#include "model/DeckWarnings.h"
#include "record/Failure.h"
#include "record/LineInput.h"
#include "record/RecordReader.h"
#include "record/UnitNumbers.h"

namespace settle {

namespace {

// The UTF-8 encoding of U+FEFF, which some editors write at the start of a text. It is looked for
// on the first line alone.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A plain comparison is defined for negative char values too, which std::isdigit does not accept.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns a view into the caller's characters, so it lives no longer than they do. Text of blanks
// alone gives an empty view.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Changes the ASCII letters and passes other bytes through, so the result does not depend on the
// locale.
std::string upperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// One field of a record as written: an ID keeps its quotes.
struct Field {
    // Points into Reader::line_; changing that string leaves it dangling.
    std::string_view text;
    bool quoted = false;
};

// A number as written, without a leading '+', which from_chars does not
// take.
std::string_view numberText(std::string_view text) {
    // "+5" becomes "5", but "+-5" and "++5" keep their plus, so that from_chars refuses them
    // instead of reading the first as -5. A lone "+" stays as well.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    return text;
}

// NotFinite is kept apart from NotNumber so that 1e999 or "inf" gets a different message from
// "abc".
enum class NumberRead { Read, NotFinite, NotNumber };

// A field as a real: the whole of it, and finite. A field in quotes is no
// number.
NumberRead readReal(const Field& field, double& value) {
    if (field.quoted) return NumberRead::NotNumber;
    const std::string_view text = numberText(field.text);
    const char* last = text.data() + text.size();
    // from_chars takes a point as the decimal mark whatever the locale, and stops at the first
    // character it cannot use; comparing `end` with `last` is what refuses "12x".
    const auto [end, ec] = std::from_chars(text.data(), last, value);
    if (ec == std::errc::result_out_of_range) return NumberRead::NotFinite;
    if (ec != std::errc() || end != last) return NumberRead::NotNumber;
    // from_chars also accepts "inf" and "nan", so a successful read still has to be tested.
    return std::isfinite(value) ? NumberRead::Read : NumberRead::NotFinite;
}

// False for "3.0" and "3e2", where reading stops before the end, and for a value beyond 32 bits.
// The caller words the message.
bool readInteger(const Field& field, std::int32_t& value) {
    if (field.quoted) return false;
    const std::string_view text = numberText(field.text);
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, value);
    return ec == std::errc() && end == last;
}

// How each record is written, and what its fields are called in a message
// about a field that is missing (the keyword first).
struct RecordForm {
    std::string_view usage;
    // Indexed by field position, so with n fields read, entry n names the first one missing. The
    // order must follow the record's.
    std::span<const char* const> fields;
};

constexpr const char* kUnitsFields[] = {"UNITS", "the unit system code"};
constexpr const char* kTimeFields[] = {"TIME", "DAYS or YEARS"};
constexpr const char* kTimesFields[] = {"TIMES", "a time"};
constexpr const char* kBottomFields[] = {"BOTTOM", "DRAINED or UNDRAINED"};
// Shared by the three layer forms below, which differ in their usage text alone.
constexpr const char* kLayerFields[] = {"LAYER",        "the layer number",
                                        "FREE or CLAY", "c_v",
                                        "C_alpha_eps",  "the start of secondary compression"};
constexpr const char* kDrainFields[] = {"DRAINS",    "x1",          "y1",          "x2",  "y2",
                                        "the depth", "the spacing", "the pattern", "d_w", "d_s",
                                        "k_h/k_s",   "c_h",         "q_w",         "k_h"};
constexpr const char* kLoadFields[] = {"LOAD",
                                       "the area",
                                       "the start",
                                       "the duration",
                                       "REMOVE",
                                       "the removal's start",
                                       "the removal's duration"};

constexpr RecordForm kUnitsForm = {"UNITS 1 or UNITS 2", kUnitsFields};
constexpr RecordForm kTimeForm = {"TIME DAYS or TIME YEARS", kTimeFields};
constexpr RecordForm kTimesForm = {"TIMES t1 t2 ...", kTimesFields};
constexpr RecordForm kBottomForm = {"BOTTOM DRAINED or BOTTOM UNDRAINED", kBottomFields};
// The general form serves until the third field tells FREE from CLAY; the narrower forms after it
// then keep the usage shown in a message to the kind written.
constexpr RecordForm kLayerForm = {"LAYER n FREE or LAYER n CLAY cv [cae [start]]", kLayerFields};
constexpr RecordForm kFreeForm = {"LAYER n FREE", kLayerFields};
constexpr RecordForm kClayForm = {"LAYER n CLAY cv [cae [start]]", kLayerFields};
constexpr RecordForm kDrainForm = {
    "DRAINS x1 y1 x2 y2 depth spacing pattern dw ds ratio ch [qw kh]", kDrainFields};
constexpr RecordForm kLoadForm = {"LOAD area start duration [REMOVE rstart rduration]",
                                  kLoadFields};

// Separates a word that is no record at all from a record that comes at the wrong place; the two
// get different messages.
constexpr std::string_view kKeywords[] = {"UNITS", "TIME",   "TIMES", "BOTTOM",
                                          "LAYER", "DRAINS", "LOAD"};

// What may come next, in the order of the file.
enum class Next { Units, TimeUnit, FirstTimes, TimesOrBottom, Layers, Drains, Loads };

// Reads one file once. It keeps references to the stream, the file name, the problem and the
// warnings, so these must outlive it.
class Reader {
  public:
    Reader(std::istream& in, const std::string& fileName, const Problem& problem,
           std::vector<std::string>& warnings)
        : in_(in), fileName_(fileName), problem_(problem), warnings_(warnings) {}

    ConsolidationData read();

  private:
    std::istream& in_;
    const std::string& fileName_;
    const Problem& problem_;
    std::vector<std::string>& warnings_;
    ConsolidationData data_;
    // How many LAYER records are due, from the deck's layer count. Reaching it ends the Layers
    // state.
    int deckLayers_ = 0;
    // Moved on after a record has been read in full, so during the reading it still tells what was
    // due.
    Next next_ = Next::Units;
    std::string line_;
    // 1-based once a line has been read, counting blank and comment lines too, so that it matches
    // what an editor shows. 0 marks that nothing has been read.
    int lineNumber_ = 0;
    std::vector<Field> fields_;
    std::string record_;  // the record being read, as diagnostics name it
    // A malformed field found as the line was split, given once the record is
    // known by its keyword: the message and the text read.
    std::optional<std::pair<std::string, std::string>> splitFault_;

    std::string expectedName() const;
    std::string expectedText() const;
    bool nextRecord();
    void split();
    void dispatch(const std::string& keyword);
    void finish();

    void readUnits();
    void readTimeUnit();
    void readTimes();
    void readBottom();
    void readLayer();
    void readDrains();
    void readLoad();

    std::string_view recordText() const { return trimmed(line_); }
    // The fields from `first` on, as written.
    std::string_view textFrom(std::size_t first) const;
    void expectFields(std::size_t least, std::size_t most, const RecordForm& form) const;
    // Lets keywords be written in either case. A quoted word keeps its quotes here, so 'CLAY' in
    // quotes does not match CLAY.
    std::string keyword(std::size_t i) const { return upperCase(fields_[i].text); }
    // The index must be below the number of fields: expectFields has to run first, as neither this
    // nor `integer` tests it.
    double real(std::size_t i, std::string_view what) const;
    std::int32_t integer(std::size_t i, std::string_view what) const;

    // A failure at the line read last; a message of a kind other than a
    // value out of range follows the kind's standard words.
    [[noreturn]] void fail(FailureKind kind, std::string_view message, std::string_view found,
                           int line = 0) const;
    void refuse(const RuleCheck& check, bool atRecord = true) const;
    void warn(const DeckWarning& warning) {
        if (warning) warnings_.push_back(warningLine(*warning));
    }
};

// A `line` of 0 stands for the line read last; finish passes the number of the line that was
// wanted instead. An empty `found` leaves the location without quoted text.
void Reader::fail(FailureKind kind, std::string_view message, std::string_view found,
                  int line) const {
    std::string text(message);
    if (kind != FailureKind::DeckLimit) text = std::string(standardMessage(kind)) + ": " + text;
    DeckLocation where{line > 0 ? line : lineNumber_, record_, {}};
    if (!found.empty()) where.found = quotedFound(found);
    throw Failure(kind, std::move(text), kConsolidationUnit, fileName_, std::move(where));
}

// Returns quietly when the check found nothing. Otherwise the line and the record's name are the
// check's own, and the current line is quoted unless `atRecord` is false, as at the end of the
// file, where no line is at fault.
void Reader::refuse(const RuleCheck& check, bool atRecord) const {
    if (!check) return;
    DeckLocation where{check->line, check->record, {}};
    if (atRecord) where.found = quotedFound(recordText());
    throw Failure(check->kind, check->message, kConsolidationUnit, fileName_, std::move(where));
}

// Names the record that is due, so that a line which cannot be read, or is malformed before its
// keyword, can still be reported under a name. The numbered records are named by the count read so
// far.
std::string Reader::expectedName() const {
    switch (next_) {
        case Next::Units:
            return std::string(kUnitsRecord);
        case Next::TimeUnit:
            return std::string(kTimeUnitRecord);
        case Next::FirstTimes:
            return std::string(kTimesRecord);
        case Next::TimesOrBottom:
            return std::string(kBottomRecord);
        case Next::Layers:
            return drainageLayerName(data_.layerCount);
        case Next::Drains:
            return drainSetName(data_.drainSetCount);
        case Next::Loads:
            return loadStageName(data_.stageCount);
    }
    return {};
}

// The same states as wording for "expected ...": with two layers read, the Layers state gives
// "LAYER 3". A new state needs an entry here, in expectedName, in dispatch and in finish.
std::string Reader::expectedText() const {
    switch (next_) {
        case Next::Units:
            return "the UNITS record first";
        case Next::TimeUnit:
            return "the TIME record";
        case Next::FirstTimes:
            return "a TIMES record";
        case Next::TimesOrBottom:
            return "another TIMES record or the BOTTOM record";
        case Next::Layers:
            return "LAYER " + std::to_string(data_.layerCount + 1);
        case Next::Drains:
            return "a DRAINS or LOAD record, or the end of the file";
        case Next::Loads:
            return "a LOAD record or the end of the file";
    }
    return {};
}

bool Reader::nextRecord() {
    for (;;) {
        // Taken before the count goes up, since afterwards 0 no longer marks the first line.
        const bool firstLine = lineNumber_ == 0;
        const LineRead read = readTextLine(in_, line_, true);
        if (read.end == LineEnd::End) return false;
        // Counted after the test for the end, so that at the end the number is still that of the
        // last line and finish can add one to it.
        ++lineNumber_;
        if (read.end == LineEnd::Error)
            throw Failure(FailureKind::Read, kConsolidationUnit, fileName_,
                          {lineNumber_, record_, {}});
        if (read.end == LineEnd::TooLong)
            throw Failure(FailureKind::LineLength, kConsolidationUnit, fileName_,
                          {lineNumber_, record_,
                           "more than " + std::to_string(kMaxLineLength) + " characters"});
        const bool marked = firstLine && line_.starts_with(kByteOrderMark);
        if (read.end == LineEnd::Nul) {
            // The byte order mark is not shown as text, so its three bytes are taken off: a NUL in
            // byte column 10 of a marked first line is reported in column 7.
            const std::size_t column = read.nulColumn - (marked ? kByteOrderMark.size() : 0);
            throw Failure(FailureKind::Read, kConsolidationUnit, fileName_,
                          {lineNumber_, record_, "a NUL byte in column " + std::to_string(column)});
        }
        // Must come before the split, whose views would be shifted by the erasure, and before the
        // keyword is compared, which the mark would otherwise be part of.
        if (marked) line_.erase(0, kByteOrderMark.size());
        const std::string_view text = recordText();
        // The text is trimmed first, so a comment's asterisk may stand after blanks.
        if (text.empty() || text.front() == '*') continue;
        split();
        return true;
    }
}

// Fields are separated by blanks, tabs or one comma; an ID in quotes may hold
// any of them. A malformed field ends the split and is kept for the record.
void Reader::split() {
    fields_.clear();
    splitFault_.reset();
    // Copies the text found, because the fault is kept until expectFields or dispatch reports it.
    const auto fault = [&](std::string message, std::string_view found) {
        splitFault_.emplace(std::move(message), std::string(found));
    };
    const std::string_view text = line_;
    bool fieldDue = true;  // since the start of the line or the last comma
    bool commaSeen = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (isBlank(c)) {
            ++i;
            continue;
        }
        if (c == ',') {
            // A comma needs a field before it. `fieldDue` is true at the start and after a comma,
            // so both ",5" and "5,,6" stop here, while "5 , 6" passes, the blanks around a comma
            // counting for nothing.
            if (fieldDue) return fault("an empty field before a comma", recordText());
            fieldDue = true;
            commaSeen = true;
            ++i;
            continue;
        }
        std::size_t end = i;
        bool quoted = false;
        // A quote opens an ID just at the start of a field; inside unquoted text it is an ordinary
        // character. The field closes at the next quote of the same kind, so "B'1" in double
        // quotes is one field.
        if (c == '\'' || c == '"') {
            const std::size_t close = text.find(c, i + 1);
            if (close == std::string_view::npos)
                return fault(std::string("the quote ") + c + " is not closed on its line",
                             text.substr(i));
            end = close + 1;
            // Without this test, 'A'5 would split into two fields although nothing separates them.
            if (end < text.size() && !isBlank(text[end]) && text[end] != ',')
                return fault("text runs on after the closing quote", trimmed(text.substr(i)));
            quoted = true;
        } else {
            while (end < text.size() && !isBlank(text[end]) && text[end] != ',') ++end;
        }
        fields_.push_back({text.substr(i, end - i), quoted});
        fieldDue = false;
        i = end;
    }
    // `commaSeen` tells a comma at the end from a line on which no field was found, where
    // `fieldDue` is still true from the start.
    if (commaSeen && fieldDue) fault("an empty field after the last comma", recordText());
}

std::string_view Reader::textFrom(std::size_t first) const {
    // Works because the fields are views into line_: the difference of the two pointers is the
    // field's offset in the line. `first` must be the index of an existing field.
    const std::size_t start = static_cast<std::size_t>(fields_[first].text.data() - line_.data());
    return trimmed(std::string_view(line_).substr(start));
}

void Reader::expectFields(std::size_t least, std::size_t most, const RecordForm& form) const {
    // Comes before the counts, since a split that broke off leaves too few fields and the message
    // about a missing one would mislead.
    if (splitFault_) fail(FailureKind::Syntax, splitFault_->first, splitFault_->second);
    const std::size_t count = fields_.size();
    if (count < least) {
        // "LAYER 2 CLAY" has three fields where CLAY needs four, so entry 3 is named: the record
        // ends before c_v.
        const char* missing = count < form.fields.size() ? form.fields[count] : "its values";
        fail(
            FailureKind::Syntax,
            "the record ends before " + std::string(missing) + " (" + std::string(form.usage) + ")",
            recordText());
    }
    if (count <= most) return;
    std::string message = "more fields than the record takes (" + std::string(form.usage) + ")";
    const std::string_view text = recordText();
    // Decimal commas are a likely cause of too many fields: "LAYER 1 CLAY 2,5 0,8 100" splits into
    // eight where six are the most. The bounds keep both neighbours of `c` inside the text.
    for (std::size_t c = 1; c + 1 < text.size(); ++c)
        if (text[c] == ',' && isDigit(text[c - 1]) && isDigit(text[c + 1])) {
            message += ": a comma between digits separates two values; write decimals with a point";
            break;
        }
    // Quotes the line from the first surplus field on; it exists, as the count is above `most`
    // here.
    fail(FailureKind::Syntax, message, textFrom(most));
}

double Reader::real(std::size_t i, std::string_view what) const {
    double value = 0.0;
    const NumberRead read = readReal(fields_[i], value);
    if (read == NumberRead::NotFinite)
        fail(FailureKind::Conversion, std::string(what) + " is not a finite number",
             fields_[i].text);
    if (read == NumberRead::NotNumber)
        fail(FailureKind::Conversion, std::string(what) + " is not a number", fields_[i].text);
    return value;
}

std::int32_t Reader::integer(std::size_t i, std::string_view what) const {
    std::int32_t value = 0;
    if (readInteger(fields_[i], value)) return value;
    double asReal = 0.0;
    // The second reading just chooses the hint: "3.0" is a real number and gets it, "abc" does
    // not. `fail` does not return, so no value is needed after it.
    const bool real = readReal(fields_[i], asReal) == NumberRead::Read;
    fail(FailureKind::Conversion,
         std::string(what) + " is not an integer" +
             (real ? " (write it without a decimal point or exponent)" : ""),
         fields_[i].text);
}

void Reader::readUnits() {
    expectFields(2, 2, kUnitsForm);
    data_.unitSystem = integer(1, "the unit system code");
    // The check reads the code out of data_, so it has to be stored first.
    refuse(checkConsolidationUnits(problem_, data_, lineNumber_));
}

void Reader::readTimeUnit() {
    expectFields(2, 2, kTimeForm);
    const std::string unit = keyword(1);
    if (unit == "DAYS")
        data_.timeUnit = TimeUnit::Days;
    else if (unit == "YEARS")
        data_.timeUnit = TimeUnit::Years;
    else
        fail(FailureKind::Syntax, "the time unit is DAYS or YEARS", fields_[1].text);
    refuse(checkTimeUnit(data_, lineNumber_));
}

void Reader::readTimes() {
    // The upper limit is the record's own count, so the number of times on a line is left to
    // checkTimeCount.
    expectFields(2, fields_.size(), kTimesForm);
    for (std::size_t i = 1; i < fields_.size(); ++i) {
        // The index runs on across TIMES records: after a first record with three times, the next
        // one begins at index 3 and its first value is called "time 4" in messages.
        const int k = data_.timeCount;
        const double t = real(i, "time " + std::to_string(k + 1));
        // Has to stand before the store at index k, which must lie inside the array.
        refuse(checkTimeCount(k + 1, lineNumber_));
        data_.times[k] = t;
        data_.timeCount = k + 1;
        // Run after each time rather than at the end of the record, so that the first offending
        // one is reported.
        refuse(checkTime(data_, k, lineNumber_));
    }
}

void Reader::readBottom() {
    expectFields(2, 2, kBottomForm);
    const std::string bottom = keyword(1);
    if (bottom != "DRAINED" && bottom != "UNDRAINED")
        fail(FailureKind::Syntax, "the bottom is DRAINED or UNDRAINED", fields_[1].text);
    data_.bottomDrains = bottom == "DRAINED";
}

void Reader::readLayer() {
    // Asks for just the three fields needed to learn the kind; how many may follow depends on it
    // and is tested below.
    expectFields(3, fields_.size(), kLayerForm);
    const int i = data_.layerCount;
    const std::int32_t number = integer(1, "the layer number");
    // Holds the number written against the one due, and runs before anything is stored at index i.
    // It also meets a LAYER record that comes after the last one due.
    refuse(checkLayerRecord(problem_, number, i + 1, lineNumber_));
    LayerDrainage layer;
    layer.fileLine = lineNumber_;
    const std::string kind = keyword(2);
    if (kind == "FREE") {
        expectFields(3, 3, kFreeForm);
    } else if (kind == "CLAY") {
        expectFields(4, 6, kClayForm);
        layer.consolidates = true;
        layer.cv = real(3, "c_v");
        // C_alpha_eps is given in percent, held as a fraction as the deck's
        // strains are.
        if (fields_.size() > 4)
            layer.secondaryStrain = secondaryStrainOfPercent(real(4, "C_alpha_eps"));
        if (fields_.size() > 5)
            layer.secondaryStart = real(5, "the start of secondary compression");
    } else {
        fail(FailureKind::Syntax, "a layer is FREE or CLAY", fields_[2].text);
    }
    data_.layers[i] = layer;
    data_.layerCount = i + 1;
    // Checks come before the warning, so a layer that is refused leaves no warning about its
    // coefficients.
    refuse(checkLayerDrainage(data_, i));
    warn(layerCoefficientWarning(data_, i, fileName_));
    // The state moves on here and not in dispatch, because it depends on the count: in a deck of
    // three layers the third record opens the way to DRAINS and LOAD.
    if (data_.layerCount == deckLayers_) next_ = Next::Drains;
}

void Reader::readDrains() {
    expectFields(12, 14, kDrainForm);
    // q_w and k_h are optional as a pair. The range of 12 to 14 above lets 13 through, so that
    // this more telling message can be given.
    if (fields_.size() == 13)
        fail(FailureKind::Syntax, "q_w is given without k_h: the well resistance takes both",
             recordText());
    const int d = data_.drainSetCount;
    // Tested before the conversions, so one set too many is reported as such even if its values
    // are malformed too.
    refuse(checkDrainSetCount(d + 1, lineNumber_));
    DrainSet s;
    s.fileLine = lineNumber_;
    s.xMin = real(1, "x1");
    s.yMin = real(2, "y1");
    s.xMax = real(3, "x2");
    s.yMax = real(4, "y2");
    s.depth = real(5, "the depth");
    s.spacing = real(6, "the spacing");
    const std::string pattern = keyword(7);
    if (pattern == "SQUARE")
        s.pattern = DrainPattern::Square;
    else if (pattern == "TRIANGULAR")
        s.pattern = DrainPattern::Triangular;
    else
        fail(FailureKind::Syntax, "the drain pattern is SQUARE or TRIANGULAR", fields_[7].text);
    s.drainDiameter = real(8, "d_w");
    s.smearDiameter = real(9, "d_s");
    s.permeabilityRatio = real(10, "k_h/k_s");
    s.ch = real(11, "c_h");
    // Handed to checkDrainSet as well, which then need not infer from the stored values whether
    // q_w and k_h were written.
    const bool wellResistance = fields_.size() == 14;
    if (wellResistance) {
        s.dischargeCapacity = real(12, "q_w");
        s.horizontalPermeability = real(13, "k_h");
    }
    data_.drains[d] = s;
    data_.drainSetCount = d + 1;
    refuse(checkDrainSet(data_, d, wellResistance));
    // The warnings need the set in data_ and do not stop the reading; one set may give several of
    // them.
    warn(drainCoefficientWarning(data_, d, fileName_));
    warn(drainsWithoutPointWarning(problem_, data_, d, fileName_));
    warn(drainsBelowLayersWarning(problem_, data_, d, fileName_));
}

void Reader::readLoad() {
    // Makes sure of the fields read without condition and reports a split fault; the upper limit
    // waits until it is known whether a removal follows.
    expectFields(4, fields_.size(), kLoadForm);
    // The size is tested first, as field 4 exists just in records of five fields or more.
    const bool removed = fields_.size() > 4 && keyword(4) == "REMOVE" && !fields_[4].quoted;
    // Without REMOVE a fifth field is surplus, so a misspelt REMOVE is reported as one field too
    // many, quoted from that word on.
    expectFields(4, removed ? 7 : 4, kLoadForm);
    // "LOAD 1 0 30 REMOVE" passes the line above with five fields and fails here, with the
    // removal's start named as missing.
    if (removed) expectFields(7, 7, kLoadForm);
    const int s = data_.stageCount;
    refuse(checkStageCount(problem_, s + 1, lineNumber_));
    LoadStage stage;
    stage.fileLine = lineNumber_;
    const Field& area = fields_[1];
    if (area.quoted) {
        // Takes off the two quotes. The split accepts a quoted field just with its closing quote,
        // so the size is at least 2 and the subtraction cannot wrap; a pair of quotes with nothing
        // between gives an empty ID.
        const std::string_view id = area.text.substr(1, area.text.size() - 2);
        // The ID is checked before the lookup, so an ID that the rule refuses does not reach
        // areaWithId.
        refuse(checkLoadAreaId(problem_, id, s, lineNumber_));
        stage.area = areaWithId(problem_, id);
    } else {
        std::int32_t position = 0;
        if (!readInteger(area, position)) {
            // An ID written without its quotes is shown as it should be.
            const bool idLike = area.text.find_first_of("'\"") == std::string_view::npos &&
                                area.text.size() <= static_cast<std::size_t>(kIdLength);
            fail(FailureKind::Conversion,
                 "the area is given by its position (1, 2, ...) or by its ID in quotes" +
                     (idLike ? " ('" + std::string(area.text) + "')" : std::string()),
                 area.text);
        }
        // 0-based; the least integer stays as it is rather than wrap.
        stage.area = position > std::numeric_limits<std::int32_t>::min() ? position - 1 : position;
    }
    stage.start = real(2, "the start");
    stage.duration = real(3, "the duration");
    if (removed) {
        stage.removed = true;
        stage.removalStart = real(5, "the removal's start");
        stage.removalDuration = real(6, "the removal's duration");
    }
    data_.stages[s] = stage;
    data_.stageCount = s + 1;
    refuse(checkLoadStage(problem_, data_, s));
}

void Reader::dispatch(const std::string& key) {
    // A line that is malformed before its keyword is known by the record due.
    if (fields_.empty()) fail(FailureKind::Syntax, splitFault_->first, splitFault_->second);
    const bool known =
        std::find(std::begin(kKeywords), std::end(kKeywords), key) != std::end(kKeywords) &&
        !fields_[0].quoted;
    if (!known)
        fail(FailureKind::Syntax,
             "unknown record " + std::string(fields_[0].text) + ": expected " + expectedText(),
             recordText());
    // In each state a record that fits is read and returns; a `break` leads to the message about
    // the order below the switch.
    switch (next_) {
        case Next::Units:
            if (key != "UNITS") break;
            // Set before the reading, so that a failure in one of the fields carries this record's
            // name.
            record_ = kUnitsRecord;
            readUnits();
            next_ = Next::TimeUnit;
            return;
        case Next::TimeUnit:
            if (key != "TIME") break;
            record_ = kTimeUnitRecord;
            readTimeUnit();
            next_ = Next::FirstTimes;
            return;
        case Next::FirstTimes:
        case Next::TimesOrBottom:
            if (key == "TIMES") {
                record_ = kTimesRecord;
                readTimes();
                next_ = Next::TimesOrBottom;
                return;
            }
            // BOTTOM ends the times, so it is refused until at least one TIMES record has been
            // read.
            if (key != "BOTTOM" || next_ == Next::FirstTimes) break;
            record_ = kBottomRecord;
            readBottom();
            // A deck without layers goes straight to the drains: the count that ends the Layers
            // state is compared after a LAYER record is read, so with none due it would not end.
            next_ = deckLayers_ > 0 ? Next::Layers : Next::Drains;
            return;
        case Next::Layers:
            // Gives the rule's message on the missing layers a chance before the general one about
            // the order.
            if (key == "DRAINS" || key == "LOAD")
                refuse(checkLayersComplete(problem_, data_.layerCount, lineNumber_));
            if (key != "LAYER") break;
            readLayer();
            return;
        case Next::Drains:
        case Next::Loads:
            if (key == "LAYER") {
                // Every layer of the deck has its record: the rule names the one too many.
                record_ = drainageLayerName(data_.layerCount);
                readLayer();
                return;
            }
            if (key == "LOAD") {
                record_ = loadStageName(data_.stageCount);
                readLoad();
                next_ = Next::Loads;
                return;
            }
            if (key != "DRAINS") break;
            record_ = drainSetName(data_.drainSetCount);
            // The state would otherwise let a DRAINS record pass after the loads, as both states
            // share these cases.
            if (next_ == Next::Loads)
                fail(FailureKind::Syntax,
                     "DRAINS after a LOAD record: every DRAINS record comes before the first LOAD",
                     recordText());
            readDrains();
            return;
    }
    fail(FailureKind::Syntax, key + " is out of order: expected " + expectedText(), recordText());
}

void Reader::finish() {
    const int line = lineNumber_ + 1;  // the line that was wanted
    std::string_view due;
    switch (next_) {
        case Next::Units:
            due = "the UNITS record";
            break;
        case Next::TimeUnit:
            due = "the TIME record";
            break;
        case Next::FirstTimes:
            due = "the first TIMES record";
            break;
        case Next::TimesOrBottom:
            due = "the BOTTOM record";
            break;
        case Next::Layers:
            // No record text is quoted, since the line buffer does not hold the record that is
            // missing.
            refuse(checkLayersComplete(problem_, data_.layerCount, line), false);
            break;
        // The file may end in either state: drain sets and load stages are optional.
        case Next::Drains:
        case Next::Loads:
            break;
    }
    if (!due.empty())
        fail(FailureKind::EndOfFile, "the file ends before " + std::string(due), {}, line);
    // These two look at the data as a whole, so they wait until the last record is in.
    warn(nothingConsolidatesWarning(data_, fileName_));
    warn(lastTimeWarning(data_, fileName_));
}

ConsolidationData Reader::read() {
    // Keeps the count within the fixed arrays whatever the deck says, and a negative count becomes
    // 0, which skips the Layers state.
    deckLayers_ = std::clamp(problem_.control.layerCount, 0, kMaxLayers);
    for (;;) {
        // Renewed before each line is fetched, so that a failure in the fetching itself names the
        // record due and not the one before.
        record_ = expectedName();
        if (!nextRecord()) break;
        // An empty keyword is passed for a line without fields; dispatch throws for it before
        // looking at the keyword.
        dispatch(fields_.empty() ? std::string() : keyword(0));
    }
    record_ = expectedName();
    finish();
    return data_;
}

}  // namespace

// Warnings are appended as the records are read, so those given before a Failure remain in
// `warnings` although no data is returned.
ConsolidationData readConsolidation(std::istream& in, const std::string& fileName,
                                    const Problem& problem, std::vector<std::string>& warnings) {
    Reader reader(in, fileName, problem, warnings);
    return reader.read();
}

}  // namespace settle
