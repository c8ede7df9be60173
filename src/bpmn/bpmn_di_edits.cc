// DI text for the BPMN writer: bounds and waypoints written in place, new
// shapes, edges and diagrams, with the namespace bindings they need.
#include "bpmn/bpmn_di_edits.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/numbers.h"

namespace kovdgm::host {
namespace {

using namespace std::string_view_literals;

// `value` as the writer puts it: whole numbers without a decimal point,
// others with at most two decimals and no trailing zeros.
void AppendNumber(std::string& out, double value) {
  char buffer[64];
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value));
    out.append(buffer, end);
    return;
  }
  // A value far from zero takes hundreds of digits in this form; those go
  // through a string of their length rather than past the buffer's end.
  int length = std::snprintf(buffer, sizeof buffer, "%.2f", value);
  std::string long_form;
  std::string_view text(buffer, static_cast<size_t>(length));
  if (static_cast<size_t>(length) >= sizeof buffer) {
    long_form.resize(static_cast<size_t>(length) + 1);
    std::snprintf(long_form.data(), long_form.size(), "%.2f", value);
    long_form.resize(static_cast<size_t>(length));
    text = long_form;
  }
  while (text.back() == '0') text.remove_suffix(1);
  if (text.back() == '.') text.remove_suffix(1);
  out.append(text);
}

// `text` with the XML special characters written as entities; most ids
// have none and go in as they are.
void AppendEscaped(std::string& out, std::string_view text) {
  static constexpr auto kSpecial = [] {
    std::array<bool, 256> special{};
    for (unsigned char c : std::string_view("&<>\"'")) special[c] = true;
    return special;
  }();
  bool plain = true;
  for (char c : text) plain &= !kSpecial[static_cast<unsigned char>(c)];
  if (plain) {
    out += text;
  } else {
    out += EscapeXml(text);
  }
}

// A number attribute: the text before its value, and the value.
struct NumberAttribute {
  std::string_view before;
  double value;
};

// `attributes` and then `end`: put together on the stack and appended at
// once where every value is whole and below 1e15 in magnitude (nearly all
// are), else piece by piece; the same text either way.
void AppendNumberAttributes(std::string& out, std::initializer_list<NumberAttribute> attributes,
                            std::string_view end) {
  constexpr size_t kMaxText = 16;    // of `before` and of `end`
  constexpr size_t kMaxDigits = 20;  // room for a whole number below 1e15
  char buffer[4 * (kMaxText + kMaxDigits) + kMaxText];
  char* at = buffer;
  bool whole = attributes.size() <= 4 && end.size() <= kMaxText;
  for (const NumberAttribute& attribute : attributes) {
    if (!whole) break;
    const double value = attribute.value;
    whole = attribute.before.size() <= kMaxText && value == std::floor(value) &&
            std::fabs(value) < 1e15;
    if (!whole) break;
    std::memcpy(at, attribute.before.data(), attribute.before.size());
    at += attribute.before.size();
    at = std::to_chars(at, at + kMaxDigits, static_cast<int64_t>(value)).ptr;
  }
  if (whole) {
    std::memcpy(at, end.data(), end.size());
    at += end.size();
    out.append(buffer, static_cast<size_t>(at - buffer));
    return;
  }
  for (const NumberAttribute& attribute : attributes) {
    out += attribute.before;
    AppendNumber(out, attribute.value);
  }
  out += end;
}

std::string Number(double value) {
  std::string text;
  AppendNumber(text, value);
  return text;
}

// Qualified names for elements written in one scope, and the declarations
// the outermost written element must carry for URIs not bound there.
struct Names {
  std::string bpmndi, dc, di, declarations;

