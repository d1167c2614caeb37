#pragma once
// `gsl::owner<T*>`: a raw pointer that owns what it names, a C library's handle closed by
// hand (a FILE*, memory from realpath), as the C++ Core Guidelines spell it, so clang-tidy's
// cppcoreguidelines-owning-memory can follow who must close it. Only a name: the type is T*.
namespace gsl {
template <class T>
using owner = T;
}  // namespace gsl
