// The settlement-time program: its command line, and one run from the deck
// and its consolidation file to settlement with time as a CSV table, an SVG
// chart or an HTML page, with the main program's diagnostics.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace settle::timecourse {

// What the output's name ends with chooses what is written.
enum class OutputKind { Csv, Svg, Page };

// The kind a name ends with (.csv, .svg, .html, in any case); none for
// another name.
std::optional<OutputKind> outputKindOf(std::string_view name);

struct TimeOptions {
    std::string deck;
    std::string consolidation;
    std::string output;
    OutputKind kind = OutputKind::Csv;
    bool help = false;
    bool version = false;
};

inline constexpr int kUsageStatus = 2;

struct ParsedTimeArguments {
    TimeOptions options;
    // Empty when the command line is good; else the first mistake met, in a
    // few words, names shown with their invisible characters escaped.
    std::string error;
};

// The arguments after the program name.
ParsedTimeArguments parseTimeArguments(std::span<const std::string_view> args);

std::string_view timeUsage();

// "settlement-time VERSION", the project's version.
std::string versionLine();

// Reads and checks the deck, computes it, reads the consolidation file,
// computes the settlement with time and writes the output: whole, through a
// temporary file beside the file the name stands for, renamed over it. An
// output that is the deck or the consolidation file is refused before
// anything is read. After any failure no output is left at its name (an
// earlier one is removed; an input is never touched). Diagnostics
// and warnings go to the console; returns the exit status: 0 when written,
// 1 after a fatal diagnostic and for a deck whose loaded areas failed their
// checks (named in one line).
int runTime(const TimeOptions& options, std::ostream& console);

// The whole program.
int timeMain(std::span<const std::string_view> args, std::ostream& out, std::ostream& console);

}  // namespace settle::timecourse
