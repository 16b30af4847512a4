/*
 * Reads the text of a sheet file line by line into the fields of a SheetInfo and stops at the
 * first mistake, which comes back as a located message rather than an exception. Each value is
 * trimmed, brought to UTF-8 and checked for control characters and length before it is stored, so
 * the stored fields have passed those checks. Reading from disk is a thin layer on top that turns
 * a returned message into a std::runtime_error.
 */
#include "map/SheetInfo.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "record/Utf8.h"

namespace settle::map {

namespace {

std::string_view trimmedView(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Changes ASCII letters only, whatever the locale; bytes of other characters pass unchanged.
std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The characters of a UTF-8 text.
std::size_t characterCount(std::string_view utf8) {
    std::size_t count = 0;
    // Continuation bytes (10xxxxxx) are skipped, so "é", stored as C3 A9, counts once.
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

// The next word of `rest` (split at blanks), taken off it.
std::string nextWord(std::string_view& rest) {
    rest = trimmedView(rest);
    const std::size_t end = rest.find_first_of(" \t");
    const std::string word(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : trimmedView(rest.substr(end));
    return word;
}

}  // namespace

std::string utf8Text(std::string_view text) {
    for (std::size_t k = 0; k < text.size();) {
        char32_t c = 0;
        if (static_cast<unsigned char>(text[k]) < 0x80) {
            ++k;
        } else if (const std::size_t length = utf8Character(text.substr(k), c); length > 0) {
            k += length;
        } else {
            // One malformed sequence makes the whole text Latin-1, including sequences already
            // passed as good. Byte E9 becomes C3 A9: E9 >> 6 is 3, and its low six bits are 29
            // hex.
            std::string out;
            for (char ch : text) {
                const auto b = static_cast<unsigned char>(ch);
                if (b < 0x80) {
                    out += ch;
                } else {
                    out += static_cast<char>(0xC0 | (b >> 6));
                    out += static_cast<char>(0x80 | (b & 0x3F));
                }
            }
            return out;
        }
    }
    return std::string(text);
}

std::string parseSheetInfo(std::string_view text, std::string_view name, SheetInfo& info) {
    // Clears what an earlier call left. After a mistake, `info` still holds the fields read before
    // it.
    info = {};
    // A byte order mark left in place would become part of the first key and make it unknown.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int lineNumber = 0;
    int seen[8] = {};  // the line each single field was given on
    // The test on lineNumber lets an empty text pass once as a single blank line, which is good.
    while (!text.empty() || lineNumber == 0) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // trimmedView keeps a carriage return, which would then be refused as a control character.
        if (line.ends_with('\r')) line.remove_suffix(1);
        auto mistake = [&](const std::string& what) {
            return std::string(name) + ":" + std::to_string(lineNumber) + ": " + what;
        };
        const std::string_view content = trimmedView(line);
        if (content.empty() || content[0] == '#') {
            if (text.empty()) break;
            continue;
        }
        // Only the first colon divides the line: "project: A: B" gives the value "A: B".
        const std::size_t colon = content.find(':');
        if (colon == std::string_view::npos) return mistake("no colon: a line is 'key: value'");
        const std::string key = lowerCase(trimmedView(content.substr(0, colon)));
        const std::string value = utf8Text(trimmedView(content.substr(colon + 1)));
        for (char c : value)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                return mistake("a control character in the value of '" + key + "'");
        // Counted after conversion, in characters: 60 times "é" passes although it takes 120
        // bytes. For a revision the limit covers mark, date and description together.
        if (characterCount(value) > kMaxSheetValue)
            return mistake("the value of '" + key + "' is over " + std::to_string(kMaxSheetValue) +
                           " characters");
        if (key == "revision") {
            // Tested before the count is used as an index, so it stays within the array.
            if (info.revisionCount >= kMaxRevisions)
                return mistake("more than " + std::to_string(kMaxRevisions) + " revisions");
            std::string_view rest = value;
            Revision& r = info.revisions[static_cast<std::size_t>(info.revisionCount++)];
            r.mark = nextWord(rest);
            r.date = nextWord(rest);
            r.description = std::string(rest);
            if (r.mark.empty())
                return mistake("a revision needs its mark: 'revision: B DATE WHAT'");
        } else {
            // kKeys, fields and seen share one index, so their order must agree.
            static constexpr std::string_view kKeys[8] = {
                "project", "client", "job", "drawing", "drawn", "checked", "approved", "sheet"};
            std::string* const fields[8] = {&info.project,  &info.client, &info.job,
                                            &info.drawing,  &info.drawn,  &info.checked,
                                            &info.approved, &info.sheet};
            int k = 0;
            while (k < 8 && kKeys[k] != key) ++k;
            if (k == 8)
                return mistake("unknown key '" + key +
                               "' (project, client, job, drawing, revision, drawn, checked, "
                               "approved, sheet)");
            // Line numbers start at 1, so 0 means not yet given. A key with an empty value counts
            // as given too.
            if (seen[k] > 0)
                return mistake("'" + key + "' given again (first on line " +
                               std::to_string(seen[k]) + ")");
            seen[k] = lineNumber;
            *fields[k] = value;
        }
        if (text.empty()) break;
    }
    return {};
}

SheetInfo readSheetInfo(const std::string& name) {
    std::error_code folder;
    // On some systems a folder opens like a file and fails only when read, so it is ruled out
    // first.
    if (std::filesystem::is_directory(name, folder))
        throw std::runtime_error(name + ": the sheet file cannot be read (it is a folder)");
    std::ifstream in(name, std::ios::binary);
    if (!in)
        throw std::runtime_error(name + ": the sheet file cannot be read (" + std::strerror(errno) +
                                 ")");
    std::ostringstream bytes;
    // An empty file sets the fail bit of `bytes`, which is not tested, and so gives an empty
    // SheetInfo.
    bytes << in.rdbuf();
    if (in.bad()) throw std::runtime_error(name + ": the sheet file cannot be read");
    SheetInfo info;
    if (const std::string error = parseSheetInfo(bytes.str(), name, info); !error.empty())
        throw std::runtime_error(error);
    return info;
}

}  // namespace settle::map
