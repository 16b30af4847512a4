#include "app/FileUnits.h"

#include <cerrno>
#include <filesystem>

#include "record/Failure.h"
#include "record/FileIdentity.h"
#include "run/Run.h"

namespace settle {

namespace {

std::string withoutTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(" \t\r");
    return std::string(end == std::string_view::npos ? std::string_view{}
                                                     : text.substr(0, end + 1));
}

[[noreturn]] void sameFileAs(int unit, const std::string& name, int otherUnit) {
    throw Failure(FailureKind::Open, unit, name)
        .because("the same file as " + unitTitle(otherUnit));
}

void openOutput(std::ofstream& out, int unit, const std::string& name) {
    errno = 0;
    out.open(name, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) throw Failure(openFailureKind(errno), unit, name);
}

}  // namespace

std::array<OutputUnit, 3> outputUnits(const FileNames& names) {
    return {{{kReportUnit, &names.report}, {kResultsUnit, &names.results}, {kLogUnit, &names.log}}};
}

FileNames readNames(RecordWriter& console) {
    FileNames names;
    std::error_code ec;
    if (!std::filesystem::exists(kNamesFile, ec)) {
        console.writeRecord("DATA ERRORS");
        throw Failure(FailureKind::NotFound, kNamesUnit, kNamesFile);
    }
    std::ifstream in;
    openInputFile(in, kNamesUnit, kNamesFile);
    std::string* targets[] = {&names.deck, &names.report, &names.results, &names.log};
    std::string line;
    for (int k = 0; k < 4; ++k) {
        if (!std::getline(in, line)) {
            console.writeRecord("DATA ERRORS");
            break;
        }
        *targets[k] = withoutTrailingBlanks(line);
    }
    return names;
}

std::array<bool, 3> emptiableOutputs(const FileNames& names) {
    const FileIdentity deck = identifyFile(names.deck);
    const FileIdentity namesFile = identifyFile(kNamesFile);
    std::array<bool, 3> emptiable{};
    const auto outputs = outputUnits(names);
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        const std::string& name = *outputs[k].name;
        if (name.empty()) continue;
        const FileIdentity id = identifyFile(name);
        emptiable[k] = !sameFile(id, namesFile) && (names.deck.empty() || !sameFile(id, deck));
    }
    return emptiable;
}

void openRunFiles(const FileNames& names, RunFiles& files, std::array<bool, 3>& emptiable) {
    emptiable = emptiableOutputs(names);
    const auto outputs = outputUnits(names);
    // The four names together, before any file is opened for writing. A name
    // is never shortened: a longer one would name another file.
    const std::pair<int, const std::string*> all[] = {{kDeckUnit, &names.deck},
                                                      {kReportUnit, &names.report},
                                                      {kResultsUnit, &names.results},
                                                      {kLogUnit, &names.log}};
    for (int line = 1; const auto& [unit, name] : all) {
        const std::string onLine = ", on line " + std::to_string(line) + " of names.dat";
        if (name->size() > static_cast<std::size_t>(kMaxNameLength))
            throw Failure(FailureKind::Open, unit, *name)
                .because("a name longer than " + std::to_string(kMaxNameLength) + " characters" +
                         onLine);
        // The system would take the name only up to the NUL: another file.
        if (const std::size_t nul = name->find('\0'); nul != std::string::npos)
            throw Failure(FailureKind::Open, unit, name->substr(0, nul))
                .because("a NUL byte in the name, in column " + std::to_string(nul + 1) + onLine);
        ++line;
    }
    const FileIdentity deck = identifyFile(names.deck);
    const FileIdentity namesFile = identifyFile(kNamesFile);
    FileIdentity seen[3];
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        const auto [unit, name] = outputs[k];
        if (name->empty()) throw Failure(FailureKind::Open, unit, *name).because("no name");
        seen[k] = identifyFile(*name);
        if (!names.deck.empty() && sameFile(seen[k], deck)) sameFileAs(unit, *name, kDeckUnit);
        if (sameFile(seen[k], namesFile)) sameFileAs(unit, *name, kNamesUnit);
        for (std::size_t j = 0; j < k; ++j)
            if (sameFile(seen[k], seen[j])) sameFileAs(unit, *name, outputs[j].unit);
    }
    openInputFile(files.deck, kDeckUnit, names.deck);
    openOutput(files.report, kReportUnit, names.report);
    openOutput(files.results, kResultsUnit, names.results);
    openOutput(files.log, kLogUnit, names.log);
}

void emptyOutputs(const FileNames& names, const std::array<bool, 3>& emptiable) {
    const auto outputs = outputUnits(names);
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        const std::string& name = *outputs[k].name;
        std::error_code ec;
        if (!emptiable[k] || !std::filesystem::is_regular_file(name, ec)) continue;
        std::ofstream cut(name, std::ios::binary | std::ios::trunc);
    }
}

}  // namespace settle
