// The one failure that ends a run: what went wrong, on which unit and file,
// and, for the input deck, where.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace settle {

enum class FailureKind {
    EndOfFile,
    Conversion,
    Syntax,
    Open,
    Permission,
    Write,
    Read,
    DeckLimit,    // a deck value outside what the program can hold or refer to
    Computation,  // a value that would not be finite
};

// Unit numbers by which each file is known in diagnostics.
inline constexpr int kConsoleUnit = 0;
inline constexpr int kNamesUnit = 2;
inline constexpr int kResultsUnit = 4;
inline constexpr int kDeckUnit = 5;
inline constexpr int kReportUnit = 6;
inline constexpr int kLogUnit = 7;

class Failure : public std::runtime_error {
  public:
    // A file failure; `where` (may be empty) tells the line and record of the deck.
    Failure(FailureKind kind, int unit, std::string fileName, std::string where = {});
    // A failure with its own message text (deck limits, computation).
    Failure(FailureKind kind, std::string message, int unit, std::string fileName,
            std::string where);
    explicit Failure(FailureKind kind, std::string message);

    FailureKind kind() const { return kind_; }
    int unit() const { return unit_; }
    // The whole console line, without its line end.
    const std::string& diagnostic() const { return diagnostic_; }

  private:
    FailureKind kind_;
    int unit_;
    std::string diagnostic_;
};

int errorNumber(FailureKind kind);
std::string_view standardMessage(FailureKind kind);

}  // namespace settle