  // A namespace the scope binds is written with its prefix there; one it
  // does not is declared on each new item under a prefix of its own, never
  // one of the others' (a file may bind "di" to another namespace than
  // DI's, and a declaration of "di" would then take the other's elements
  // into the wrong namespace).
  explicit Names(const pugi::xml_node& scope) {
    const std::optional<std::string> found[] = {PrefixInScope(scope, kBpmnDiNamespace),
                                                PrefixInScope(scope, kDcNamespace),
                                                PrefixInScope(scope, kDiNamespace)};
    std::vector<std::string> taken;
    for (const std::optional<std::string>& prefix : found) {
      if (prefix && !prefix->empty()) taken.push_back(*prefix);
    }
    bpmndi = Bind(found[0], kBpmnDiNamespace, "bpmndi", taken);
    dc = Bind(found[1], kDcNamespace, "dc", taken);
    di = Bind(found[2], kDiNamespace, "di", taken);
  }

  std::string Bind(const std::optional<std::string>& prefix, const char* uri,
                   const std::string& standard, std::vector<std::string>& taken) {
    if (prefix) return prefix->empty() ? "" : *prefix + ":";
    std::string chosen = standard;
    for (int n = 2; std::find(taken.begin(), taken.end(), chosen) != taken.end(); ++n) {
      chosen = standard + std::to_string(n);
    }
    taken.push_back(chosen);
    declarations += " xmlns:" + chosen + "=\"" + uri + "\"";
    return chosen + ":";
  }
};

void AppendBounds(std::string& out, const std::string& dc, const Box& box) {
  out += '<';
  out += dc;
  AppendNumberAttributes(out,
                         {{"Bounds x=\""sv, box.x},
                          {"\" y=\""sv, box.y},
                          {"\" width=\""sv, box.width},
                          {"\" height=\""sv, box.height}},
                         "\" />"sv);
}

std::string BoundsText(const std::string& dc, const Box& box) {
  std::string text;
  AppendBounds(text, dc, box);
  return text;
}

void AppendLabel(std::string& out, const Names& names, const Box& box) {
  out += '<';
  out += names.bpmndi;
  out += "BPMNLabel>"sv;
  AppendBounds(out, names.dc, box);
  out += "</"sv;
  out += names.bpmndi;
  out += "BPMNLabel>"sv;
}

std::string LabelText(const Names& names, const Box& box) {
  std::string text;
  AppendLabel(text, names, box);
  return text;
}

void AppendWaypoints(std::string& out, const std::string& di, const std::string& declarations,
                     const std::vector<RoutePoint>& route, const std::string& separator) {
  for (size_t i = 0; i < route.size(); ++i) {
    if (i > 0) out += separator;
    out += '<';
    out += di;
    out += "waypoint"sv;
    out += declarations;
    AppendNumberAttributes(out, {{" x=\""sv, route[i].x}, {"\" y=\""sv, route[i].y}}, "\" />"sv);
  }
}

std::string WaypointsText(const std::string& di, const std::string& declarations,
                          const std::vector<RoutePoint>& route, const std::string& separator) {
  std::string text;
  AppendWaypoints(text, di, declarations, route, separator);
  return text;
}

// `element` (one element's text) with `declarations` after its tag name.
std::string Declare(std::string element, const std::string& declarations) {
  element.insert(element.find_first_of(" >"), declarations);
  return element;
}

// More than the new shape or edge of one element takes, but for routes of
// many bends.
constexpr size_t kCreatedRoomPerElement = 320;

class DiEditor {
 public:
  DiEditor(const BpmnModel& model, const WrittenGeometry& geometry)
      : m_(model),
        g_(geometry),
        created_(model.planes.size()),
        created_count_(model.planes.size()),
        created_indent_(model.planes.size()),
        plane_names_(model.planes.size()) {
    new_ids_.reserve(model.elements.size() + 2 * model.planes.size());
  }

  std::string Run() {
    for (size_t i = 0; i < m_.elements.size(); ++i) EmitShape(i);
    for (size_t i = 0; i < m_.elements.size(); ++i) EmitEdge(i);
    for (const DiItem& di : m_.di) EmitFurtherShape(di);
    EmitCreated();
    return edits_.Apply(m_.text);
  }

