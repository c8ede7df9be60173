// Draws a diagram as SVG: frames for pools and lanes, one shape per symbol
// kind, orthogonal connection routes and names, in layers from back to front.
#include "picture/svg_renderer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <vector>

#include "xml/xml_text.h"
#include "routes/router.h"
#include "routes/text_width.h"
#include "store/file_io.h"
#include "picture/bpmn_shapes.h"
#include "picture/svg_text.h"
#include "kovdgm/host_model.h"

namespace kovdgm::host {
namespace {

constexpr double kMargin = 20;
constexpr double kBandWidth = 30;  // name band at the left of pools and lanes
constexpr double kCharWidth = 7;   // a generous average for 12px sans-serif
constexpr double kLineHeight = 14;
constexpr double kBaseline = 11;  // from the top of a text line to its baseline
constexpr double kTextPadding = 4;
constexpr double kNarrowestText = 42;      // six characters

// The lines of a name in `width` units, at the estimated character width;
// never narrower than a few characters, so that a tiny shape still shows
// its name in words.
std::vector<std::string> WrapName(std::string_view name, double width) {
  const double characters =
      std::floor(std::max(width, kNarrowestText) / kCharWidth);
  return WrapText(CleanText(name), static_cast<size_t>(characters));
}

void DropLastCharacter(std::string& text) {
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) {
    text.pop_back();
  }
  if (!text.empty()) text.pop_back();
}

// A pool's or lane's name along its band: wrapped to the frame's `length`,
// and after as many lines as the band holds cut with an ellipsis, so that a
// long name never runs past its frame into the next one.
std::vector<std::string> FrameNameLines(std::string_view name, double length,
                                        double band) {
  std::string flat = CleanText(name);
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  std::vector<std::string> lines = WrapName(flat, length);
  const size_t most = std::max<size_t>(
      1, static_cast<size_t>(std::floor(band / kLineHeight)));
  if (lines.size() <= most) return lines;
  lines.resize(most);
  const size_t characters = static_cast<size_t>(
      std::floor(std::max(length, kNarrowestText) / kCharWidth));
  std::string& last = lines.back();
  while (!last.empty() && CharacterCount(last) + 1 > characters) {
    DropLastCharacter(last);
  }
  last += "\xE2\x80\xA6";  // an ellipsis
  return lines;
}

double LinesWidth(const std::vector<std::string>& lines) {
  size_t widest = 0;
  for (const std::string& line : lines) {
    widest = std::max(widest, CharacterCount(line));
  }
  return static_cast<double>(widest) * kCharWidth;
}

// A sub-process drawn open, around its content.
bool IsOpenSubProcess(const Symbol& symbol) {
  const std::string& tag = symbol.kind.element;
  return symbol.type == kTypeActivity && !symbol.kind.collapsed &&
         (tag == "subProcess" || tag == "transaction" || tag == "adHocSubProcess");
}

bool HasOutsideName(int32_t type) {
  return type == kTypeStartSymbol || type == kTypeEvent ||
         type == kTypeGateway || type == kTypeArtifact || type == kTypeGroupBox;
}

bool IsFrameType(int32_t type) {
  return type == kTypePool || type == kTypeSwimlane;
}

// Symbols drawn with a shape of their own, which routes keep clear of.
bool IsFlowSymbol(int32_t type) {
  return !IsFrameType(type) && type != kTypeGroupBox && !IsConnectionType(type);
}

// Collects the SVG elements of the picture and the extent they cover.
class Picture {
 public:
  // `symbols`: how many the picture will draw, for room in its body (a
  // symbol takes about 200 bytes), so that the body does not regrow.
  Picture(const RoutedDiagram& routes, bool notation, size_t symbols)
      : routes_(routes), notation_(notation) {
    body_.reserve(symbols * 256);
  }

  void DrawFrame(const Symbol& symbol);
  void DrawGroupBox(const Symbol& symbol);
  void DrawConnection(const Symbol& connection);
  void DrawFlowSymbol(const Symbol& symbol);
  void DrawOutsideName(const Symbol& symbol);
  void DrawOutsideName(int32_t event_id);
  void DrawAttachedEvents(const Symbol& symbol);
  std::string Finish(std::string_view title) const;

