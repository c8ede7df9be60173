// BPMN shapes drawn as SVG. Every marker is drawn in a square centred on
// its place and scaled to it, so that shapes of any size keep their marks.
#include "picture/bpmn_shapes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

namespace kovdgm::host {

// A coordinate with at most one decimal, locale-independent, never "-0".
void AppendSvgNumber(std::string& out, double value) {
  // The value is scaled to tenths first, so one integer holds all the digits to be written: 12.34
  // becomes 123.4, then 123, then "12.3".
  const double scaled = value * 10;
  // The bound keeps the cast to long long in range and below the point where doubles stop holding
  // every whole number. NaN and infinities fail this comparison as well and so reach the fallback.
  if (std::abs(scaled) < 1e15) {
    // Whole tenths, rounded half away from zero as std::round does (the
    // rest after truncation is exact this far from 2^53), written from
    // their digits as the fixed form with one decimal below writes them.
    long long tenths = static_cast<long long>(scaled);
    // The remainder keeps the sign of the value, hence one test for each direction: -12.36 gives
    // tenths -123 and rest of about -0.6, which rounds away from zero to -124.
    const double rest = scaled - static_cast<double>(tenths);
    if (rest >= 0.5) {
      ++tenths;
    } else if (rest <= -0.5) {
      --tenths;
    }
    // Subtracting from zero in unsigned arithmetic yields the magnitude without negating a signed
    // number.
    unsigned long long magnitude = tenths < 0 ? 0ULL - static_cast<unsigned long long>(tenths)
                                              : static_cast<unsigned long long>(tenths);
    // The digits are produced lowest first, so the buffer is filled from its end backwards. At
    // most 16 digits, a point and a sign are needed.
    char digits[24];
    char* const end = digits + sizeof digits;
    char* at = end;
    // A zero tenths digit is left out together with its point: 120 tenths become "12", 123 become
    // "12.3".
    if (magnitude % 10 != 0) {
      *--at = static_cast<char>('0' + magnitude % 10);
      *--at = '.';
    }
    // The tenths digit is dropped whether or not it was written, which leaves the whole part.
    magnitude /= 10;
    // The body runs at least once, so a value below one still gets its leading zero: 5 tenths
    // become "0.5" and 0 becomes "0".
    do {
      *--at = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    // The sign comes from the rounded tenths, not from `value`: -0.04 rounds to 0 tenths and is
    // written "0".
    if (tenths < 0) *--at = '-';
    out.append(at, static_cast<size_t>(end - at));
    return;
  }
  // Beyond that, or no number: the fixed form, with room for the largest.
  char buffer[400];
  // The error code needs no test: the largest double has 309 digits before the point, so sign,
  // point and decimal still fit.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::round(scaled) / 10,
                                    std::chars_format::fixed, 1);
  std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  // Removing ".0" keeps this branch in step with the one above, which writes no decimal for whole
  // numbers.
  if (text.ends_with(".0")) text.remove_suffix(2);
  out.append(text);
}

std::string SvgNumber(double value) {
  std::string text;
  AppendSvgNumber(text, value);
  return text;
}

namespace {


constexpr std::string_view kInk = "#222222";
constexpr std::string_view kEventFill = "#ffffff";
constexpr std::string_view kActivityFill = "#eef4fb";
constexpr std::string_view kActivityStroke = "#2b4c7e";
constexpr std::string_view kGatewayFill = "#fff8e1";
constexpr std::string_view kGatewayStroke = "#b8860b";

// Collects SVG elements.
class Shapes {
 public:
  Shapes() { svg_.reserve(1024); }  // most shapes' elements without regrowing
  // In all the drawing methods `style` is ready attribute text, as Style() returns it, and goes
  // into the tag as it stands.
  void Circle(double cx, double cy, double r, std::string_view style) {
    AppendSvg(svg_, "<circle cx=\"", cx, "\" cy=\"", cy, "\" r=\"", r, "\" ", style, "/>\n");
  }
  // A radius of 0 leaves `rx` out and gives square corners. Only `rx` is written, since SVG takes
  // `ry` from it when `ry` is absent.
  void Rect(double x, double y, double w, double h, double radius,
            std::string_view style) {
    AppendSvg(svg_, "<rect x=\"", x, "\" y=\"", y, "\" width=\"", w, "\" height=\"", h, "\"");
    if (radius > 0) AppendSvg(svg_, " rx=\"", radius, "\"");
    AppendSvg(svg_, " ", style, "/>\n");
  }
  // A closed shape becomes a polygon, whose last point SVG joins to the first, so callers don't
  // repeat the starting point. Open lines should be given fill "none", because SVG fills a
  // polyline too unless told otherwise.
  void Poly(const std::vector<RoutePoint>& points, bool closed,
            std::string_view style) {
    svg_ += closed ? "<polygon points=\"" : "<polyline points=\"";
    for (size_t i = 0; i < points.size(); ++i) {
      if (i > 0) svg_ += ' ';
      AppendSvg(svg_, points[i].x, ",", points[i].y);
    }
    AppendSvg(svg_, "\" ", style, "/>\n");
  }
  // `d` is copied unchanged, so callers format its coordinates with SvgNumber beforehand.
  void Path(const std::string& d, std::string_view style) {
    svg_ += "<path d=\"" + d + "\" ";
    svg_.append(style).append("/>\n");
  }
  // Moves the text out, so this must be the last call on the object.
  std::string Take() { return std::move(svg_); }