 private:
  const BpmnElement& El(size_t i) const { return m_.elements[i]; }
  ElementSpan Span(const pugi::xml_node& node) const {
    return ScanElement(m_.text, m_.OffsetOf(node));
  }
  int PlaneOf(const BpmnElement& element) const { return m_.PlaneOfDiagram(element.diagram); }

  // `base`, or `base` with the first free "_2", "_3", ... after it: an id
  // neither in the file nor given before. The set keeps it in place.
  const std::string& NewId(std::string base) {
    std::string id = base;
    for (int k = 2;; ++k) {
      if (m_.all_ids.Find(0, id) == nullptr) {
        auto [at, inserted] = new_ids_.insert(std::move(id));
        if (inserted) return *at;
      }
      id = base + "_" + std::to_string(k);
    }
  }

  // The names in scope at `node`: those of its parent unless it binds a
  // namespace itself, so that the shapes of one plane share one lookup.
  const Names& NamesAt(const pugi::xml_node& node) {
    bool binds = false;
    for (pugi::xml_attribute attribute : node.attributes()) {
      std::string_view name = attribute.name();
      if (name == "xmlns" || name.starts_with("xmlns:")) binds = true;
    }
    pugi::xml_node parent = node.parent();
    if (!binds && parent && parent.type() == pugi::node_element) return NamesAt(parent);
    auto cached = names_.find(node.internal_object());
    if (cached != names_.end()) return cached->second;
    return names_.emplace(node.internal_object(), Names(node)).first->second;
  }


  // The names in scope at the root, where new diagrams go.
  const Names& RootNames() {
    if (!root_names_) root_names_.emplace(m_.xml.document_element());
    return *root_names_;
  }

  // Names for new DI in `plane`; in a plane still to be made, the new
  // BPMNDiagram carries the declarations. Found once per plane.
  const Names& NamesFor(int plane) {
    std::optional<Names>& cached = plane_names_[static_cast<size_t>(plane)];
    if (cached) return *cached;
    const BpmnPlane& entry = m_.planes[static_cast<size_t>(plane)];
    cached.emplace(entry.plane_node ? Names(entry.plane_node) : RootNames());
    if (!entry.plane_node) cached->declarations.clear();
    return *cached;
  }

  void ReplaceBounds(const pugi::xml_node& bounds, const Box& box) {
    ElementSpan span = Span(bounds);
    const std::pair<const char*, double> values[] = {
        {"x", box.x}, {"y", box.y}, {"width", box.width}, {"height", box.height}};
    for (const auto& [attribute, value] : values) {
      std::optional<ValueSpan> found = FindAttributeValue(m_.text, span, attribute);
      if (found) edits_.Replace(found->begin, found->end, Number(value));
    }
  }

  // Inserts `content` as the last child of `node`, opening a self-closed tag.
  void AppendChild(const pugi::xml_node& node, const std::string& content) {
    ElementSpan span = Span(node);
    std::string indent = IndentOfLine(m_.text, span.begin);
    if (span.self_closing) {
      size_t slash = span.start_tag_end - 2;
      edits_.Replace(slash, span.start_tag_end, ">\n" + indent + "  " + content + "\n" + indent +
                                                     "</" + node.name() + ">");
      return;
    }
    edits_.Insert(span.end_tag_begin, "  " + content + "\n" + indent);
  }

  // The start of a new DI item for `element`, up to its last attribute:
  // `<bpmndi:TAG id="..._di" bpmnElement="...."`, with its new id.
  void AppendItemStart(std::string& text, const Names& names,
                       std::string_view tag, const BpmnElement& element) {
    text += '<';
    text += names.bpmndi;
    text += tag;
    text += names.declarations;
    text += " id=\""sv;
    AppendEscaped(text, NewId(element.id + "_di"));
    text += "\" bpmnElement=\""sv;
    AppendEscaped(text, element.id);
    text += '"';
  }

