// KOVDGM_API marks what the shared library exports; everything else in it is
// built hidden. Static builds see the same marks, where they change nothing.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define KOVDGM_API __attribute__((visibility("default")))
#else
#define KOVDGM_API
#endif
