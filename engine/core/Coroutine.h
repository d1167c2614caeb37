#pragma once
// <coroutine>, or the experimental header where the standard library predates it (the
// browser toolchain's libc++ 13); its names are mapped into std so callers see one spelling.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
