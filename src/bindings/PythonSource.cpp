/*
 * Turns single Python values into C++ values through the Python C API, and throws Failure through
 * reject when one does not fit. The methods that take an object and a field name fetch the
 * attribute and hand it to their counterpart for a bare value, which does the checking and also
 * serves list elements. A Python error raised by a conversion is cleared before the Failure is
 * thrown, so none stays pending in the interpreter. The callers must hold the interpreter lock.
 */
#include "bindings/PythonSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace settle::bindings {

void Source::reject(const std::string& record, const std::string& message, FailureKind kind) const {
    throw Failure(kind, message, unit_, name_, DeckLocation{0, record, {}});
}

py::object Source::field(py::handle object, const char* field, const std::string& record) const {
    py::object value = optionalField(object, field);
    if (!value) reject(record, record + " has no " + field);
    return value;
}

py::object Source::optionalField(py::handle object, const char* field) {
    PyObject* value = PyObject_GetAttrString(object.ptr(), field);
    // The failed look-up leaves an error pending that would upset later Python calls. Stealing the
    // null pointer below then gives the empty object that callers test for.
    if (value == nullptr) PyErr_Clear();
    return py::reinterpret_steal<py::object>(value);
}

float Source::real(py::handle object, const char* field, const std::string& record) const {
    return realValue(this->field(object, field, record), record + " " + field, record);
}

float Source::realValue(py::handle value, const std::string& label,
                        const std::string& record) const {
    const double d = PyFloat_AsDouble(value.ptr());
    // -1.0 is the error mark of PyFloat_AsDouble and also a valid number, so only the pending
    // error tells them apart: a value of -1.0 passes.
    if (d == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        reject(record, label + " is not a number");
    }
    const float stored = toStored(d);
    // Tested after the rounding, so that a finite double too large for single precision is refused
    // along with infinity and NaN.
    if (!std::isfinite(stored)) reject(record, label + " is not a finite single-precision number");
    return stored;
}

double Source::number(py::handle object, const char* field, const std::string& record) const {
    return numberValue(this->field(object, field, record), record + " " + field, record);
}

double Source::numberValue(py::handle value, const std::string& label,
                           const std::string& record) const {
    const double d = PyFloat_AsDouble(value.ptr());
    if (d == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        reject(record, label + " is not a number");
    }
    if (!std::isfinite(d)) reject(record, label + " is not a finite number");
    return d;
}

std::int32_t Source::integer(py::handle object, const char* field,
                             const std::string& record) const {
    return integerValue(this->field(object, field, record), record + " " + field, record);
}

std::int32_t Source::integerValue(py::handle value, const std::string& label,
                                  const std::string& record) const {
    // Floats are refused even when whole, so 3.0 is not taken for 3. Other types pass if they
    // offer Python's index protocol, as NumPy integers do.
    if (PyFloat_Check(value.ptr()) || !PyIndex_Check(value.ptr()))
        reject(record, label + " is not an integer");
    const long long v = PyLong_AsLongLong(value.ptr());
    if (v == -1 && PyErr_Occurred()) {
        PyErr_Clear();
        reject(record, label + " is out of the integer range");
    }
    // The value is fetched in 64 bits and compared before it is narrowed; 2147483648 is refused
    // here and does not wrap to a negative number.
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        reject(record, label + " is out of the integer range");
    return static_cast<std::int32_t>(v);
}

bool Source::flag(py::handle object, const char* field, const std::string& record) const {
    py::object value = this->field(object, field, record);
    // Compared by identity with Python's two constants, so 1, 0 and NumPy booleans are refused.
    if (value.ptr() == Py_True) return true;
    if (value.ptr() == Py_False) return false;
    reject(record, record + " " + field + " is neither True nor False");
}

std::int32_t Source::line(py::handle object, const char* field, const std::string& record) const {
    py::object value = optionalField(object, field);
    if (!value || value.is_none()) return 0;
    return lineValue(value, record + " " + field, record);
}

std::int32_t Source::lineValue(py::handle value, const std::string& label,
                               const std::string& record) const {
    const std::int32_t line = integerValue(value, label, record);
    if (line < 0) reject(record, label + " is negative");
    return line;
}

std::string Source::text(py::handle value, std::size_t size, const std::string& record) const {
    if (!PyUnicode_Check(value.ptr())) reject(record, record + " is not a text");
    // Latin-1 makes one byte of each character, so the size limit below counts characters and
    // bytes alike. A character above U+00FF cannot be encoded and is refused.
    PyObject* bytes = PyUnicode_AsLatin1String(value.ptr());
    if (bytes == nullptr) {
        PyErr_Clear();
        reject(record, record + " holds a character a deck cannot hold");
    }
    std::string s = py::reinterpret_steal<py::bytes>(bytes);
    if (s.size() > size)
        reject(record, record + " is longer than " + std::to_string(size) + " characters");
    if (s.find_first_of("\r\n") != std::string::npos) reject(record, record + " holds a line end");
    if (s.find('\0') != std::string::npos)
        reject(record, record + " holds a NUL byte, which no deck line can");
    return s;
}

py::list Source::list(py::handle object, const char* field, const std::string& record) const {
    py::object value = this->field(object, field, record);
    if (!py::isinstance<py::sequence>(value) || py::isinstance<py::str>(value))
        reject(record, record + " " + field + " is not a list");
    // A list is held as it is; another sequence, such as a tuple, is copied into a new list.
    return py::list(value);
}

std::int32_t countOf(const py::list& items) {
    // The minimum is taken before the narrowing, as a longer length would otherwise turn into a
    // wrong and perhaps negative count.
    return static_cast<std::int32_t>(
        std::min<std::size_t>(items.size(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace settle::bindings
