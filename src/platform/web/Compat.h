#pragma once
// Included first in every file of the browser build: what the C++20 library
// of Debian's emscripten (libc++ of LLVM 14) lacks and the game uses, the
// bit casts and reading floating-point numbers with from_chars.
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

#if defined(__EMSCRIPTEN__) && !defined(__cpp_lib_bit_cast)
namespace std {

template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

}  // namespace std
#endif

#if defined(__EMSCRIPTEN__) && !defined(__cpp_lib_to_chars)
namespace std {
namespace lumi_compat {

// As the standard's from_chars for chars_format::general: an optional minus,
// then digits, a point, an exponent, "inf" or "nan"; no spaces, no plus.
template <class T>
from_chars_result parseFloating(const char* first, const char* last, T& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (p == last || !(*p == '.' || (*p >= '0' && *p <= '9') || *p == 'i' || *p == 'I' || *p == 'n' || *p == 'N')) {
    return {first, errc::invalid_argument};
  }
  const string text(first, last);
  char* end = nullptr;
  errno = 0;
  const long double parsed = strtold(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  // Hexadecimal is not part of the general format: strtold's "0x" reading stops at the 0.
  if (text.size() > 1 && (text[0] == '0' || (text[0] == '-' && text[1] == '0'))) {
    const size_t x = text[0] == '-' ? 2 : 1;
    if (x < text.size() && (text[x] == 'x' || text[x] == 'X')) {
      value = text[0] == '-' ? -T(0) : T(0);
      return {first + x, errc()};
    }
  }
  if (errno == ERANGE || parsed > static_cast<long double>(numeric_limits<T>::max()) ||
      parsed < -static_cast<long double>(numeric_limits<T>::max())) {
    if (parsed != 0) return {stop, errc::result_out_of_range};
  }
  value = static_cast<T>(parsed);
  return {stop, errc()};
}

}  // namespace lumi_compat

inline from_chars_result from_chars(const char* first, const char* last, float& value) {
  return lumi_compat::parseFloating(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  return lumi_compat::parseFloating(first, last, value);
}

}  // namespace std
#endif

#if defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
// The browser's file system has no renameat2. Its data folder belongs to
// the one module of one page, so looking before renaming leaves no other
// process a gap to fill.
inline int renameat2(int oldDir, const char* oldPath, int newDir, const char* newPath, unsigned int flags) {
  if ((flags & RENAME_NOREPLACE) != 0 && ::faccessat(newDir, newPath, F_OK, 0) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::renameat(oldDir, oldPath, newDir, newPath);
}
#endif
#endif