  void AppendShapeText(size_t i) {
    const BpmnElement& element = El(i);
    const int plane = PlaneOf(element);
    const Names& names = NamesFor(plane);
    std::string& text = StartCreated(plane);
    AppendItemStart(text, names, "BPMNShape"sv, element);
    if (element.kind == BpmnKind::kParticipant || element.kind == BpmnKind::kLane) {
      text += " isHorizontal=\"true\""sv;
    }
    if (element.expanded) text += " isExpanded=\"true\""sv;
    if (element.drill_down) text += " isExpanded=\"false\""sv;
    // Viewers draw an exclusive gateway's X only when told to.
    if (element.tag == "exclusiveGateway"sv) text += " isMarkerVisible=\"true\""sv;
    text += '>';
    AppendBounds(text, names.dc, *g_.final_box[i]);
    if (g_.label[i]) AppendLabel(text, names, *g_.label[i]);
    text += "</"sv;
    text += names.bpmndi;
    text += "BPMNShape>"sv;
    EndCreated(plane);
  }

  // New DI of `plane` goes into one text as it is made: under a drawn
  // plane one item a line at the plane's indent and two more, in a new
  // diagram each on a line of its own at six blanks (AppendNewDiagram).
  std::string& StartCreated(int plane) {
    const size_t p = static_cast<size_t>(plane);
    std::string& text = created_[p];
    // Room for every element at once, so that the text never moves as it
    // grows; room not written to takes no memory pages.
    if (text.empty()) text.reserve(kCreatedRoomPerElement * m_.elements.size());
    if (!m_.planes[p].plane_node) {
      text += "      "sv;
    } else if (created_count_[p]++ > 0) {
      if (created_count_[p] == 2) {
        created_indent_[p] = IndentOfLine(m_.text, m_.OffsetOf(m_.planes[p].plane_node)) + "  ";
      }
      text += '\n';
      text += created_indent_[p];
    }
    return text;
  }

  void EndCreated(int plane) {
    const size_t p = static_cast<size_t>(plane);
    if (!m_.planes[p].plane_node) created_[p] += '\n';
  }

  // New children of a drawn shape go in with one edit, so a self-closed
  // shape opens once; each carries the bindings its scope lacks.
  void EditShape(size_t i, const DiItem& di) {
    const pugi::xml_node& shape = di.node;
    const Names& names = NamesAt(shape);
    std::string children;
    if (g_.moved[i]) {
      if (di.bounds_node) {
        ReplaceBounds(di.bounds_node, *g_.final_box[i]);
      } else {
        children += Declare(BoundsText(names.dc, *g_.final_box[i]), names.declarations);
      }
    }
    if (g_.label[i]) {
      if (di.label_bounds_node) {
        ReplaceBounds(di.label_bounds_node, *g_.label[i]);
      } else if (!di.label_node) {
        children += Declare(LabelText(names, *g_.label[i]), names.declarations);
      }
    }
    if (!children.empty()) AppendChild(shape, children);
  }

  void EmitShape(size_t i) {
    const BpmnElement& element = El(i);
    if (!g_.final_box[i] || element.kind == BpmnKind::kConnection) return;
    if (element.shape < 0) {
      AppendShapeText(i);
      return;
    }
    const DiItem& di = m_.di[static_cast<size_t>(element.shape)];
    if (!di.wrong_kind) EditShape(i, di);
  }

