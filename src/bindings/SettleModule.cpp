// The Python module _settle: read a deck into plain values, compute a
// problem given as the package's Python objects into NumPy arrays, and write
// the program's report, results data file and computation log for it, and
// the warnings of its console; read a consolidation file and compute the
// settlement with time. Every failure of the library, and every loaded area
// that fails its checks, is raised as DeckError; a failure of the
// consolidation file, of consolidation data or of its computation as
// ConsolidationError, a kind of DeckError.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bindings/ConsolidationConversion.h"
#include "bindings/ProblemConversion.h"
#include "model/Rules.h"
#include "record/DiscardingStream.h"
#include "record/UnitNumbers.h"
#include "run/StudySamples.h"
#include "settle/settle.h"

namespace settle::bindings {

namespace {

// Set once when the module is initialised and kept for the life of the process. The pointer owns
// the reference made at creation, so the helpers below only borrow from it.
PyObject* deckErrorType = nullptr;
PyObject* consolidationErrorType = nullptr;

// These words reach Python as the kind attribute of the error, where callers may compare them, so
// a change of wording changes the interface.
const char* kindName(FailureKind kind) {
    switch (kind) {
        case FailureKind::EndOfFile:
            return "end of file";
        case FailureKind::NotFound:
            return "not found";
        case FailureKind::Conversion:
            return "conversion";
        case FailureKind::Syntax:
            return "syntax";
        case FailureKind::Open:
            return "open";
        case FailureKind::Permission:
            return "permission";
        case FailureKind::Write:
            return "write";
        case FailureKind::Read:
            return "read";
        case FailureKind::DeckLimit:
            return "deck limit";
        case FailureKind::Computation:
            return "computation";
        case FailureKind::LineLength:
            return "line length";
    }
    // Reached only by a value outside the named kinds; being outside the switch, it leaves the
    // compiler free to warn of a new kind that has no case.
    return "unknown";
}

// Deck bytes are kept one to one as characters U+0000 to U+00FF.
py::str latin1(std::string_view text) {
    PyObject* s =
        PyUnicode_DecodeLatin1(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr);
    if (s == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(s);
}

// A diagnostic as Python text: UTF-8, each byte that is not UTF-8 (a deck's
// 0xB0, a file name's) written as an escape, \xb0.
py::str escaped(std::string_view text) {
    PyObject* s =
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "backslashreplace");
    if (s == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(s);
}

// Calls the exception type as Python code would, with the diagnostic as its one argument, so that
// str() of the error gives the diagnostic line.
py::object newError(PyObject* type, const std::string& diagnostic) {
    return py::reinterpret_borrow<py::object>(type)(escaped(diagnostic));
}

[[noreturn]] void raise(PyObject* type, py::object error) {
    // error_already_set picks up the error pending in the interpreter, so the error has to be set
    // before it is constructed.
    PyErr_SetObject(type, error.ptr());
    throw py::error_already_set();
}

// Gives each attribute a value, including those that concern only area checks, so that Python code
// can read any of them without first asking what kind of error it has.
void setCommon(py::object& e, const std::string& diagnostic, const std::string& kind, int number,
               const std::string& message, int unit, const std::string& fileName, int line,
               const std::string& record, const std::string& found) {
    e.attr("diagnostic") = escaped(diagnostic);
    e.attr("kind") = kind;
    e.attr("number") = number;
    e.attr("message") = escaped(message);
    e.attr("unit") = unit;
    e.attr("file_name") = escaped(fileName);
    e.attr("line") = line;
    e.attr("record") = escaped(record);
    // Decoded differently from the other texts: a deck byte 0xB0 that is not part of valid UTF-8
    // becomes the character U+00B0 here, but the four characters \xb0 in the diagnostic.
    e.attr("found") = latin1(found);
    // Empty defaults, which raiseAreaChecks replaces after its call of setCommon; in the other
    // order its lists would be lost.
    e.attr("shape_error_areas") = py::list();
    e.attr("boundary_error_areas") = py::list();
    e.attr("listing") = "";
}

[[noreturn]] void raiseFailure(PyObject* type, const Failure& f) {
    // The Python error is built completely while the Failure is still alive in the caller's catch
    // block, and only then raised.
    py::object e = newError(type, f.diagnostic());
    setCommon(e, f.diagnostic(), kindName(f.kind()), f.number(), f.message(), f.unit(),
              f.fileName(), f.where().line, f.where().record, f.where().found);
    raise(type, e);
}

std::string areaIdOf(const Problem& problem, int position) {
    // Positions count from 1, so position 1 is areas[0].
    std::string id(problem.areas[position - 1].id.view());
    while (!id.empty() && id.back() == ' ') id.pop_back();
    return id;
}

py::list areaList(const Problem& problem, const AreaErrorList& list) {
    py::list out;
    // Only the first `count` entries of the fixed array are in use. Each gives a pair of position
    // and ID, because an ID alone need not single out one area.
    for (int i = 0; i < list.count; ++i) {
        const int position = list.positions[i];
        out.append(py::make_tuple(position, latin1(areaIdOf(problem, position))));
    }
    return out;
}

// The loaded areas that failed their checks: the program lists them in its
// report and computes nothing.
[[noreturn]] void raiseAreaChecks(const Run& run, const std::string& fileName) {
    const Problem& problem = run.problem;
    py::list shapeList = areaList(problem, problem.shapeErrorAreas);
    py::list levelList = areaList(problem, problem.boundaryErrorAreas);
    // No Failure exists for these areas, as the checks only record them, so message and diagnostic
    // are put together here from the library's text.
    const std::string message = failedAreaChecksText(problem);
    const std::string diagnostic =
        message + ", unit " + std::to_string(kDeckUnit) + ", file " + fileName;
    // The listing is the one written for the report, caught in memory and passed on as text.
    std::ostringstream listing;
    writeAreaCheckListing(run, listing);
    py::object e = newError(deckErrorType, diagnostic);
    // Number and line are 0 because the error may concern several areas, and so has no single line
    // to point to.
    setCommon(e, diagnostic, "area checks", 0, message, kDeckUnit, fileName, 0, "loaded areas", "");
    e.attr("shape_error_areas") = shapeList;
    e.attr("boundary_error_areas") = levelList;
    e.attr("listing") = latin1(listing.str());
    raise(deckErrorType, e);
}

// The failures of a deck or problem are DeckError, those of settlement with
// time ConsolidationError.
template <typename Fn>
auto translatingFailures(Fn fn, PyObject* type = deckErrorType) {
    // Runs fn and returns what it returns. Only Failure is translated; other exceptions, a Python
    // error among them, pass through to pybind11. The default type is read at each call, by which
    // time the module has set it.
    try {
        return fn();
    } catch (const Failure& f) {
        // If fn released the interpreter lock inside its own body, unwinding has taken it back
        // before this handler runs, which raiseFailure needs in order to create Python objects.
        raiseFailure(type, f);
    }
}

template <typename Fn>
auto translatingConsolidationFailures(Fn fn) {
    return translatingFailures(fn, consolidationErrorType);
}

// The name an object's diagnostics give, as the bytes of the file name it was
// read from: a name whose undecodable bytes Python holds as escapes gets them
// back.
std::string nameOf(py::handle object, const char* otherwise) {
    // An object without a name attribute is called by the fallback word, which then stands in its
    // diagnostics where a file name would.
    if (!py::hasattr(object, "name")) return otherwise;
    py::str name(object.attr("name"));
    // Encodes with the file system encoding and its error handler, the reverse of how Python
    // decoded the file name, so the original bytes return.
    PyObject* bytes = PyUnicode_EncodeFSDefault(name.ptr());
    if (bytes == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::bytes>(bytes);
}

std::string problemName(py::handle problem) {
    return nameOf(problem, "problem");
}

// The common entry for the functions that take a problem: it converts and checks, and returns a
// Run on which nothing has been computed yet.
std::unique_ptr<Run> runFromPython(py::handle problem) {
    auto run = std::make_unique<Run>();
    const std::string name = problemName(problem);
    translatingFailures([&] {
        problemFromPython(problem, name, run->problem);
        return 0;
    });
    // Failed area checks do not throw during the conversion; they only fill lists in the problem.
    // Without this test a problem with bad areas would go on to the computation.
    if (!passedAreaChecks(*run)) raiseAreaChecks(*run, name);
    return run;
}

// Copies into an array that owns its memory, since the Run the values come from is freed when the
// calling function returns.
py::array_t<float> vector(const float* values, int n) {
    py::array_t<float> a(n);
    std::copy(values, values + n, a.mutable_data());
    return a;
}

template <std::size_t N>
py::array_t<float> matrix(const std::array<std::array<float, N>, kMaxPoints>& rows, int points,
                          int columns) {
    // The fixed rows are N wide, but only the first `columns` values of each are wanted, so they
    // are packed together. With 3 columns, row 1 starts at element 3 of the output and not at
    // element N.
    py::array_t<float> a({points, columns});
    float* out = a.mutable_data();
    for (int p = 0; p < points; ++p)
        std::copy(rows[p].data(), rows[p].data() + columns, out + p * columns);
    return a;
}

py::dict resultsToPython(const Run& run) {
    const Problem& problem = run.problem;
    const int layers = problem.control.layerCount;
    const int points = problem.control.pointCount;
    const int samples = run.profile.sampleCount;
    // The layer values lie in separate records, while an array needs them side by side, so they
    // are gathered by quantity first.
    std::array<float, kMaxLayers> thickness{}, centre{}, pressure{}, strain{};
    for (int l = 0; l < layers; ++l) {
        thickness[l] = run.profile.layers[l].thickness;
        centre[l] = run.profile.layers[l].centreDepth;
        pressure[l] = run.profile.layers[l].overburdenPressure;
        strain[l] = run.profile.layers[l].initialStrain;
    }
    py::dict out;
    out["thickness"] = vector(thickness.data(), layers);
    out["centre_depth"] = vector(centre.data(), layers);
    out["overburden_pressure"] = vector(pressure.data(), layers);
    out["initial_strain"] = vector(strain.data(), layers);
    // Sample depths and stress increases run over the samples of the profile, the averages and
    // settlements over the layers. The two column counts must not be exchanged.
    out["sample_depth"] = vector(run.profile.sampleDepth.data(), samples);
    out["stress_increase"] = matrix(run.stressIncrease, points, samples);
    out["average_stress_increase"] = matrix(run.settlement.averageStressIncrease, points, layers);
    out["layer_settlement"] = matrix(run.settlement.layerSettlement, points, layers);
    out["total_settlement"] = vector(run.settlement.totalSettlement.data(), points);
    return out;
}

void computeReleased(Run& run, std::ostream& log) {
    translatingFailures([&] {
        // Other Python threads can run during the computation, so nothing called under this
        // release may touch a Python object. It sits inside the function object so that it ends
        // before a Failure is translated.
        py::gil_scoped_release release;
        compute(run, log);
        return 0;
    });
}

// The warnings the program writes on its console for a computed run, one
// line each ("warning: ..."), without their line ends.
py::list runWarnings(const Run& run) {
    std::ostringstream console;
    // The text is written without the lock and split after it has been taken back, because the
    // list of lines is made of Python objects.
    translatingFailures([&] {
        py::gil_scoped_release release;
        writeWarnings(run, console);
        return 0;
    });
    const std::string text = console.str();
    py::list lines;
    // For "a\r\nb\r\n" the starts are 0 and 3, and the next, 6, equals the length and ends the
    // loop, so the final line end adds no empty line.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\r\n", start);
        // A last line without a line end is still taken; the start then moves past the end of the
        // text and the loop stops.
        if (end == std::string::npos) end = text.size();
        lines.append(latin1(std::string_view(text).substr(start, end - start)));
        start = end + 2;
    }
    return lines;
}

// The computed values of a run and its warnings.
py::dict computedToPython(const Run& run) {
    py::dict out = resultsToPython(run);
    // Expects a Run that has been computed, as do the results above it.
    out["warnings"] = py::tuple(runWarnings(run));
    return out;
}

// Serves decks held in memory. Like readCheckedFile, it turns failures of the reader into
// DeckError and then asks separately for failed areas, which the reader leaves recorded in the
// run.
std::unique_ptr<Run> readChecked(std::istream& in, const std::string& name) {
    DiscardingStream echo;
    auto run = translatingFailures([&] { return readDeck(in, name, echo); });
    if (!passedAreaChecks(*run)) raiseAreaChecks(*run, name);
    return run;
}

std::unique_ptr<Run> readCheckedFile(const std::string& path) {
    DiscardingStream echo;
    auto run = translatingFailures([&] { return readDeck(std::filesystem::path(path), echo); });
    // The path itself serves as the file name in the diagnostic.
    if (!passedAreaChecks(*run)) raiseAreaChecks(*run, path);
    return run;
}

// Consolidation data read by the library's reader, as plain values, with the
// reader's warnings.
py::tuple consolidationRead(const Run& run, const ConsolidationData& data,
                            const std::vector<std::string>& warnings) {
    // The warnings may quote bytes of the file, so they are decoded as Latin-1, which accepts any
    // byte.
    py::list lines;
    for (const std::string& w : warnings) lines.append(latin1(w));
    return py::make_tuple(consolidationToPython(data, run.problem), py::tuple(lines));
}

// The package's Consolidation object for a run's problem, checked by every
// rule of the reader.
std::unique_ptr<ConsolidationData> checkedConsolidation(const Run& run, py::handle source) {
    auto data = std::make_unique<ConsolidationData>();
    // Kept in a local variable for the whole conversion, as it is passed on by reference.
    const std::string name = nameOf(source, "consolidation data");
    translatingConsolidationFailures([&] {
        consolidationFromPython(source, run.problem, name, *data);
        return 0;
    });
    return data;
}

// The scaled values of a study as the package gives them: (quantity, index,
// given, factors) with quantity "load", "unit-weight", "strains" or "slope",
// the 0-based index of the area, layer or compressibility, the given value
// (a list for strains) and the 0-based factor columns.
StudyScaling scalingFromPython(const py::sequence& values) {
    // Faults in the form of these values are raised as a plain ValueError and not as DeckError,
    // since they concern the call and not a deck.
    StudyScaling scaling;
    // Checked before the loop, which fills a fixed array and counts up without a test of its own.
    if (values.size() > static_cast<std::size_t>(kMaxScaledValues))
        throw py::value_error("more scaled values than a problem holds");
    for (py::handle item : values) {
        const auto entry = item.cast<py::tuple>();
        if (entry.size() != 4)
            throw py::value_error("a scaled value is (quantity, index, given, factors)");
        // Takes the next free entry and counts it in one step; an exception further down discards
        // the whole scaling, so a half-filled entry is not seen.
        ScaledValue& v = scaling.values[scaling.count++];
        const auto quantity = entry[0].cast<std::string>();
        if (quantity == "load")
            v.quantity = ScaledQuantity::Load;
        else if (quantity == "unit-weight")
            v.quantity = ScaledQuantity::UnitWeight;
        else if (quantity == "strains")
            v.quantity = ScaledQuantity::Strains;
        else if (quantity == "slope")
            v.quantity = ScaledQuantity::Slope;
        else
            throw py::value_error("no scaled quantity " + quantity);
        v.index = entry[1].cast<int>();
        // Strains are the one quantity with several given values, one per curve point; the others
        // store a single number in given[0] with a count of 1.
        if (v.quantity == ScaledQuantity::Strains) {
            const auto given = entry[2].cast<std::vector<double>>();
            // The copy goes into an array of kMaxCurvePoints, so the length has to be tested
            // first.
            if (given.size() > static_cast<std::size_t>(kMaxCurvePoints))
                throw py::value_error("more strains than a curve holds");
            std::copy(given.begin(), given.end(), v.given.begin());
            v.givenCount = static_cast<int>(given.size());
        } else {
            v.given[0] = entry[2].cast<double>();
            v.givenCount = 1;
        }
        // Columns of the sample matrix: factors (0, 2) tie this value to the first and third
        // columns.
        const auto factors = entry[3].cast<std::vector<int>>();
        if (factors.size() > static_cast<std::size_t>(kMaxFactorsOfValue))
            throw py::value_error("a value scaled by more than " +
                                  std::to_string(kMaxFactorsOfValue) + " factors");
        std::copy(factors.begin(), factors.end(), v.factor.begin());
        v.factorCount = static_cast<int>(factors.size());
    }
    return scaling;
}

// A problem prepared for the samples of a study; read-only once made, so
// that threads may share it.
class StudySamples {
  public:
    // The problem passes the same conversion and checks as for a single computation, so a bad one
    // is refused here and not at the first sample.
    StudySamples(py::handle problem, const py::sequence& values) {
        auto run = runFromPython(problem);
        const StudyScaling scaling = scalingFromPython(values);
        base_ = translatingFailures([&] {
            // The preparation works on C++ data alone: the problem and the scaling were both taken
            // out of their Python objects beforehand.
            py::gil_scoped_release release;
            return prepareStudy(run->problem, scaling);
        });
    }

    int points() const { return base_->run.problem.control.pointCount; }

    // The totals [sample, point] of the samples [sample, factor] and how many
    // of them were computed: the first one a whole run would refuse or fail
    // ends the batch, and its row and those after it are left at 0.
    py::tuple totals(
        const py::array_t<double, py::array::c_style | py::array::forcecast>& factors) {
        // Tested before shape(1) is asked for, which an array of one dimension does not have.
        if (factors.ndim() != 2) throw py::value_error("the factors are not [sample, factor]");
        const auto samples = static_cast<std::size_t>(factors.shape(0));
        const auto columns = static_cast<std::size_t>(factors.shape(1));
        const auto pointCount = static_cast<std::size_t>(points());
        py::array_t<float> out({samples, pointCount});
        float* rows = out.mutable_data();
        // A new NumPy array holds arbitrary memory. Zeroing it gives the rows that are not
        // computed their promised value.
        std::fill(rows, rows + samples * pointCount, 0.0f);
        // The argument type makes pybind11 supply contiguous doubles in row order, converting if
        // needed, so sample s begins at s * columns: with 4 factors, sample 2 starts at element 8.
        const double* in = factors.data();
        std::size_t done = 0;
        {
            // The loop uses only raw pointers into arrays that the surrounding function keeps
            // alive. The inner block ends the release before the result tuple is built.
            py::gil_scoped_release release;
            // Each call works on its own copy of the prepared run, reused from sample to sample,
            // while base_ is only read; this is what lets threads call totals on one object at the
            // same time.
            auto work = std::make_unique<Run>(base_->run);
            try {
                for (; done < samples; ++done)
                    sampleTotals(*base_, std::span<const double>(in + done * columns, columns),
                                 *work, std::span<float>(rows + done * pointCount, pointCount));
            } catch (const Failure&) {
                // The failing sample may have written part of its row, so zeroing starts at that
                // row. As `done` is not increased for it, a failure at the third of 5 samples
                // returns 2 and leaves rows 2 to 4 at 0.
                std::fill(rows + done * pointCount, rows + samples * pointCount, 0.0f);
            }
        }
        return py::make_tuple(out, done);
    }

  private:
    // Set in the constructor and not replaced afterwards.
    std::unique_ptr<StudyBase> base_;
};

}  // namespace

PYBIND11_MODULE(_settle, m) {
    m.doc() = "The settlement library: deck reader, computation and report writer.";

    // Created before the functions are registered, as their failures need it. Being derived from
    // ValueError, it is also caught by code that handles only that.
    deckErrorType = PyErr_NewExceptionWithDoc(
        "settle.DeckError",
        "A deck or problem the program cannot run: the program's diagnostic line, with its\n"
        "parts as attributes (kind, number, message, unit, file_name, line, record and\n"
        "found, the text read there in quotes when it says more). For\n"
        "loaded areas that fail their checks, shape_error_areas and boundary_error_areas\n"
        "list (position, ID) pairs and listing holds the report's listing of them.",
        PyExc_ValueError, nullptr);
    if (deckErrorType == nullptr) throw py::error_already_set();
    // The module receives a reference of its own, so deleting the attribute in Python does not
    // free the type that the static pointer uses.
    m.attr("DeckError") = py::reinterpret_borrow<py::object>(deckErrorType);

    // Takes deckErrorType as its base and so must follow its creation; a handler for DeckError
    // then catches consolidation failures too.
    consolidationErrorType = PyErr_NewExceptionWithDoc(
        "settle.ConsolidationError",
        "A consolidation file or consolidation data the program cannot run, or a settlement\n"
        "with time it cannot compute: a DeckError whose unit is that of the consolidation\n"
        "file (11) and whose line is the file's.",
        deckErrorType, nullptr);
    if (consolidationErrorType == nullptr) throw py::error_already_set();
    m.attr("ConsolidationError") = py::reinterpret_borrow<py::object>(consolidationErrorType);

    m.def(
        "version", [] { return std::string(version()); }, "The library's version.");

    m.def(
        "units",
        [](std::int32_t code) {
            const Units u = unitsOfCode(code);
            py::dict out;
            out["settlement_per_length"] = u.settlementPerLength;
            out["length"] = std::string(u.length);
            out["settlement"] = std::string(u.settlement);
            return out;
        },
        py::arg("unit_system"),
        "The units of a deck's unit system code: settlement_per_length (settlement units "
        "per length unit, as the computation holds it), and the length and settlement "
        "names.");

    m.attr("MAX_FACTORS_OF_VALUE") = kMaxFactorsOfValue;
    py::class_<StudySamples>(m, "StudySamples",
                             "A Problem prepared once for the samples of a study that scales "
                             "loads, unit weights and compressibilities.")
        .def(py::init<py::handle, const py::sequence&>(), py::arg("problem"), py::arg("values"),
             "values: (quantity, index, given, factors) per scaled value, quantity one of "
             "'load', 'unit-weight', 'strains', 'slope'; given as the Problem holds it.")
        .def_property_readonly("points", &StudySamples::points)
        .def("totals", &StudySamples::totals, py::arg("factors"),
             "The total settlements (float32 [sample, point]) of the samples (float64 [sample, "
             "factor]) and how many were computed before one a whole run would refuse.");

    // The run is a temporary that lives until the end of the full expression, long enough for
    // problemToPython to copy everything out of it.
    m.def(
        "read_deck",
        [](const std::string& path) { return problemToPython(readCheckedFile(path)->problem); },
        py::arg("path"), "Reads a deck file into a dict of plain values.");

    m.def(
        "parse_deck",
        [](const py::bytes& text, const std::string& name) {
            // With round brackets outside, this would declare a function and not a stream; the
            // braces prevent that.
            std::istringstream in{std::string(text)};
            return problemToPython(readChecked(in, name)->problem);
        },
        py::arg("text"), py::arg("name"),
        "Reads a deck given as bytes into a dict of plain values.");

    m.def(
        "compute",
        [](py::handle problem) {
            // The order shared by the computing functions: convert and check, compute without the
            // lock, then copy the results out before the run is freed.
            auto run = runFromPython(problem);
            DiscardingStream log;
            computeReleased(*run, log);
            return computedToPython(*run);
        },
        py::arg("problem"),
        "Computes a Problem: a dict of float32 arrays (layer state, stress increases, "
        "averages, settlements) and the program's warnings.");

    m.def(
        "totals",
        [](py::handle problem) {
            auto run = runFromPython(problem);
            DiscardingStream log;
            computeReleased(*run, log);
            // Leaves out the other arrays and the warnings, which saves their copying when only
            // the totals are wanted.
            return vector(run->settlement.totalSettlement.data(), run->problem.control.pointCount);
        },
        py::arg("problem"), "Computes a Problem: the total settlement of every point only.");

    m.def(
        "outputs",
        [](py::handle problem) {
            auto run = runFromPython(problem);
            std::ostringstream log, report, results;
            computeReleased(*run, log);
            // Writing the report can fail as well as computing it, so it gets its own translation
            // to DeckError.
            translatingFailures([&] {
                writeOutputs(*run, report, results);
                return 0;
            });
            // Handed over as bytes, so that the caller can write them to files unchanged, with no
            // choice of encoding.
            return py::make_tuple(py::bytes(report.str()), py::bytes(results.str()),
                                  py::bytes(log.str()));
        },
        py::arg("problem"),
        "The report, results data file and computation log of a Problem, as bytes.");

    m.def(
        "csv_tables",
        [](py::handle problem) {
            auto run = runFromPython(problem);
            std::ostringstream log, layers, points, areas;
            computeReleased(*run, log);
            writeCsv(*run, layers, points, areas);
            return py::make_tuple(py::bytes(layers.str()), py::bytes(points.str()),
                                  py::bytes(areas.str()));
        },
        py::arg("problem"),
        "The CSV tables of layers, points and areas of a Problem, as bytes (CR LF line ends).");

    m.def(
        "compute_deck",
        [](const std::string& path) {
            // The deck goes from file to Run directly, without the dict and the package's objects
            // that read_deck and compute would need between them.
            auto run = readCheckedFile(path);
            DiscardingStream log;
            computeReleased(*run, log);
            return computedToPython(*run);
        },
        py::arg("path"),
        "Reads and computes a deck file in the library alone, with no Python objects between.");

    m.def(
        "read_consolidation",
        [](const std::string& path, py::handle problem) {
            // The consolidation file is read against a problem, so that one is converted and
            // checked first; a fault in it is a DeckError and is reported before the file is
            // opened. The problem is not computed here.
            auto run = runFromPython(problem);
            std::vector<std::string> warnings;
            // The warnings are filled by reference during the read and reach Python only when it
            // succeeds.
            const ConsolidationData data = translatingConsolidationFailures(
                [&] { return readConsolidationFile(std::filesystem::path(path), *run, warnings); });
            return consolidationRead(*run, data, warnings);
        },
        py::arg("path"), py::arg("problem"),
        "Reads a consolidation file for a Problem: its plain values and the reader's warnings.");

    m.def(
        "parse_consolidation",
        [](const py::bytes& text, const std::string& name, py::handle problem) {
            auto run = runFromPython(problem);
            // The bytes are copied into the stream, and `name` takes the place of the path in the
            // diagnostics.
            std::istringstream in{std::string(text)};
            std::vector<std::string> warnings;
            const ConsolidationData data = translatingConsolidationFailures(
                [&] { return readConsolidationFile(in, name, *run, warnings); });
            return consolidationRead(*run, data, warnings);
        },
        py::arg("text"), py::arg("name"), py::arg("problem"),
        "Reads a consolidation file given as bytes for a Problem.");

    m.def(
        "check_consolidation",
        [](py::handle problem, py::handle data) {
            auto run = runFromPython(problem);
            // The converted data is dropped and Python receives None: the call either returns
            // quietly or raises ConsolidationError.
            checkedConsolidation(*run, data);
        },
        py::arg("problem"), py::arg("data"),
        "Checks a Consolidation for a Problem by every rule of the consolidation file.");

    // Settlement with time builds on the computed run, so the problem is computed first. A failure
    // of the problem therefore comes out as DeckError before the consolidation data is looked at.
    m.def(
        "consolidate",
        [](py::handle problem, py::handle data) {
            auto run = runFromPython(problem);
            DiscardingStream log;
            computeReleased(*run, log);
            // Needs the lock, as it reads Python objects, and so stands between the two stretches
            // that run without it.
            auto checked = checkedConsolidation(*run, data);
            ConsolidationResults results = translatingConsolidationFailures([&] {
                // Released only for the engine; the lock is held again when the results are turned
                // into arrays, or a failure into ConsolidationError.
                py::gil_scoped_release release;
                return consolidate(*run, *checked);
            });
            return consolidationResultsToPython(results);
        },
        py::arg("problem"), py::arg("data"),
        "Computes the settlement with time of a Problem under a Consolidation: a dict of "
        "NumPy arrays.");
}

}  // namespace settle::bindings
