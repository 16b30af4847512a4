// The one failure that ends a run: what went wrong, on which unit and file,
// and, for the input deck, where. The parts are kept; the console line is
// composed from them.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace settle {

enum class FailureKind {
    EndOfFile,
    NotFound,
    Conversion,
    Syntax,
    Open,
    Permission,
    Write,
    Read,
    DeckLimit,    // a deck value outside what the program can hold or refer to
    Computation,  // a value that would not be finite
    LineLength,   // a line longer than any record of a text file can be
};

// Where in the deck: the line number (0 when not known), the record being
// read ("soil layer 3") and what was found there, when that says more (the
// text read, in quotes: "\"1.0\"").
struct DeckLocation {
    int line = 0;
    std::string record;
    std::string found;

    bool empty() const { return line == 0 && record.empty(); }
};

class Failure : public std::exception {
  public:
    // A file failure with the standard message of its kind.
    Failure(FailureKind kind, int unit, std::string fileName, DeckLocation where = {});
    // A failure with its own message text (deck limits, computation).
    Failure(FailureKind kind, std::string message, int unit, std::string fileName,
            DeckLocation where);
    // A failure that belongs to no file.
    Failure(FailureKind kind, std::string message);

    FailureKind kind() const { return kind_; }
    // The error number printed in the diagnostic: "severe (N)".
    int number() const;
    const std::string& message() const { return message_; }
    int unit() const { return unit_; }  // -1 when the failure belongs to no file
    const std::string& fileName() const { return fileName_; }
    const DeckLocation& where() const { return where_; }
    // Why, in words, when the standard message does not say it: "the input
    // deck, unit 5". Empty when there is nothing to add.
    const std::string& reason() const { return reason_; }
    Failure& because(std::string reason);
    // The same failure with its file shown by another name: the name as a
    // program shows it to the user.
    Failure namingFileAs(std::string shownName) const;

    // The whole console line, without its line end.
    std::string diagnostic() const;
    const char* what() const noexcept override { return line_.c_str(); }

  private:
    FailureKind kind_;
    std::string message_;
    int unit_;
    std::string fileName_;
    DeckLocation where_;
    std::string reason_;
    std::string line_;
};

std::string_view standardMessage(FailureKind kind);

// The failure of opening a file, from the system's error number: refused
// access, or any other open failure.
FailureKind openFailureKind(int systemError);

// Why a file cannot be opened or created, in words, from the system's error
// number: "no such folder" (a folder of the name is missing: the file could
// not be created), "a read-only file system", "too many symbolic links, or a
// loop of them" ...; the system's own words for a rarer number.
std::string openFailureReason(int systemError);

// The failure of opening a file on the unit: refused access (9), which says
// why itself, or an open failure (30) with its reason in words.
Failure openFailure(int systemError, int unit, std::string fileName);

}  // namespace settle