  // A second shape of an element on the same plane moves with the first:
  // left where it was, it would draw the element twice, once where it no
  // longer is (over whatever the layout put there).
  void EmitFurtherShape(const DiItem& di) {
    if (di.used || !di.bounds_node) return;
    const int index = m_.FindElement(di.element_id);
    if (index < 0) return;
    const size_t i = static_cast<size_t>(index);
    const BpmnElement& element = El(i);
    if (element.shape < 0 || element.kind == BpmnKind::kConnection || !g_.moved[i] ||
        !g_.final_box[i] || m_.di[static_cast<size_t>(element.shape)].plane != di.plane) {
      return;
    }
    const Box& box = *g_.final_box[i];
    ReplaceBounds(di.bounds_node, box);
    // Its own label moves by as much as the shape.
    if (di.label_bounds_node && di.label && di.bounds) {
      ReplaceBounds(di.label_bounds_node,
                    Shifted(*di.label, box.x - di.bounds->x, box.y - di.bounds->y));
    }
  }

  void ReplaceWaypoints(const pugi::xml_node& edge, const std::vector<RoutePoint>& route) {
    const Names& names = NamesAt(edge);
    std::vector<pugi::xml_node> old;
    for (pugi::xml_node child : edge.children()) {
      if (m_.IsNamed(child, "waypoint", kDiNamespace)) {
        old.push_back(child);
      }
    }
    if (old.empty()) {
      AppendChild(edge, WaypointsText(names.di, names.declarations, route, ""));
      return;
    }
    ElementSpan first = Span(old.front());
    // One waypoint a line where the file has them so, else all in a row.
    std::string indent = IndentOfLine(m_.text, first.begin);
    bool starts_line = first.begin >= indent.size() &&
                       (first.begin == indent.size() ||
                        m_.text[first.begin - indent.size() - 1] == '\n');
    std::string separator = starts_line ? "\n" + indent : "";
    edits_.Replace(first.begin, first.end,
                   WaypointsText(names.di, names.declarations, route, separator));
    for (size_t k = 1; k < old.size(); ++k) {
      ElementSpan span = Span(old[k]);
      size_t begin = span.begin;
      while (begin > first.end && std::isspace(static_cast<unsigned char>(m_.text[begin - 1]))) {
        --begin;
      }
      edits_.Replace(begin, span.end, "");
    }
  }

  void MoveEdgeLabel(const DiItem& di, const std::vector<RoutePoint>& route,
                     const std::optional<Box>& placed, const std::string& name) {
    if (!di.label_bounds_node || !di.label) return;
    if (placed) {
      ReplaceBounds(di.label_bounds_node, *placed);
      return;
    }
    RoutePoint middle = Midpoint(route);
    // A flow without a name draws no text: its label takes no room, where
    // the file's bounds for it would cover the symbols beside a short flow.
    if (name.find_first_not_of(" \t\r\n") == std::string::npos) {
      ReplaceBounds(di.label_bounds_node,
                    Box{std::round(middle.x), std::round(middle.y - 4), 0, 0});
      return;
    }
    double width = di.label->width, height = di.label->height;
    ReplaceBounds(di.label_bounds_node, Box{std::round(middle.x - width / 2),
                                            std::round(middle.y - height - 4), width, height});
  }

  void EmitEdge(size_t i) {
    if (!g_.rerouted[i]) return;
    const BpmnElement& element = El(i);
    if (element.shape >= 0) {
      const DiItem& di = m_.di[static_cast<size_t>(element.shape)];
      if (di.wrong_kind) return;
      ReplaceWaypoints(di.node, g_.route[i]);
      MoveEdgeLabel(di, g_.route[i], g_.label[i], element.name);
      return;
    }
    int plane = PlaneOf(element);
    const Names& names = NamesFor(plane);
    std::string& text = StartCreated(plane);
    AppendItemStart(text, names, "BPMNEdge"sv, element);
    text += '>';
    AppendWaypoints(text, names.di, "", g_.route[i], "");
    if (g_.label[i]) AppendLabel(text, names, *g_.label[i]);
    text += "</"sv;
    text += names.bpmndi;
    text += "BPMNEdge>"sv;
    EndCreated(plane);
  }

  void AppendToPlane(size_t p) { AppendChild(m_.planes[p].plane_node, created_[p]); }