 private:
  std::string svg_;
};

// `extra` holds further whole attributes, such as a dash pattern, and is appended after a space.
// An empty `extra` adds nothing, which lets callers pass an optional pattern without a test.
std::string Style(std::string_view fill, std::string_view stroke, double width,
                  std::string_view extra = "") {
  std::string style;
  style.reserve(64 + extra.size());
  AppendSvg(style, "fill=\"", fill, "\" stroke=\"", stroke, "\" stroke-width=\"", width, "\"");
  if (!extra.empty()) AppendSvg(style, " ", extra);
  return style;
}

// A unit square mapped onto the square of half side `h` around (cx, cy):
// u and v run from -1 to 1.
struct Frame {
  double cx;
  double cy;
  double h;
  // v grows downwards like SVG's y, so (0, -1) is the middle of the top edge. With centre (50, 40)
  // and h = 10, At(0.5, -1) is (55, 30).
  RoutePoint At(double u, double v) const { return {cx + u * h, cy + v * h}; }
  // The points keep the order given, which is the order in which the outline is drawn.
  std::vector<RoutePoint> Map(std::initializer_list<std::pair<double, double>> uv) const {
    std::vector<RoutePoint> points;
    for (auto [u, v] : uv) points.push_back(At(u, v));
    return points;
  }
};

// Angles are measured clockwise from straight up, which is why x uses the sine and y the negated
// cosine. `radius` is a fraction of the frame's half side. With five corners, radius 0.85 and turn
// 0, the first corner is (0, -0.85) and the second about (0.81, -0.26).
std::vector<RoutePoint> RegularPolygon(const Frame& f, int corners, double radius,
                                  double turn) {
  std::vector<RoutePoint> points;
  for (int i = 0; i < corners; ++i) {
    const double angle = turn + 2 * std::numbers::pi * i / corners;
    points.push_back(f.At(radius * std::sin(angle), -radius * std::cos(angle)));
  }
  return points;
}

// An envelope; filled dark with light lines when `filled`.
void Envelope(Shapes& s, const Frame& f, bool filled) {
  // The envelope fills the frame's width but only 65% of its height: h = 10 gives 20 by 13,
  // centred on the frame.
  const double w = f.h * 2, hgt = f.h * 1.3;
  const double x = f.cx - f.h, y = f.cy - hgt / 2;
  s.Rect(x, y, w, hgt, 0,
         Style(filled ? kInk : "#ffffff", kInk, 1));
  // The flap is an open line over the body, so its colour has to flip with the fill or it would
  // vanish on the dark body.
  s.Poly({{x, y}, {f.cx, y + hgt * 0.55}, {x + w, y}}, false,
         Style("none", filled ? "#ffffff" : kInk, 1));
}

// The trigger marker of an event in the square of frame `f`; thrown
// triggers are filled, caught ones outlined.
void EventMarker(Shapes& s, const std::string& definition, const Frame& f,
                 bool thrown) {
  const std::string fill = thrown ? std::string(kInk) : "none";
  const std::string marked = Style(fill, kInk, 1.2, "stroke-linejoin=\"round\"");
  // A definition that matches no branch, the empty one included, draws nothing and leaves a plain
  // event circle. Several branches, such as timer, conditional and terminate, look the same
  // whether thrown or caught.
  if (definition == "message") {
    Envelope(s, f, thrown);
  } else if (definition == "timer") {
    s.Circle(f.cx, f.cy, f.h, Style("#ffffff", kInk, 1.5));
    // Twelve ticks, 30 degrees apart and clockwise from the top; hour 3 runs from (0.75, 0) to
    // (0.95, 0).
    for (int hour = 0; hour < 12; ++hour) {
      const double a = hour * std::numbers::pi / 6;
      s.Poly({f.At(0.75 * std::sin(a), -0.75 * std::cos(a)),
              f.At(0.95 * std::sin(a), -0.95 * std::cos(a))},
             false, Style("none", kInk, 1));
    }
    // Both hands are one line bent at the centre.
    s.Poly({f.At(0, -0.65), f.At(0, 0), f.At(0.45, 0.15)}, false,
           Style("none", kInk, 1.5));
  } else if (definition == "error") {
    s.Poly(f.Map({{-0.8, 0.8}, {-0.35, -0.7}, {0.1, 0.1}, {0.8, -0.8},
                  {0.35, 0.7}, {-0.1, -0.1}}),
           true, marked);
  } else if (definition == "signal") {
    s.Poly(f.Map({{0, -0.9}, {0.85, 0.65}, {-0.85, 0.65}}), true, marked);
  } else if (definition == "escalation") {
    s.Poly(f.Map({{0, -0.9}, {0.7, 0.8}, {0, 0.1}, {-0.7, 0.8}}), true, marked);
  } else if (definition == "conditional") {
    s.Rect(f.cx - f.h * 0.7, f.cy - f.h * 0.85, f.h * 1.4, f.h * 1.7, 0,
           Style("#ffffff", kInk, 1.2));
    for (double v : {-0.5, -0.15, 0.2, 0.55}) {
      s.Poly({f.At(-0.45, v), f.At(0.45, v)}, false, Style("none", kInk, 1));
    }
  } else if (definition == "compensation") {
    // Two triangles pointing left; the tip of the second touches the base of the first at the
    // centre.
    s.Poly(f.Map({{-0.9, 0}, {0, -0.6}, {0, 0.6}}), true, marked);
    s.Poly(f.Map({{0, 0}, {0.9, -0.6}, {0.9, 0.6}}), true, marked);
  } else if (definition == "terminate") {
    s.Circle(f.cx, f.cy, f.h * 0.85, Style(kInk, kInk, 1));
  } else if (definition == "link") {
    s.Poly(f.Map({{-0.8, -0.3}, {0.2, -0.3}, {0.2, -0.7}, {0.9, 0},
                  {0.2, 0.7}, {0.2, 0.3}, {-0.8, 0.3}}),
           true, marked);
  } else if (definition == "cancel") {
    s.Poly(f.Map({{-0.7, -0.7}, {0.7, 0.7}}), false, Style("none", kInk, 3));
    s.Poly(f.Map({{0.7, -0.7}, {-0.7, 0.7}}), false, Style("none", kInk, 3));
  } else if (definition == "multiple") {
    s.Poly(RegularPolygon(f, 5, 0.85, 0), true, marked);
  } else if (definition == "parallelMultiple") {
    // The outline of a plus, clockwise from the top left of its upper arm. It stays unfilled even
    // when thrown.
    s.Poly(f.Map({{-0.25, -0.9}, {0.25, -0.9}, {0.25, -0.25}, {0.9, -0.25},
                  {0.9, 0.25}, {0.25, 0.25}, {0.25, 0.9}, {-0.25, 0.9},
                  {-0.25, 0.25}, {-0.9, 0.25}, {-0.9, -0.25}, {-0.25, -0.25}}),
           true, Style("none", kInk, 1.2));
  }
}

// The circle takes its radius from the shorter side, so a box that isn't square gets a centred
// circle and not an ellipse: 36 by 30 gives a radius of 15.
void Event(Shapes& s, const SymbolKind& kind, const SymbolBox& box) {
  const double r = std::min(box.Width(), box.Height()) / 2;
  const double cx = box.CenterX(), cy = box.CenterY();
  const std::string& tag = kind.element;
  const std::string dashes =
      kind.interrupting ? "" : "stroke-dasharray=\"5 3\"";
  // The thick ring is drawn 1.5 further in, so its outer edge lies only 0.25 beyond r in spite of
  // the 3.5 stroke.
  if (tag == "endEvent") {
    s.Circle(cx, cy, r - 1.5, Style(kEventFill, kInk, 3.5, dashes));
  } else if (tag == "startEvent") {
    s.Circle(cx, cy, r, Style(kEventFill, kInk, 1.5, dashes));
  } else {
    // Any other event tag gets the double ring. The inner radius is held at 1 or more, so that a
    // tiny box can't make it negative; r = 15 gives 11.5.
    s.Circle(cx, cy, r, Style(kEventFill, kInk, 1.5, dashes));
    s.Circle(cx, cy, std::max(r - 3.5, 1.0), Style("none", kInk, 1.5, dashes));
  }
  // Every event tag not listed here counts as catching, so its marker is outlined where the marker
  // knows the difference.
  const bool thrown = tag == "endEvent" || tag == "intermediateThrowEvent" ||
                      tag == "implicitThrowEvent";
  // A half side of r / 2 puts the corners of the marker's square about 0.71 r from the centre,
  // inside the outer circle.
  EventMarker(s, kind.definition, {cx, cy, r * 0.5}, thrown);
}

// The diamond's corners are the midpoints of the box's sides, so it stretches with the box while
// the marker stays in a square. A gateway tag without a branch below is left as a bare diamond.
void Gateway(Shapes& s, const SymbolKind& kind, const SymbolBox& box) {
  const double cx = box.CenterX(), cy = box.CenterY();
  s.Poly({{cx, box.y0}, {box.x1, cy}, {cx, box.y1}, {box.x0, cy}}, true,
         Style(kGatewayFill, kGatewayStroke, 1.5));
  // For a 50 by 50 box the half side is 11 and the bars are 3.85 wide; the minimum of 2 keeps bars
  // visible in small boxes.
  const Frame f{cx, cy, std::min(box.Width(), box.Height()) * 0.22};
  const std::string bar = Style("none", kInk, std::max(2.0, f.h * 0.35),
                                "stroke-linecap=\"round\"");
  const std::string& tag = kind.element;
  auto cross = [&] {
    s.Poly(f.Map({{0, -1}, {0, 1}}), false, bar);
    s.Poly(f.Map({{-1, 0}, {1, 0}}), false, bar);
  };
  // `reach` shortens the diagonals, which would otherwise be longer than the upright bars. At 0.7
  // each half is about 0.99 of h, so all eight arms of the complex gateway come out nearly equal.
  auto saltire = [&](double reach) {
    s.Poly(f.Map({{-reach, -reach}, {reach, reach}}), false, bar);
    s.Poly(f.Map({{reach, -reach}, {-reach, reach}}), false, bar);
  };
  if (tag == "exclusiveGateway") {
    saltire(0.75);
  } else if (tag == "parallelGateway") {
    cross();
  } else if (tag == "inclusiveGateway") {
    s.Circle(cx, cy, f.h, Style("none", kInk, std::max(2.0, f.h * 0.3)));
  } else if (tag == "complexGateway") {
    cross();
    saltire(0.7);
  } else if (tag == "eventBasedGateway") {
    s.Circle(cx, cy, f.h * 1.15, Style("none", kInk, 1));
    s.Circle(cx, cy, f.h * 0.95, Style("none", kInk, 1));
    // At radius 0.6 the pentagon stays within the inner ring of 0.95.
    s.Poly(RegularPolygon(f, 5, 0.6, 0), true, Style("none", kInk, 1.2));
  }
}

// The icon of a task's kind in the square of frame `f`, at its top left.
void TaskIcon(Shapes& s, const std::string& tag, const Frame& f) {
  const auto line = [] { return Style("none", kInk, 1); };
  // Activity calls this for every activity; tags without a branch, such as "task" or "subProcess",
  // get no icon.
  if (tag == "userTask") {
    s.Circle(f.cx, f.cy - f.h * 0.45, f.h * 0.4, Style("#ffffff", kInk, 1));
    // Shoulders: two curves meet at the frame's centre, just below the head, and the closing line
    // forms the base.
    s.Path("M " + SvgNumber(f.cx - f.h * 0.9) + " " + SvgNumber(f.cy + f.h) +
               " Q " + SvgNumber(f.cx - f.h * 0.9) + " " + SvgNumber(f.cy) + " " +
               SvgNumber(f.cx) + " " + SvgNumber(f.cy) + " Q " +
               SvgNumber(f.cx + f.h * 0.9) + " " + SvgNumber(f.cy) + " " +
               SvgNumber(f.cx + f.h * 0.9) + " " + SvgNumber(f.cy + f.h) + " Z",
           Style("#ffffff", kInk, 1));
  } else if (tag == "serviceTask") {
    // The teeth must come before the disc: they start at 0.55, and the disc of radius 0.6 drawn
    // next hides their inner ends.
    for (int tooth = 0; tooth < 8; ++tooth) {
      const double a = tooth * std::numbers::pi / 4;
      s.Poly({f.At(0.55 * std::sin(a), -0.55 * std::cos(a)),
              f.At(0.95 * std::sin(a), -0.95 * std::cos(a))},
             false, Style("none", kInk, 2.5));
    }
    s.Circle(f.cx, f.cy, f.h * 0.6, Style("#ffffff", kInk, 1));
    s.Circle(f.cx, f.cy, f.h * 0.25, Style("#ffffff", kInk, 1));
  } else if (tag == "sendTask" || tag == "receiveTask") {
    Envelope(s, f, tag == "sendTask");
  } else if (tag == "scriptTask") {
    // Straight top and bottom edges joined by two bent sides, which give the page its curled look.
    s.Path("M " + SvgNumber(f.cx - f.h * 0.5) + " " + SvgNumber(f.cy - f.h) +
               " H " + SvgNumber(f.cx + f.h * 0.9) + " Q " +
               SvgNumber(f.cx + f.h * 0.3) + " " + SvgNumber(f.cy) + " " +
               SvgNumber(f.cx + f.h * 0.5) + " " + SvgNumber(f.cy + f.h) +
               " H " + SvgNumber(f.cx - f.h * 0.9) + " Q " +
               SvgNumber(f.cx - f.h * 0.3) + " " + SvgNumber(f.cy) + " " +
               SvgNumber(f.cx - f.h * 0.5) + " " + SvgNumber(f.cy - f.h) + " Z",
           Style("#ffffff", kInk, 1));
    for (double v : {-0.5, 0.0, 0.5}) {
      s.Poly({f.At(-0.3, v), f.At(0.4, v)}, false, line());
    }
  } else if (tag == "manualTask") {
    // An open hand: palm and four fingers.
    s.Rect(f.cx - f.h * 0.9, f.cy - f.h * 0.1, f.h * 0.9, f.h * 0.9, f.h * 0.2,
           Style("#ffffff", kInk, 1));
    // The fingers start at -0.1, inside the palm that ends at 0, so they join it without a gap.
    // Each is 0.12 of h shorter than the one above: 1.0, 0.88, 0.76, 0.64.
    for (int finger = 0; finger < 4; ++finger) {
      const double v = -0.1 + finger * 0.25;
      s.Rect(f.cx - f.h * 0.1, f.cy + (v - 0.1) * f.h, f.h * (1.0 - finger * 0.12),
             f.h * 0.2, f.h * 0.1, Style("#ffffff", kInk, 1));
    }
    s.Rect(f.cx - f.h * 0.6, f.cy - f.h * 0.6, f.h * 0.9, f.h * 0.22, f.h * 0.1,
           Style("#ffffff", kInk, 1));
  } else if (tag == "businessRuleTask") {
    s.Rect(f.cx - f.h, f.cy - f.h * 0.75, f.h * 2, f.h * 1.5, 0,
           Style("#ffffff", kInk, 1));
    // The grey header covers the top of the table down to v = -0.35, where the column line below
    // begins.
    s.Rect(f.cx - f.h, f.cy - f.h * 0.75, f.h * 2, f.h * 0.4, 0,
           Style("#9e9e9e", kInk, 1));
    s.Poly({f.At(-1, 0.2), f.At(1, 0.2)}, false, line());
    s.Poly({f.At(-0.4, -0.35), f.At(-0.4, 0.75)}, false, line());
  }
}

// Plain "task" needs its own test because the suffix match is case-sensitive. BpmnShape, Activity
// and BpmnNameInside all rely on this list, so a tag added here changes both how it is drawn and
// where its name goes.
bool IsActivityTag(const std::string& tag) {
  return tag.ends_with("Task") || tag == "task" || tag == "callActivity" ||
         tag == "subProcess" || tag == "transaction" || tag == "adHocSubProcess";
}

void Activity(Shapes& s, const SymbolKind& kind, const SymbolBox& box) {
  // Half of either side caps the corner radius, so that the rounding never exceeds a small box.
  const double radius = std::min({10.0, box.Width() / 2, box.Height() / 2});
  const std::string& tag = kind.element;
  std::string extra;
  double width = 1.5;
  if (tag == "callActivity") width = 4;
  if (kind.triggered_by_event) extra = "stroke-dasharray=\"2 3\"";
  s.Rect(box.x0, box.y0, box.Width(), box.Height(), radius,
         Style(kActivityFill, kActivityStroke, width, extra));
  if (tag == "transaction") {
    // The second outline lies 3 inside the first, with its radius cut by the same 3 so that the
    // corners run parallel: 10 becomes 7.
    s.Rect(box.x0 + 3, box.y0 + 3, box.Width() - 6, box.Height() - 6,
           std::max(radius - 3, 0.0), Style("none", kActivityStroke, 1.2));
  }
  // `icon` is a half side. In a 100 by 80 box it is 8, so the icon's square spans 6 to 22 from the
  // left and top edges.
  const double icon = std::min({8.0, box.Width() / 6, box.Height() / 6});
  TaskIcon(s, tag, {box.x0 + 6 + icon, box.y0 + 6 + icon, icon});

  // Markers along the bottom edge: a collapsed sub-process's plus, an ad-hoc
  // sub-process's tilde.
  const double m = std::min({7.0, box.Width() / 8, box.Height() / 6});
  // Markers are gathered before any is drawn, because centring the row needs their number. The
  // lambdas capture nothing, which is what lets them be stored as plain function pointers.
  std::vector<void (*)(Shapes&, const Frame&)> markers;
  // Of the activity tags these tests leave only "subProcess", "transaction" and "adHocSubProcess".
  if (kind.collapsed && tag != "callActivity" && IsActivityTag(tag) &&
      !tag.ends_with("Task") && tag != "task") {
    markers.push_back([](Shapes& out, const Frame& f) {
      out.Rect(f.cx - f.h, f.cy - f.h, f.h * 2, f.h * 2, 0,
               Style("#ffffff", kInk, 1));
      out.Poly(f.Map({{0, -0.6}, {0, 0.6}}), false, Style("none", kInk, 1.2));
      out.Poly(f.Map({{-0.6, 0}, {0.6, 0}}), false, Style("none", kInk, 1.2));
    });
  }
  if (tag == "adHocSubProcess") {
    markers.push_back([](Shapes& out, const Frame& f) {
      // T mirrors the first curve's control point through the centre, so the wave rises on the
      // left and dips equally on the right.
      out.Path("M " + SvgNumber(f.cx - f.h) + " " + SvgNumber(f.cy) + " Q " +
                   SvgNumber(f.cx - f.h / 2) + " " + SvgNumber(f.cy - f.h) +
                   " " + SvgNumber(f.cx) + " " + SvgNumber(f.cy) + " T " +
                   SvgNumber(f.cx + f.h) + " " + SvgNumber(f.cy),
               Style("none", kInk, 1.5));
    });
  }
  // One marker's width plus a gap of 3. With m = 7 the step is 17, so two markers sit 8.5 to
  // either side of the centre and a single one exactly on it.
  const double step = m * 2 + 3;
  // The count is converted to double before the subtraction; an unsigned 0 - 1 would wrap round
  // when there are no markers.
  double cx = box.CenterX() - step * (static_cast<double>(markers.size()) - 1) / 2;
  for (auto marker : markers) {
    marker(s, {cx, box.y1 - m - 2, m});
    cx += step;
  }
}

void DataStore(Shapes& s, const SymbolBox& box) {
  // `rim` is the height of the curved ends, a sixth of the box but at most 8.
  const double rim = std::min(box.Height() / 6, 8.0);
  const std::string x0 = SvgNumber(box.x0), x1 = SvgNumber(box.x1);
  const std::string cx = SvgNumber(box.CenterX());
  const std::string top = SvgNumber(box.y0 + rim), bottom = SvgNumber(box.y1 - rim);
  const std::string style = Style("#ffffff", "#555555", 1.2);
  // A quadratic curve goes half way to its control point. The ends start `rim` inside the box and
  // the controls lie `rim` outside, so the curves just touch the top and bottom edges.
  s.Path("M " + x0 + " " + top + " V " + bottom + " Q " + cx + " " +
             SvgNumber(box.y1 + rim) + " " + x1 + " " + bottom + " V " + top +
             " Q " + cx + " " + SvgNumber(box.y0 - rim) + " " + x0 + " " + top +
             " Z",
         style);
  // The first ring completes the lid's ellipse with its front edge; the others repeat it 0.6 rim
  // lower each time. For rim = 8 they start at 8, 12.8 and 17.6 below the top.
  for (int ring = 0; ring < 3; ++ring) {
    const double y = box.y0 + rim + ring * rim * 0.6;
    s.Path("M " + x0 + " " + SvgNumber(y) + " Q " + cx + " " +
               SvgNumber(y + 2 * rim) + " " + x1 + " " + SvgNumber(y),
           Style("none", "#555555", 1.2));
  }
}

void DataObject(Shapes& s, const SymbolBox& box) {
  // The fold takes at most half of either side, so the cut corner stays within a small page.
  const double fold = std::min({12.0, box.Width() / 2, box.Height() / 2});
  const std::string style = Style("#ffffff", "#555555", 1.2);
  s.Poly({{box.x0, box.y0},
          {box.x1 - fold, box.y0},
          {box.x1, box.y0 + fold},
          {box.x1, box.y1},
          {box.x0, box.y1}},
         true, style);
  // Only the two inner edges of the fold are drawn; its slanted edge already belongs to the page
  // outline.
  s.Poly({{box.x1 - fold, box.y0},
          {box.x1 - fold, box.y0 + fold},
          {box.x1, box.y0 + fold}},
         false, Style("none", "#555555", 1.2));
}

// A process's data input (an open arrow at the page's top left) or output
// (a filled one).
void DataInOut(Shapes& s, const SymbolBox& box, bool output) {
  // The page comes first, since its white fill would cover the arrow.
  DataObject(s, box);
  const double x = box.x0 + 4, y = box.y0 + 4;
  const double w = std::min(12.0, box.Width() / 3), h = std::min(10.0, box.Height() / 4);
  // Clockwise from the top left of the shaft. With w = 12 and h = 10 the shaft is 4 high, the head
  // begins 6.6 along and the tip is at (12, 5) from the arrow's corner.
  s.Poly({{x, y + h * 0.3},
          {x + w * 0.55, y + h * 0.3},
          {x + w * 0.55, y},
          {x + w, y + h / 2},
          {x + w * 0.55, y + h},
          {x + w * 0.55, y + h * 0.7},
          {x, y + h * 0.7}},
         true, Style(output ? "#555555" : "#ffffff", "#555555", 1));
}

void TextAnnotation(Shapes& s, const SymbolBox& box) {
  const double arm = std::min(10.0, box.Width() / 4);
  // A translucent background without an outline, so that what lies beneath still shows through.
  s.Rect(box.x0, box.y0, box.Width(), box.Height(), 0,
         "fill=\"#ffffff\" fill-opacity=\"0.6\" stroke=\"none\"");
  // An open bracket: top arm, left side, bottom arm; the right side stays open.
  s.Poly({{box.x0 + arm, box.y0}, {box.x0, box.y0}, {box.x0, box.y1},
          {box.x0 + arm, box.y1}},
         false, Style("none", "#555555", 1.2));
}

}  // namespace

// The tag's suffix picks the family, and the family's function handles the details. An element
// that matches nothing yields an empty string, not an error.
std::string BpmnShape(const SymbolKind& kind, const SymbolBox& box) {
  Shapes shapes;
  const std::string& tag = kind.element;
  if (tag.ends_with("Event")) {
    Event(shapes, kind, box);
  } else if (tag.ends_with("Gateway")) {
    Gateway(shapes, kind, box);
  } else if (IsActivityTag(tag)) {
    Activity(shapes, kind, box);
  } else if (tag == "dataStoreReference") {
    DataStore(shapes, box);
  } else if (tag == "dataObjectReference" || tag == "dataObject") {
    DataObject(shapes, box);
  } else if (tag == "dataInput" || tag == "dataOutput") {
    DataInOut(shapes, box, tag == "dataOutput");
  } else if (tag == "textAnnotation") {
    TextAnnotation(shapes, box);
  }
  return shapes.Take();
}

// True for activities and text annotations; for all other elements, events, gateways and data
// shapes among them, it is false.
bool BpmnNameInside(const SymbolKind& kind) {
  return IsActivityTag(kind.element) || kind.element == "textAnnotation";
}

// Only message flows have a style of their own; an empty result means there is none for this
// element. The "message-start" id must match the one in BpmnMarkerDefinitions, and "arrow-open"
// has to be defined in the same SVG as well.
std::string BpmnConnectionStyle(const SymbolKind& kind) {
  if (kind.element == "messageFlow") {
    return "fill=\"none\" stroke=\"#222222\" stroke-width=\"1.5\" "
           "stroke-dasharray=\"8 5\" marker-start=\"url(#message-start)\" "
           "marker-end=\"url(#arrow-open)\"";
  }
  return "";
}

// userSpaceOnUse keeps the circle at 10 units whatever the line's width, and the reference point
// (5, 5) centres it on the start of the line.
std::string BpmnMarkerDefinitions() {
  return "<marker id=\"message-start\" viewBox=\"0 0 10 10\" refX=\"5\" "
         "refY=\"5\" markerWidth=\"10\" markerHeight=\"10\" "
         "markerUnits=\"userSpaceOnUse\"><circle cx=\"5\" cy=\"5\" r=\"4\" "
         "fill=\"#ffffff\" stroke=\"#222222\" stroke-width=\"1.5\"/></marker>\n";
}

}  // namespace kovdgm::host
