// A header of the consuming program that shares a name with one of the
// library's: the library must never reach it.
#error "the consumer's own model/Consolidation.h was included by the library"
