/*
 * Tests the name first, then the file's status, and opens last, so that a refusal is thrown with
 * the most specific cause found.
 */
#include "record/InputFile.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "record/Failure.h"

namespace settle {

std::string nulInNameReason(std::size_t column) {
    return "a NUL byte in the name, in column " + std::to_string(column);
}

void openInputFile(std::ifstream& in, int unit, const std::string& name) {
    if (name.empty()) throw Failure(FailureKind::Open, unit, name).because("no name");
    // The position counts from 0: a NUL after "ab" is found at 2, reported as column 3, and the
    // name shown is "ab".
    if (const std::size_t nul = name.find('\0'); nul != std::string::npos)
        throw Failure(FailureKind::Open, unit, name.substr(0, nul))
            .because(nulInNameReason(nul + 1));
    std::error_code ec;
    // A status that cannot be read does not throw here; the open below reports it.
    const auto status = std::filesystem::status(name, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        throw Failure(FailureKind::NotFound, unit, name);
    if (status.type() == std::filesystem::file_type::directory)
        throw Failure(FailureKind::Open, unit, name).because("a directory");
    // Cleared so that an earlier call's error number is not taken for this open's.
    errno = 0;
    in.open(name, std::ios::binary);
    if (!in.is_open()) throw Failure(openFailureKind(errno), unit, name);
}

}  // namespace settle
