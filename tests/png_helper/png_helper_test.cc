// PNG pictures drawn by kovdgm-png for the statically linked command: the
// picture and its size come back whole, large ones too, and every way the
// helper can fail is an error that says what went wrong.
#include "png_helper/png_helper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "store/document_error.h"

namespace kovdgm::png_helper {
namespace {

constexpr char kHelper[] = KOVDGM_PNG_HELPER;

std::string Square(const std::string& padding = "") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">" + padding +
         "<rect x=\"2\" y=\"2\" width=\"36\" height=\"16\" fill=\"#36c\"/></svg>";
}

// The width in a PNG's header (IHDR, big-endian at byte 16).
uint32_t PngWidth(const std::string& png) {
  uint32_t width = 0;
  for (int i = 16; i < 20; ++i) width = width << 8 | static_cast<unsigned char>(png[i]);
  return width;
}

std::string ErrorOf(const std::string& helper, const std::string& svg,
                    const host::PngSize& size = {}) {
  try {
    DrawPngWith(helper, svg, size, "out.png");
  } catch (const host::DocumentError& error) {
    return error.what();
  }
  return "";
}

TEST(PngHelper, DrawsThePictureAtTheSizeAsked) {
  const std::string png = DrawPngWith(kHelper, Square(), {.width = 400}, "out.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(PngWidth(png), 400u);
  EXPECT_EQ(PngWidth(DrawPngWith(kHelper, Square(), {.scale = 2.5}, "out.png")), 100u);
  // Pictures whose scale to 400 pixels, times their width, comes out a hair
  // above 400.
  for (int svg_width : {302, 312}) {
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                            std::to_string(svg_width) + "\" height=\"20\"/>";
    EXPECT_EQ(PngWidth(DrawPngWith(kHelper, svg, {.width = 400}, "out.png")), 400u)
        << svg_width;
  }
}

TEST(PngHelper, LargePicturesGoBothWaysWithoutStalling) {
  // Two megabytes of SVG in, more than a pipe holds either way.
  const std::string padding = "<!--" + std::string(2u << 20, 'x') + "-->";
  const std::string png = DrawPngWith(kHelper, Square(padding), {.width = 3000}, "out.png");
  EXPECT_EQ(PngWidth(png), 3000u);
}

TEST(PngHelper, FailuresSayWhatWentWrong) {
  struct Case {
    std::string helper, svg, expected;
  } cases[] = {
      {kHelper, "<svg", "out.png: cannot read the picture to draw it"},
      {kHelper, "", "out.png: cannot read the picture to draw it"},
      {"/nonexistent/kovdgm-png", Square(), "cannot start the PNG drawer /nonexistent/kovdgm-png"},
      {"/bin/false", Square(), "the PNG drawer /bin/false failed (exit status 1)"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(ErrorOf(c.helper, c.svg).find(c.expected), std::string::npos)
        << c.helper << ": " << ErrorOf(c.helper, c.svg);
  }
  EXPECT_NE(ErrorOf(kHelper, Square(), {.scale = 1e6}).find("more than a PNG"),
            std::string::npos);
}

}  // namespace
}  // namespace kovdgm::png_helper
