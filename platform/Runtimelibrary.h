#pragma once

#include <dlfcn.h>

// Libraries the program loads when it first needs them (dlopen) rather than links: their
// functions are bound by name into pointers typed from the library's own header.
namespace RuntimeLibrary {
// Points `function` at the library's symbol of that name; false when the library lacks it.
template <typename Function>
bool Bind(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}
} // namespace RuntimeLibrary