  void EmitCreated() {
    // New diagrams go in one piece before the root's end tag, on a line of
    // their own.
    std::string new_diagrams;
    std::optional<size_t> insert_at;
    for (size_t p = 0; p < m_.planes.size(); ++p) {
      const BpmnPlane& plane = m_.planes[p];
      if (plane.plane_node) {
        if (!created_[p].empty()) AppendToPlane(p);
      } else if (plane.root >= 0) {
        if (!insert_at) {
          insert_at = RootEndTagBegin();
          bool at_line_start = *insert_at > 0 && m_.text[*insert_at - 1] == '\n';
          if (!at_line_start) new_diagrams += '\n';
        }
        AppendNewDiagram(new_diagrams, p);
      }
    }
    if (insert_at) edits_.Insert(*insert_at, std::move(new_diagrams));
  }

  // The '<' of the root's end tag. A read text holds nothing after the root
  // but blanks, comments and processing instructions, so the end tag is
  // found from the back past blanks and comments, without scanning the
  // whole root; any other tail (or a root without children, which may be
  // self-closed) is left to the scan.
  size_t RootEndTagBegin() {
    pugi::xml_node root = m_.xml.document_element();
    std::string_view text = m_.text;
    std::string_view name = root.name();
    if (root.first_child() && !name.empty() && name.back() != '-') {
      size_t end = text.size();
      while (true) {
        while (end > 0 && IsXmlBlankByte(text[end - 1])) --end;
        std::string_view head = text.substr(0, end);
        if (head.ends_with("-->")) {
          size_t open = head.rfind("<!--", end - 3);
          if (open == std::string_view::npos) break;
          end = open;
          continue;
        }
        if (!head.ends_with('>') || head.ends_with("?>")) break;
        size_t open = head.rfind("</");
        if (open == std::string_view::npos) break;
        std::string_view tag = head.substr(open + 2, end - 1 - (open + 2));
        if (!tag.starts_with(name)) break;
        tag.remove_prefix(name.size());
        bool blanks_only = true;
        for (char c : tag) blanks_only = blanks_only && IsXmlBlankByte(c);
        if (blanks_only) return open;
        break;
      }
    }
    return Span(root).end_tag_begin;
  }

  static bool IsXmlBlankByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  void AppendNewDiagram(std::string& text, size_t p) {
    const Names& names = RootNames();
    const BpmnElement& root = El(static_cast<size_t>(m_.planes[p].root));
    text += "  <" + names.bpmndi + "BPMNDiagram" + names.declarations + " id=\"" +
            EscapeXml(NewId("BPMNDiagram_" + root.id)) + "\">\n    <" + names.bpmndi +
            "BPMNPlane id=\"" + EscapeXml(NewId("BPMNPlane_" + root.id)) + "\" bpmnElement=\"" +
            EscapeXml(root.id) + "\">\n";
    text.reserve(text.size() + created_[p].size() + 64);
    text += created_[p];
    text += "    </"sv;
    text += names.bpmndi;
    text += "BPMNPlane>\n  </"sv;
    text += names.bpmndi;
    text += "BPMNDiagram>\n"sv;
  }

  const BpmnModel& m_;
  const WrittenGeometry& g_;
  std::vector<std::string> created_;  // new DI text per plane, by StartCreated
  std::vector<size_t> created_count_;  // items in created_, by plane
  std::vector<std::string> created_indent_;  // between items under a drawn plane
  std::unordered_set<std::string> new_ids_;  // ids given to new DI, beside the file's own
  std::unordered_map<pugi::xml_node_struct*, Names> names_;
  std::optional<Names> root_names_;
  std::vector<std::optional<Names>> plane_names_;  // by plane, found when first needed
  TextEdits edits_;
};

}  // namespace

std::string WriteDiEdits(const BpmnModel& model, const WrittenGeometry& geometry) {
  return DiEditor(model, geometry).Run();
}

}  // namespace kovdgm::host