 private:
  void Cover(double x, double y);
  void Cover(const SymbolBox& box) {
    Cover(box.x0, box.y0);
    Cover(box.x1, box.y1);
  }
  void Rectangle(const SymbolBox& box, double radius, std::string_view style);
  void Polygon(const std::vector<RoutePoint>& points, std::string_view element,
               std::string_view style);
  void Circle(const SymbolBox& box, std::string_view style);
  void Page(const SymbolBox& box);
  void TextLines(const std::vector<std::string>& lines, double center_x, double top,
                 double font_size);
  void TextLines(const std::vector<std::string>& lines, double center_x,
                 double top);
  void NameInside(const Symbol& symbol, const SymbolBox& box);
  void PlacedName(const PlacedLabel& label);

  const RoutedDiagram& routes_;
  bool notation_ = false;  // some symbol has a kind of the BPMN notation
  std::string body_;
  bool covered_ = false;
  SymbolBox extent_{0, 0, 0, 0};
};

void Picture::Cover(double x, double y) {
  if (!covered_) {
    extent_ = {x, y, x, y};
    covered_ = true;
    return;
  }
  extent_ = {std::min(extent_.x0, x), std::min(extent_.y0, y),
             std::max(extent_.x1, x), std::max(extent_.y1, y)};
}

void Picture::Rectangle(const SymbolBox& box, double radius,
                        std::string_view style) {
  AppendSvg(body_, "<rect x=\"", box.x0, "\" y=\"", box.y0, "\" width=\"", box.Width(),
            "\" height=\"", box.Height(), "\"");
  if (radius > 0) AppendSvg(body_, " rx=\"", radius, "\"");
  AppendSvg(body_, " ", style, "/>\n");
  Cover(box);
}

void Picture::Polygon(const std::vector<RoutePoint>& points,
                      std::string_view element, std::string_view style) {
  body_.append("<").append(element).append(" points=\"");
  for (size_t i = 0; i < points.size(); ++i) {
    if (i > 0) body_ += ' ';
    AppendSvg(body_, points[i].x, ",", points[i].y);
    Cover(points[i].x, points[i].y);
  }
  body_.append("\" ").append(style).append("/>\n");
}

// Centred lines from `top` down; the extent grows by their estimated size.
void Picture::TextLines(const std::vector<std::string>& lines, double center_x,
                        double top) {
  TextLines(lines, center_x, top, 0);
}

// `font_size` 0 for the picture's own size.
void Picture::TextLines(const std::vector<std::string>& lines, double center_x, double top,
                        double font_size) {
  if (lines.empty()) return;
  body_ += "<text text-anchor=\"middle\"";
  if (font_size > 0) AppendSvg(body_, " font-size=\"", font_size, "\"");
  body_ += ">";
  for (size_t i = 0; i < lines.size(); ++i) {
    const double baseline =
        top + static_cast<double>(i) * kLineHeight + kBaseline;
    AppendSvg(body_, "<tspan x=\"", center_x, "\" y=\"", baseline, "\">", EscapeXml(lines[i]),
              "</tspan>");
  }
  body_ += "</text>\n";
  const double half = LinesWidth(lines) / 2;
  Cover(center_x - half, top);
  Cover(center_x + half, top + static_cast<double>(lines.size()) * kLineHeight);
}

// A vertical band at the frame's left holding the name, read bottom to top.
void Picture::DrawFrame(const Symbol& symbol) {
  const SymbolBox box = BoxOf(symbol.position, symbol.size);
  const bool pool = symbol.type == kTypePool;
  Rectangle(box, 0,
            pool ? R"(fill="none" stroke="#333333" stroke-width="1.5")"
                 : R"(fill="none" stroke="#8a8a8a" stroke-width="1")");
  const double band = std::min(kBandWidth, box.Width() / 2);
  Rectangle({box.x0, box.y0, box.x0 + band, box.y1}, 0,
            pool ? R"(fill="#e8e8e8" stroke="#333333" stroke-width="1.5")"
                 : R"(fill="#f4f4f4" stroke="#8a8a8a" stroke-width="1")");
  const std::vector<std::string> lines =
      FrameNameLines(symbol.name, box.Height() - 2 * kTextPadding, band);
  if (lines.empty()) return;
  body_ += "<text transform=\"translate(" + SvgNumber(box.x0 + band / 2) + " " +
           SvgNumber(box.CenterY()) + ") rotate(-90)\" text-anchor=\"middle\">";
  // Across the band the lines are centred: the first baseline sits half the
  // extra lines' height before the middle.
  const double first = 4 - static_cast<double>(lines.size() - 1) * kLineHeight / 2;
  for (size_t i = 0; i < lines.size(); ++i) {
    body_ += "<tspan x=\"0\" y=\"" +
             SvgNumber(first + static_cast<double>(i) * kLineHeight) + "\">" +
             EscapeXml(lines[i]) + "</tspan>";
  }
  body_ += "</text>\n";
}

void Picture::DrawGroupBox(const Symbol& symbol) {
  const SymbolBox box = BoxOf(symbol.position, symbol.size);
  Rectangle(
      box, 10,
      R"(fill="none" stroke="#7b1fa2" stroke-width="1.5" stroke-dasharray="8 4 2 4")");
}

void Picture::DrawConnection(const Symbol& connection) {
  const RoutedEdge* routed = routes_.FindEdge(connection.id);
  if (routed == nullptr || routed->points.size() < 2) return;
  std::string_view style =
      R"~(fill="none" stroke="#222222" stroke-width="1.5" marker-end="url(#arrow-filled)")~";
  if (connection.type == kTypeMessageConnection) {
    style =
        R"~(fill="none" stroke="#222222" stroke-width="1.5" stroke-dasharray="8 5" marker-end="url(#arrow-open)")~";
  } else if (connection.type == kTypeAssociation) {
    style =
        R"(fill="none" stroke="#555555" stroke-width="1.5" stroke-dasharray="2 4")";
  }
  const std::string notation_style = BpmnConnectionStyle(connection.kind);
  if (!notation_style.empty()) style = notation_style;
  Polygon(routed->points, "polyline", style);
  if (routed->has_label) PlacedName(routed->label);
}

// A name where the router placed it: its lines centred in the box, at the
// size its box was measured for.
void Picture::PlacedName(const PlacedLabel& label) {
  TextLines(label.lines, label.box.CenterX(), label.box.y0, kLabelFontSize);
}

void Picture::NameInside(const Symbol& symbol, const SymbolBox& box) {
  const std::vector<std::string> lines =
      WrapName(symbol.name, box.Width() - 2 * kTextPadding);
  TextLines(
      lines, box.CenterX(),
      box.CenterY() - static_cast<double>(lines.size()) * kLineHeight / 2);
}

// The largest circle centred in the box.
void Picture::Circle(const SymbolBox& box, std::string_view style) {
  const double radius = std::min(box.Width(), box.Height()) / 2;
  AppendSvg(body_, "<circle cx=\"", box.CenterX(), "\" cy=\"", box.CenterY(), "\" r=\"", radius,
            "\" ", style, "/>\n");
  Cover(box);
}

// A page with its top right corner folded over.
void Picture::Page(const SymbolBox& box) {
  const double fold = std::min({12.0, box.Width() / 2, box.Height() / 2});
  Polygon({{box.x0, box.y0},
           {box.x1 - fold, box.y0},
           {box.x1, box.y0 + fold},
           {box.x1, box.y1},
           {box.x0, box.y1}},
          "polygon", R"(fill="#ffffff" stroke="#555555" stroke-width="1.2")");
  Polygon({{box.x1 - fold, box.y0},
           {box.x1 - fold, box.y0 + fold},
           {box.x1, box.y0 + fold}},
          "polyline", R"(fill="none" stroke="#555555" stroke-width="1.2")");
}

void Picture::DrawFlowSymbol(const Symbol& symbol) {
  const SymbolBox box = BoxOf(symbol.position, symbol.size);
  if (const std::string shape = BpmnShape(symbol.kind, box); !shape.empty()) {
    body_ += shape;
    Cover(box);
    // An open sub-process names itself at its top, clear of its content.
    if (IsOpenSubProcess(symbol)) {
      TextLines(WrapName(symbol.name, box.Width() - 2 * kTextPadding), box.CenterX(),
                box.y0 + kTextPadding);
    } else if (BpmnNameInside(symbol.kind)) {
      NameInside(symbol, box);
    }
    return;
  }
  switch (symbol.type) {
    case kTypeActivity:
      Rectangle(box, std::min({10.0, box.Width() / 2, box.Height() / 2}),
                R"(fill="#eef4fb" stroke="#2b4c7e" stroke-width="1.5")");
      NameInside(symbol, box);
      return;
    case kTypeStartSymbol:
      Circle(box, R"(fill="#eaf7ea" stroke="#2e7d32" stroke-width="1.5")");
      return;
    case kTypeEvent:
      Circle(box, R"(fill="#fdecea" stroke="#b71c1c" stroke-width="4")");
      return;
    case kTypeGateway:
      Polygon({{box.CenterX(), box.y0},
               {box.x1, box.CenterY()},
               {box.CenterX(), box.y1},
               {box.x0, box.CenterY()}},
              "polygon",
              R"(fill="#fff8e1" stroke="#b8860b" stroke-width="1.5")");
      return;
    case kTypeArtifact:
      Page(box);
      return;
    default:
      Rectangle(box, 0, R"(fill="#ffffff" stroke="#444444" stroke-width="1")");
      NameInside(symbol, box);
      return;
  }
}

// The events on a symbol's border, over it.
void Picture::DrawAttachedEvents(const Symbol& symbol) {
  const SymbolBox host = BoxOf(symbol.position, symbol.size);
  for (const AttachedEvent& event : symbol.attached) {
    const SymbolBox box = {host.x0 + event.offset[0], host.y0 + event.offset[1],
                           host.x0 + event.offset[0] + event.size[0],
                           host.y0 + event.offset[1] + event.size[1]};
    body_ += BpmnShape(event.kind, box);
    Cover(box);
  }
}

// The name of an attached event where the router placed it.
void Picture::DrawOutsideName(int32_t event_id) {
  if (const LabelledNode* placed = routes_.FindLabel(event_id)) PlacedName(placed->label);
}

// Names not drawn with their shape: a group box's inside its top edge, the
// others where the router placed them.
void Picture::DrawOutsideName(const Symbol& symbol) {
  if (BpmnNameInside(symbol.kind)) return;
  const SymbolBox box = BoxOf(symbol.position, symbol.size);
  if (symbol.type == kTypeGroupBox) {
    TextLines(WrapName(symbol.name, box.Width() - 2 * kTextPadding),
              box.CenterX(), box.y0 + kTextPadding);
    return;
  }
  if (const LabelledNode* placed = routes_.FindLabel(symbol.id)) {
    PlacedName(placed->label);
  }
}

std::string Picture::Finish(std::string_view title) const {
  const SymbolBox view = {extent_.x0 - kMargin, extent_.y0 - kMargin,
                          extent_.x1 + kMargin, extent_.y1 + kMargin};
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         SvgNumber(view.Width()) + "\" height=\"" + SvgNumber(view.Height()) +
         "\" viewBox=\"" + SvgNumber(view.x0) + " " + SvgNumber(view.y0) + " " +
         SvgNumber(view.Width()) + " " + SvgNumber(view.Height()) +
         "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<title>" + EscapeXml(CleanText(title)) + "</title>\n";
  svg +=
      "<defs>\n"
      "<marker id=\"arrow-filled\" viewBox=\"0 0 10 10\" refX=\"10\" "
      "refY=\"5\" "
      "markerWidth=\"10\" markerHeight=\"10\" markerUnits=\"userSpaceOnUse\" "
      "orient=\"auto\"><path d=\"M 0 0 L 10 5 L 0 10 z\" "
      "fill=\"#222222\"/></marker>\n"
      "<marker id=\"arrow-open\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" "
      "markerWidth=\"10\" markerHeight=\"10\" markerUnits=\"userSpaceOnUse\" "
      "orient=\"auto\"><path d=\"M 1 1 L 9 5 L 1 9\" fill=\"none\" "
      "stroke=\"#222222\" stroke-width=\"1.5\"/></marker>\n"
      + std::string(notation_ ? BpmnMarkerDefinitions() : "") + "</defs>\n";
  svg += "<rect x=\"" + SvgNumber(view.x0) + "\" y=\"" + SvgNumber(view.y0) +
         "\" width=\"" + SvgNumber(view.Width()) + "\" height=\"" +
         SvgNumber(view.Height()) + "\" fill=\"#ffffff\"/>\n";
  // The body is copied once, behind the head.
  svg.reserve(svg.size() + body_.size() + 7);
  svg += body_;
  svg += "</svg>\n";
  return svg;
}

// `lane` widened to the left to start at its pool's name band, when the
// layout left a strip between the two.
Symbol LaneFromPoolBand(const Symbol& lane, const Diagram& diagram) {
  const Symbol* pool = lane.pool != 0 ? diagram.FindSymbol(lane.pool) : nullptr;
  if (pool == nullptr || pool->type != kTypePool) return lane;
  const int left = pool->position[0] - pool->size[0] + static_cast<int>(kBandWidth);
  const int lane_left = lane.position[0] - lane.size[0];
  if (left >= lane_left || left >= lane.position[0]) return lane;
  Symbol widened = lane;
  widened.size[0] = static_cast<int32_t>(lane.position[0] - left);
  return widened;
}

}  // namespace

std::string RenderSvg(const Diagram& diagram) {
  const RoutedDiagram routes = RouteDiagram(RouteInputOf(diagram));
  const bool notation = std::any_of(
      diagram.symbols.begin(), diagram.symbols.end(),
      [](const Symbol& symbol) { return !symbol.kind.empty(); });
  Picture picture(routes, notation, diagram.symbols.size());
  // Back to front: pools under their lanes, then group boxes, routes,
  // shapes, and last the names outside shapes so that nothing hides them.
  for (int32_t frame_type : {kTypePool, kTypeSwimlane}) {
    for (const Symbol& symbol : diagram.symbols) {
      if (symbol.type != frame_type) continue;
      picture.DrawFrame(frame_type == kTypeSwimlane && diagram.lanes_from_pool_band
                            ? LaneFromPoolBand(symbol, diagram)
                            : symbol);
    }
  }
  for (const Symbol& symbol : diagram.symbols) {
    if (symbol.type == kTypeGroupBox) picture.DrawGroupBox(symbol);
  }
  // Open sub-processes under the routes of their content.
  for (const Symbol& symbol : diagram.symbols) {
    if (IsFlowSymbol(symbol.type) && IsOpenSubProcess(symbol)) picture.DrawFlowSymbol(symbol);
  }
  for (const Symbol& symbol : diagram.symbols) {
    if (IsConnectionType(symbol.type)) picture.DrawConnection(symbol);
  }
  for (const Symbol& symbol : diagram.symbols) {
    if (IsFlowSymbol(symbol.type) && !IsOpenSubProcess(symbol)) picture.DrawFlowSymbol(symbol);
  }
  for (const Symbol& symbol : diagram.symbols) picture.DrawAttachedEvents(symbol);
  for (const Symbol& symbol : diagram.symbols) {
    if (HasOutsideName(symbol.type)) picture.DrawOutsideName(symbol);
    for (const AttachedEvent& event : symbol.attached) picture.DrawOutsideName(event.id);
  }
  return picture.Finish(diagram.name);
}

void WriteSvgFile(const Diagram& diagram, const std::string& path,
                  const WriteOptions& options) {
  WriteFileAtomically(path, RenderSvg(diagram), options);
}

}  // namespace kovdgm::host
