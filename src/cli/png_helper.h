// PNG pictures drawn by the command's helper program, kovdgm-png. The
// command is linked statically, so that it starts fast, and a static
// program cannot load librsvg; the helper, linked as usual, loads it.
#pragma once

#include <string>

#include "document/engine.h"

namespace kovdgm::cli {

// The helper's file name.
inline constexpr char kPngHelperName[] = "kovdgm-png";

// The helper beside this program (a build tree) or in its libexec folder
// (an installed tree); empty when it is in neither.
std::string FindPngHelper();

// RenderPng's work done by the helper at `helper`: the SVG goes to its
// standard input and the PNG comes from its standard output. What it says
// is wrong, or that it could not be run, is a DocumentError naming `name`.
std::string DrawPngWith(const std::string& helper, const std::string& svg,
                        const host::PngSize& size, const std::string& name);

// From now on RenderPng draws through the helper FindPngHelper finds.
void DrawPngsInHelper();

}  // namespace kovdgm::cli
