// What the tests of settlement-time share: the program run in a temporary
// directory, an XML check by a real parser, the attributes of a drawing, and
// a small deck with settlement-with-time results made by hand for it.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "settle/settle.h"

namespace settle::testing {

// Runs settlement-time in the run's directory with the given arguments (as
// the shell reads them); the console goes to time-console.txt, the standard
// output to time-out.txt.
inline int runTimeProgram(const ProgramRun& r, const std::string& arguments) {
    const std::string command = "cd '" + r.dir().string() + "' && '" SETTLE_TIME_PROGRAM "' " +
                                arguments + " > time-out.txt 2> time-console.txt";
    return exitStatus(std::system(command.c_str()));
}

// Runs a Python 3 script (the system's, which has the standard library's
// parsers) on a file; returns what it printed, with its exit status.
inline std::string runPython(const std::string& script, const std::filesystem::path& file,
                             int& status) {
    const std::filesystem::path scriptFile = file.parent_path() / "check.py";
    const std::filesystem::path out = file.parent_path() / "check-out.txt";
    writeFile(scriptFile, script);
    const std::string command = "/usr/bin/python3 '" + scriptFile.string() + "' '" + file.string() +
                                "' > '" + out.string() + "' 2>&1";
    status = exitStatus(std::system(command.c_str()));
    return readFile(out);
}

// Parses a file as XML; prints the root's tag.
inline constexpr const char* kXmlCheck =
    "import sys, xml.etree.ElementTree as E\n"
    "print(E.parse(sys.argv[1]).getroot().tag)\n";

// The start tags (up to '>') of the elements carrying class="NAME", in order.
inline std::vector<std::string> classTags(const std::string& text, const std::string& name) {
    std::vector<std::string> out;
    const std::string key = "class=\"" + name + "\"";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const std::size_t begin = text.rfind('<', at);
        out.push_back(text.substr(begin, text.find('>', at) - begin + 1));
    }
    return out;
}

// The contents of the elements carrying class="NAME", up to the next tag,
// in order.
inline std::vector<std::string> classTexts(const std::string& text, const std::string& name) {
    std::vector<std::string> out;
    const std::string key = "class=\"" + name + "\"";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const std::size_t begin = text.find('>', at) + 1;
        out.push_back(text.substr(begin, text.find('<', begin) - begin));
    }
    return out;
}

// The value of one attribute of a start tag.
inline std::string attribute(const std::string& tag, const std::string& name) {
    const std::vector<std::string> values = attributeValues(tag, name);
    return values.empty() ? std::string() : values.front();
}

// The points of a path's "M x y L x y ..." data.
struct PathPoint {
    double x, y;
};
inline std::vector<PathPoint> pathPoints(const std::string& d) {
    std::string spaced = d;
    for (char& c : spaced)
        if (c == 'M' || c == 'L') c = ' ';
    std::istringstream in(spaced);
    std::vector<PathPoint> points;
    for (PathPoint p{}; in >> p.x >> p.y;) points.push_back(p);
    return points;
}

// Two clay layers (4 and 6 M), point 1 from the first layer down, point 2
// from the second, under a tank; S.I.
inline constexpr const char* kTwoPointDeck =
    "TWO POINTS & <TIME>\n"
    "SECOND LINE\n"
    "2\n"
    "2 1 2 1\n"
    "1 4.0 18.0 1 1.0\n"
    "2 10.0 17.0 1 1.0\n"
    "1 0\n"
    "CLAY\n"
    "9.5\n"
    "1 0.0 0.0 1\n"
    "2 5.0 0.0 2\n"
    "T1\n"
    "2 0.0 0.0 30.0 30.0 0.0 100.0 0.0\n"
    "0\n"
    "1\n";

inline std::unique_ptr<Run> readDeckText(const std::string& text) {
    std::istringstream in(text);
    std::ostringstream echo;
    return readDeck(in, "deck.dat", echo);
}

// Results made by hand for kTwoPointDeck at days 1 and 100, a loading stage
// ending at day 0 and one at day 30:
//   point 1: layer 1 primary 1 then 3 of a final 4, layer 2 10 then 30 of 36
//            (secondary 0.5 at day 100), so 11 then 33 of 40 in all; 50 %
//            at day 9, 90 % not reached;
//   point 2: layer 2 alone, 5 then 7.2 of 8 (a secondary of -0.00001 that
//            prints as 0), 50 % at day 0.5, 90 % at day 60.
// Excess pore pressures at depths 0, 5 and 10: 0, 50, 0 then 0, 5, 0 below
// point 1, half of that below point 2.
inline ConsolidationResults handMadeResults() {
    ConsolidationResults r;
    r.timeCount = 2;
    r.pointCount = 2;
    r.layerCount = 2;
    r.times = {1.0, 100.0};
    r.primary = {1.0f, 10.0f, 0.0f, 5.0f, 3.0f, 30.0f, 0.0f, 7.2f};
    r.secondary = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, -0.00001f};
    r.layerDegree = {0.25, 10.0 / 36.0, 0.0, 0.625, 0.75, 30.0 / 36.0, 0.0, 0.9};
    r.layerExcess = {12.5, 40.0, 0.0, 20.0, 1.25, 4.0, 0.0, 2.0};
    r.totalPrimary = {11.0f, 5.0f, 33.0f, 7.2f};
    r.total = {11.0f, 5.0f, 33.5f, 7.2f - 0.00001f};
    r.degreeBySettlement = {0.275, 0.625, 0.825, 0.9};
    r.degreeByPorePressure = {0.3, 0.6, 0.85, 0.95};
    r.finalPrimary = {40.0f, 8.0f};
    r.time50 = {9.0, 0.5};
    r.time90 = {-1.0, 60.0};
    r.finalLayerPrimary = {4.0f, 36.0f, 0.0f, 8.0f};
    r.nodeDepth = {0.0, 5.0, 10.0};
    r.nodeExcess = {0.0f, 50.0f, 0.0f, 0.0f, 25.0f, 0.0f, 0.0f, 5.0f, 0.0f, 0.0f, 2.5f, 0.0f};
    r.stageEnds = {0.0, 30.0};
    return r;
}

}  // namespace settle::testing
