/*
 * Builds the console line of a fatal error from a table that gives each failure kind a number and
 * a standard message. The constructors pass their parts to compose while initialising the base
 * exception, so the exception text and the stored diagnostic are the same line.
 */
#include "run/Failure.h"

namespace settle {

namespace {

struct KindInfo {
    FailureKind kind;
    int number;
    std::string_view message;
};

constexpr KindInfo kKinds[] = {
    {FailureKind::EndOfFile, 24, "end-of-file during read"},
    {FailureKind::Conversion, 64, "input conversion error"},
    {FailureKind::Syntax, 59, "list-directed I/O syntax error"},
    {FailureKind::Open, 30, "open failure"},
    {FailureKind::Permission, 9, "permission to access file denied"},
    {FailureKind::Write, 38, "error during write"},
    {FailureKind::Read, 39, "error during read"},
    {FailureKind::DeckLimit, 601, "deck value out of range"},
    {FailureKind::Computation, 602, "undefined result"},
};

const KindInfo& info(FailureKind kind) {
    for (const auto& k : kKinds)
        if (k.kind == kind) return k;
    // A kind without a row takes the first row, number 24, so a new kind needs its own row in the
    // table.
    return kKinds[0];
}

std::string compose(FailureKind kind, std::string_view message, int unit, std::string_view fileName,
                    std::string_view where) {
    std::string line = "severe (" + std::to_string(info(kind).number) + "): ";
    line += message;
    // A unit of -1 leaves out unit and file. Kind Open on unit 5 and file a.dat gives "severe
    // (30): open failure, unit 5, file a.dat".
    if (unit >= 0) {
        line += ", unit " + std::to_string(unit) + ", file ";
        line += fileName;
    }
    if (!where.empty()) {
        line += " (";
        line += where;
        line += ")";
    }
    return line;
}

}  // namespace

Failure::Failure(FailureKind kind, int unit, std::string fileName, std::string where)
    : Failure(kind, std::string(info(kind).message), unit, std::move(fileName), std::move(where)) {}

// The message replaces only the standard text; the number still comes from the kind. The base is
// initialised before the members, so what() already holds the full line when diagnostic_ copies
// it.
Failure::Failure(FailureKind kind, std::string message, int unit, std::string fileName,
                 std::string where)
    : std::runtime_error(compose(kind, message, unit, fileName, where)),
      kind_(kind),
      unit_(unit),
      diagnostic_(what()) {}

Failure::Failure(FailureKind kind, std::string message)
    : std::runtime_error(compose(kind, message, -1, {}, {})),
      kind_(kind),
      unit_(-1),
      diagnostic_(what()) {}

int errorNumber(FailureKind kind) {
    return info(kind).number;
}
std::string_view standardMessage(FailureKind kind) {
    return info(kind).message;
}

}  // namespace settle
