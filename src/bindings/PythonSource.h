// Reading the package's Python objects into the library's records: every
// value taken by its type, and one that does not fit thrown as Failure on the
// file's unit, naming the record and the field.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

#include "record/Failure.h"
#include "record/StoredNumber.h"

namespace settle::bindings {

namespace py = pybind11;

class Source {
  public:
    // `name` is the file name diagnostics give; it outlives the source.
    Source(const std::string& name, int unit) : name_(name), unit_(unit) {}

    [[noreturn]] void reject(const std::string& record, const std::string& message,
                             FailureKind kind = FailureKind::Conversion) const;

    // The attribute; its absence is refused.
    py::object field(py::handle object, const char* field, const std::string& record) const;
    // The attribute, or a null object when there is none: one look-up.
    static py::object optionalField(py::handle object, const char* field);

    // A number rounded once to single precision, as a file's reals are held.
    float real(py::handle object, const char* field, const std::string& record) const;
    float realValue(py::handle value, const std::string& label, const std::string& record) const;
    // A number in double precision, finite.
    double number(py::handle object, const char* field, const std::string& record) const;
    double numberValue(py::handle value, const std::string& label, const std::string& record) const;

    std::int32_t integer(py::handle object, const char* field, const std::string& record) const;
    std::int32_t integerValue(py::handle value, const std::string& label,
                              const std::string& record) const;
    // True or False, and nothing else.
    bool flag(py::handle object, const char* field, const std::string& record) const;

    // The file line of a record (its attribute `field`): 0 when the object
    // has none or None (built in Python), otherwise a line number, never
    // negative.
    std::int32_t line(py::handle object, const char* field, const std::string& record) const;
    std::int32_t lineValue(py::handle value, const std::string& label,
                           const std::string& record) const;

    // A text of at most `size` bytes as Latin-1, with no line end or NUL.
    std::string text(py::handle value, std::size_t size, const std::string& record) const;

    // A list (any sequence but a text).
    py::list list(py::handle object, const char* field, const std::string& record) const;

    const std::string& name() const { return name_; }
    int unit() const { return unit_; }

  private:
    const std::string& name_;
    int unit_;
};

// The length of a Python list as a record count: beyond the integer range it
// is the largest, which every capacity refuses.
std::int32_t countOf(const py::list& items);

}  // namespace settle::bindings
