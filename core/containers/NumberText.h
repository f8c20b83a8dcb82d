#pragma once
// Numbers in texts (value texts, JSON, dumps) always use '.' as the decimal separator, whatever
// locale the host process has set: formatting and reading here run in the "C" locale.

#include <cstdarg>
#include <cstddef>

// [any-thread] vsnprintf in the "C" locale; same result convention as vsnprintf.
int FormatTextV(char* out, size_t size, const char* format, va_list args);

// [any-thread] snprintf in the "C" locale.
int FormatText(char* out, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// [any-thread] The finite decimal number at the start of the text (leading blanks allowed), read
// in the "C" locale. Returns false and leaves value alone when there is none.
bool ReadDecimal(const char* text, double& value);
