// The BPMN writer: final boxes of every drawn element, routes of the edges
// whose ends moved, and the byte edits that put them into the text.
#include "host/bpmn_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "host/bpmn_routes.h"
#include "host/document_error.h"
#include "kovdgm/host_model.h"
#include "layout/numbers.h"

namespace kovdgm::host {
namespace {

constexpr double kLabelWidth = 90;
constexpr double kLabelLineHeight = 14;
constexpr double kLabelGap = 7;
// A double, so that the division of a name's length keeps its fraction until it is rounded up.
constexpr double kLabelCharactersPerLine = 15;
constexpr double kNewLaneHeader = 30;
constexpr double kBoundarySize = 36;

// Whole values print without decimals; the limit also keeps the cast inside 64 bits. Others get
// two decimals with trailing zeros cut: 12.5 passes through "12.50" to "12.5", and 3.001 through
// "3.00" to "3".
std::string Number(double value) {
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    return DecimalText(static_cast<int64_t>(value));
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  std::string text = buffer;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

Box Union(const Box& a, const Box& b) {
  double x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return Box{x, y, std::max(a.right(), b.right()) - x, std::max(a.bottom(), b.bottom()) - y};
}

Box Shifted(const Box& box, double dx, double dy) {
  return Box{box.x + dx, box.y + dy, box.width, box.height};
}

// A symbol's position names its right and bottom edges, so the size is subtracted to reach the
// corner: position 200 with width 80 gives x = 120.
Box BoxOf(const Symbol& symbol) {
  return Box{static_cast<double>(symbol.position[0] - symbol.size[0]),
             static_cast<double>(symbol.position[1] - symbol.size[1]),
             static_cast<double>(symbol.size[0]), static_cast<double>(symbol.size[1])};
}

// Matches on the local name and the namespace URI, so the document may use whatever prefix it
// likes. Without a match the result is a null node, which tests as false.
pugi::xml_node ChildOf(const pugi::xml_node& node, const char* local, const char* uri) {
  for (pugi::xml_node child : node.children()) {
    if (LocalName(child.name()) == local && NamespaceOf(child) == uri) return child;
  }
  return {};
}

bool HasExternalLabel(const BpmnElement& element) {
  return element.type == kTypeStartSymbol || element.type == kTypeEvent ||
         element.type == kTypeGateway || element.kind == BpmnKind::kBoundaryEvent;
}

// Only width and height carry meaning. The length is counted in bytes: 20 bytes make 1.33 lines,
// rounded up to 2, so the label is 28 high. An empty name still gets one line, and a long one
// stops at four.
Box DefaultLabelSize(const std::string& name) {
  double lines = std::clamp(std::ceil(name.size() / kLabelCharactersPerLine), 1.0, 4.0);
  return Box{0, 0, kLabelWidth, lines * kLabelLineHeight};
}

// Qualified names for elements written in one scope, and the declarations
// the outermost written element must carry for URIs not bound there.
struct Names {
  std::string bpmndi, dc, di, declarations;

  Names(const pugi::xml_node& scope) {
    bpmndi = Bind(scope, kBpmnDiNamespace, "bpmndi");
    dc = Bind(scope, kDcNamespace, "dc");
    di = Bind(scope, kDiNamespace, "di");
  }

  // Returns the prefix with its colon, ready to be put before a local name. A bound but empty
  // prefix means the default namespace and gives no prefix at all; only an unbound URI adds to
  // `declarations`, with a leading space so the text can follow a tag name directly.
  std::string Bind(const pugi::xml_node& scope, const char* uri, const char* standard) {
    std::optional<std::string> prefix = PrefixInScope(scope, uri);
    if (!prefix) {
      declarations += std::string(" xmlns:") + standard + "=\"" + uri + "\"";
      return std::string(standard) + ":";
    }
    return prefix->empty() ? "" : *prefix + ":";
  }
};

std::string BoundsText(const std::string& dc, const Box& box) {
  return "<" + dc + "Bounds x=\"" + Number(box.x) + "\" y=\"" + Number(box.y) +
         "\" width=\"" + Number(box.width) + "\" height=\"" + Number(box.height) + "\" />";
}

// The waypoints are siblings, so each one has to carry `declarations` itself; pass an empty string
// when the enclosing element already declares the prefixes.
std::string WaypointsText(const std::string& di, const std::string& declarations,
                          const std::vector<Point>& route, const std::string& separator) {
  std::string text;
  for (size_t i = 0; i < route.size(); ++i) {
    if (i > 0) text += separator;
    text += "<" + di + "waypoint" + declarations + " x=\"" + Number(route[i].x) +
            "\" y=\"" + Number(route[i].y) + "\" />";
  }
  return text;
}

// Works in two stages over vectors indexed like the model's elements. Boxes and routes are settled
// first; then the Emit methods record edits, which are applied together at the end. The model's
// text stays unchanged meanwhile, so offsets taken from the parsed nodes remain valid for every
// edit.
class Writer {
 public:
  Writer(const BpmnModel& model, const DiagramStore& laid_out)
      : m_(model), laid_out_(laid_out), n_(model.elements.size()) {
    final_.resize(n_);
    whole_.resize(n_);
    moved_.assign(n_, false);
    routes_.resize(n_);
    rerouted_.assign(n_, false);
    created_.resize(m_.planes.size());
    // Seeded with the ids the model lists, so that NewId does not hand out one of them again.
    for (const auto& [id, line] : m_.all_ids) taken_ids_.insert(id);
  }

  std::string Run() {
    // Content of a sub-process is shifted only if the sub-process already has its box, so the
    // diagram holding it must come earlier in this list than the diagram of its content.
    for (const DiagramSource& diagram : m_.diagrams) PlaceDiagram(diagram);
    for (size_t i = 0; i < n_; ++i) {
      // Runs after the diagrams are placed, since a parent lane takes its box from its children.
      if (Is(i, BpmnKind::kLane) && !El(i).child_lanes.empty()) ParentLane(i);
    }
    // Counts undrawn events per host across the whole loop, so that those on one activity are set
    // side by side.
    std::map<int, int> boundary_count;
    for (size_t i = 0; i < n_; ++i) {
      if (Is(i, BpmnKind::kBoundaryEvent)) BoundaryEvent(i, boundary_count);
    }
    // The order matters: the second pass takes midpoints from routes the first one stored.
    RouteEdges(false);
    RouteEdges(true);
    for (size_t i = 0; i < n_; ++i) EmitShape(i);
    for (size_t i = 0; i < n_; ++i) EmitEdge(i);
    EmitCreated();
    return edits_.Apply(m_.text);
  }

 private:
  const BpmnElement& El(size_t i) const { return m_.elements[i]; }
  // An element whose diagram number is 0 fails this test whatever its kind, which also keeps
  // PlaneOf from being asked about it by way of RouteEdges.
  bool Is(size_t i, BpmnKind kind) const { return El(i).kind == kind && El(i).diagram != 0; }
  size_t Offset(const pugi::xml_node& node) const { return m_.OffsetOf(node); }
  ElementSpan Span(const pugi::xml_node& node) const { return ScanElement(m_.text, Offset(node)); }

  std::optional<Box> OriginalBox(size_t i) const {
    if (El(i).shape < 0) return std::nullopt;
    return m_.di[static_cast<size_t>(El(i).shape)].bounds;
  }

  // ---- boxes ----

  const Symbol& LaidOut(const BpmnElement& element) const {
    // A missing diagram and a missing symbol end in the same error, so callers can use the
    // returned reference without a check.
    const Diagram* diagram = laid_out_.FindDiagram(element.diagram);
    const Symbol* symbol = diagram ? diagram->FindSymbol(element.store_id) : nullptr;
    if (symbol == nullptr) {
      throw DocumentError(m_.source_name, "",
                          "the laid-out diagrams do not match the document: symbol " +
                              std::to_string(element.store_id) + " of diagram " +
                              std::to_string(element.diagram) + " is missing");
    }
    return *symbol;
  }

  void SetFinal(size_t i, const Box& whole) {
    const BpmnElement& element = El(i);
    // A box the layout left alone goes back to the exact bounds of the document. If x was 100.4
    // and was read as 100, a result of 100 keeps 100.4 and counts as not moved, so the shape's
    // bounds are not rewritten. An element without a drawn shape always counts as moved.
    bool unchanged = element.read_box && OriginalBox(i) && whole == *element.read_box;
    whole_[i] = whole;
    final_[i] = unchanged ? *OriginalBox(i) : whole;
    moved_[i] = !unchanged;
  }

  std::vector<size_t> Members(int32_t diagram) const {
    std::vector<size_t> members;
    for (size_t i = 0; i < n_; ++i) {
      const BpmnElement& element = El(i);
      // Connections are left out because they get routes, not boxes; a store id of 0 marks an
      // element with no symbol to look up.
      if (element.diagram == diagram && element.store_id != 0 &&
          element.kind != BpmnKind::kConnection) {
        members.push_back(i);
      }
    }
    return members;
  }

  // Content of an expanded sub-process keeps its offset from the
  // sub-process's corner; when the layout made the content larger, the
  // sub-process grows by as much.
  std::pair<double, double> ContentShift(const DiagramSource& diagram,
                                         const std::vector<size_t>& members) {
    size_t sub = static_cast<size_t>(diagram.subprocess);
    // Without a box for the sub-process before and after the layout, or without content, there is
    // no offset to keep, so the content stays where the layout put it.
    if (!whole_[sub] || !El(sub).read_box || members.empty()) return {0, 0};
    std::optional<Box> before, after;
    for (size_t i : members) {
      Box now = BoxOf(LaidOut(El(i)));
      before = before ? Union(*before, *El(i).read_box) : *El(i).read_box;
      after = after ? Union(*after, now) : now;
    }
    const Box& sub_before = *El(sub).read_box;
    Box sub_after = *whole_[sub];
    // With the sub-process read at x = 100 and its content at 130, the offset is 30. If the
    // sub-process is now at 400 and the layout starts the content at 12, dx is 400 + 30 - 12 =
    // 418, which brings the content to 430.
    double dx = sub_after.x + (before->x - sub_before.x) - after->x;
    double dy = sub_after.y + (before->y - sub_before.y) - after->y;
    // Content that became smaller gives 0, so the sub-process never shrinks here. Content that
    // went from 200 to 260 wide adds 60.
    double grow_x = std::max(0.0, after->width - before->width);
    double grow_y = std::max(0.0, after->height - before->height);
    if (grow_x > 0 || grow_y > 0) {
      sub_after.width += grow_x;
      sub_after.height += grow_y;
      // The sub-process was placed earlier with its own diagram, so its box is overwritten here
      // and marked as moved; otherwise its new size would not be written and its edges would keep
      // their old ends.
      whole_[sub] = final_[sub] = sub_after;
      moved_[sub] = true;
    }
    return {dx, dy};
  }

  void PlaceDiagram(const DiagramSource& diagram) {
    std::vector<size_t> members = Members(diagram.number);
    auto [dx, dy] = diagram.subprocess >= 0 ? ContentShift(diagram, members)
                                            : std::pair<double, double>{0, 0};
    // The shift comes before SetFinal, which compares the box with the one read from the document
    // and therefore needs it in the document's coordinates.
    for (size_t i : members) SetFinal(i, Shifted(BoxOf(LaidOut(El(i))), dx, dy));
  }

  // A lane holding lanes spans them, with the margins it had around them.
  void ParentLane(size_t i) {
    // A lane may be reached both from Run and through its parent; the second visit stops here.
    if (whole_[i]) return;
    std::optional<Box> before, after;
    bool moved = false;
    for (int child : El(i).child_lanes) {
      size_t c = static_cast<size_t>(child);
      // Child lanes that hold lanes themselves are settled first, so the result does not depend on
      // the order of the elements.
      if (!El(c).child_lanes.empty()) ParentLane(c);
      if (!whole_[c]) continue;
      // The old extent prefers the box as read, then the drawn one. A child with neither counts
      // with its new box on both sides, so old and new extents cover the same children.
      Box old_box = El(c).read_box ? *El(c).read_box : (OriginalBox(c) ? *OriginalBox(c) : *whole_[c]);
      before = before ? Union(*before, old_box) : old_box;
      after = after ? Union(*after, *whole_[c]) : *whole_[c];
      moved = moved || moved_[c];
    }
    if (!after) return;
    std::optional<Box> original = OriginalBox(i);
    // When no child moved, the drawn box is kept and `moved_` stays false, so the lane's bounds
    // are not rewritten.
    if (original && !moved) {
      whole_[i] = final_[i] = *original;
      return;
    }
    // A lane that was not drawn gets a strip of 30 to the left of its children and no margin on
    // the other sides.
    Box outer = original ? *original : Box{before->x - kNewLaneHeader, before->y,
                                           before->width + kNewLaneHeader, before->height};
    // With the lane drawn from x = 0 to 600 and its children from 30 to 600, the left margin is 30
    // and the right one 0. Children now at 50 and 700 wide give a lane at x = 20 that is 730 wide.
    double left = before->x - outer.x, top = before->y - outer.y;
    double right = outer.right() - before->right(), bottom = outer.bottom() - before->bottom();
    whole_[i] = final_[i] = Box{after->x - left, after->y - top, after->width + left + right,
                                after->height + top + bottom};
    moved_[i] = true;
  }

  void BoundaryEvent(size_t i, std::map<int, int>& count) {
    int host = El(i).attached_to;
    // Without a host that has boxes from before and after the layout there is nothing to measure
    // from, and the event is left as it is.
    if (host < 0 || !whole_[static_cast<size_t>(host)] || !El(static_cast<size_t>(host)).read_box) return;
    const Box& host_after = *whole_[static_cast<size_t>(host)];
    const Box& host_before = *El(static_cast<size_t>(host)).read_box;
    std::optional<Box> original = OriginalBox(i);
    if (original) {
      // A drawn event follows its host's top left corner only; a change in the host's size does
      // not move it.
      double dx = host_after.x - host_before.x, dy = host_after.y - host_before.y;
      whole_[i] = final_[i] = Shifted(*original, dx, dy);
      moved_[i] = dx != 0 || dy != 0;
      return;
    }
    // An undrawn boundary event sits on its activity's bottom edge.
    int k = count[host]++;
    // `k` is the number of undrawn events already set on this host, so they start 15, 61 and 107
    // from its left edge. Half of each event hangs below the bottom edge.
    whole_[i] = final_[i] = Box{host_after.x + 15 + k * (kBoundarySize + 10),
                                host_after.bottom() - kBoundarySize / 2, kBoundarySize,
                                kBoundarySize};
    moved_[i] = true;
  }

  // ---- edges ----

  std::vector<Point> OriginalRoute(size_t i) const {
    // Empty for an edge that is not drawn. A missing coordinate reads as 0, since strtod gets an
    // empty string.
    std::vector<Point> route;
    if (El(i).shape < 0) return route;
    for (pugi::xml_node child : m_.di[static_cast<size_t>(El(i).shape)].node.children()) {
      if (LocalName(child.name()) != "waypoint") continue;
      route.push_back({std::strtod(child.attribute("x").value(), nullptr),
                       std::strtod(child.attribute("y").value(), nullptr)});
    }
    return route;
  }

  std::optional<Box> EndBox(int end) const {
    size_t i = static_cast<size_t>(end);
    if (final_[i]) return final_[i];
    // An edge serves as an end in the form of a box without size at its midpoint, so
    // OrthogonalRoute can treat it like a shape. This needs its route to be stored already; with
    // none, there is no box.
    if (El(i).kind == BpmnKind::kConnection && !routes_[i].empty()) {
      Point middle = Midpoint(routes_[i]);
      return Box{middle.x, middle.y, 0, 0};
    }
    return std::nullopt;
  }

  bool EndChanged(int end) const {
    size_t i = static_cast<size_t>(end);
    // Shapes report a change through `moved_`, edges through `rerouted_`.
    return moved_[i] || rerouted_[i];
  }

  // Edges between shapes first; then edges ending on an edge, which use the
  // other edge's midpoint.
  void RouteEdges(bool ending_on_edges) {
    for (size_t i = 0; i < n_; ++i) {
      const BpmnElement& edge = El(i);
      if (!Is(i, BpmnKind::kConnection) || edge.source < 0 || edge.target < 0) continue;
      bool on_edge = El(static_cast<size_t>(edge.source)).kind == BpmnKind::kConnection ||
                     El(static_cast<size_t>(edge.target)).kind == BpmnKind::kConnection;
      if (on_edge != ending_on_edges) continue;
      // Stored even if the edge stays as drawn, because another edge may end on it and need its
      // midpoint.
      routes_[i] = OriginalRoute(i);
      // An edge with fewer than two waypoints counts as not drawn and gets a route even when
      // neither end changed.
      bool drawn = edge.shape >= 0 && routes_[i].size() >= 2;
      if (drawn && !EndChanged(edge.source) && !EndChanged(edge.target)) continue;
      std::optional<Box> source = EndBox(edge.source), target = EndBox(edge.target);
      // With no box for one end the edge keeps what it has: `rerouted_` stays false and EmitEdge
      // passes it over.
      if (!source || !target) continue;
      routes_[i] = OrthogonalRoute(*source, *target);
      rerouted_[i] = true;
    }
  }

  // ---- edits ----

  void ReplaceBounds(const pugi::xml_node& bounds, const Box& box) {
    // Only the attribute values are replaced, so quotes, spacing and attribute order stay as in
    // the document. An attribute that is absent is not added.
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
      // The start tag ends just after "/>", so two characters back is the slash. Replacing both
      // characters opens the element, and the end tag repeats the node's name with its prefix.
      size_t slash = span.start_tag_end - 2;
      edits_.Replace(slash, span.start_tag_end, ">\n" + indent + "  " + content + "\n" +
                                                     indent + "</" + node.name() + ">");
      return;
    }
    // The indentation in front of an end tag on its own line now serves the new content, with two
    // spaces added; the end tag then gets a fresh line and indentation.
    edits_.Insert(span.end_tag_begin, "  " + content + "\n" + indent);
  }

  std::optional<Box> OldLabel(const BpmnElement& element) const {
    if (element.shape < 0) return std::nullopt;
    pugi::xml_node label =
        ChildOf(m_.di[static_cast<size_t>(element.shape)].node, "BPMNLabel", kBpmnDiNamespace);
    pugi::xml_node bounds = label ? ChildOf(label, "Bounds", kDcNamespace) : pugi::xml_node();
    if (!bounds) return std::nullopt;
    return Box{std::strtod(bounds.attribute("x").value(), nullptr),
               std::strtod(bounds.attribute("y").value(), nullptr),
               std::strtod(bounds.attribute("width").value(), nullptr),
               std::strtod(bounds.attribute("height").value(), nullptr)};
  }

  // Labels of events and gateways: where the layout put a start symbol's
  // label, else at their old offset from a shape that moved, else (for a
  // new shape) centred below it.
  std::optional<Box> LabelBox(size_t i) const {
    // An empty result means that the label is not to be touched or created.
    const BpmnElement& element = El(i);
    if (!HasExternalLabel(element)) return std::nullopt;
    std::optional<Box> old_label = OldLabel(element);
    Box size = old_label ? *old_label : DefaultLabelSize(element.name);
    if (element.store_id != 0 && element.type == kTypeStartSymbol) {
      const Symbol& symbol = LaidOut(element);
      // The label's position names its right and bottom edges.
      if (symbol.label) {
        // Comes before the test for movement, because the layout can place this label anew while
        // its symbol stays. A position of 300 with a width of 90 gives x = 210.
        return Box{static_cast<double>((*symbol.label)[0]) - size.width,
                   static_cast<double>((*symbol.label)[1]) - size.height, size.width,
                   size.height};
      }
    }
    // From here on the shape has moved, and `moved_` is set only together with `whole_`, so the
    // box can be read without a check.
    if (!moved_[i]) return std::nullopt;
    const Box& box = *whole_[i];
    if (old_label) {
      // The read box is preferred because the new box is compared in the same units. A shape at
      // 100.4, read as 100 and moved to 150, shifts its label by 50 and not by 49.6.
      Box base = element.read_box ? *element.read_box : *OriginalBox(i);
      return Shifted(*old_label, box.x - base.x, box.y - base.y);
    }
    // A drawn shape without label bounds does not gain a label, nor does a new shape without a
    // name.
    if (element.shape >= 0 || element.name.empty()) return std::nullopt;
    return Box{box.center_x() - size.width / 2, box.bottom() + kLabelGap, size.width,
               size.height};
  }

  std::string NewId(const std::string& base) {
    std::string id = base;
    // A base that is taken gets "_2", then "_3" and so on. The id is reserved at once, so two
    // elements created in the same run cannot receive the same one.
    for (int k = 2; taken_ids_.count(id); ++k) id = base + "_" + std::to_string(k);
    taken_ids_.insert(id);
    return id;
  }

  int PlaneOf(const BpmnElement& element) const {
    // Diagram numbers start at 1, so the element must belong to a diagram; 0 would index before
    // the first entry.
    return m_.diagrams[static_cast<size_t>(element.diagram - 1)].plane;
  }

  // Names for new DI in `plane`; in a plane still to be made, the new
  // BPMNDiagram carries the declarations.
  Names NamesFor(int plane) const {
    const BpmnPlane& entry = m_.planes[static_cast<size_t>(plane)];
    // For a plane still to be made, prefixes are looked up at the document element, the same scope
    // NewDiagramText uses, so the new items and the diagram around them agree on prefixes.
    Names names(entry.plane_node ? entry.plane_node : m_.xml.document_element());
    if (!entry.plane_node) names.declarations.clear();
    return names;
  }

  std::string NewShapeText(size_t i, const std::optional<Box>& label) {
    const BpmnElement& element = El(i);
    Names names = NamesFor(PlaneOf(element));
    std::string text = "<" + names.bpmndi + "BPMNShape" + names.declarations + " id=\"" +
                       EscapeXml(NewId(element.id + "_di")) + "\" bpmnElement=\"" +
                       EscapeXml(element.id) + "\"";
    if (element.kind == BpmnKind::kParticipant || element.kind == BpmnKind::kLane) {
      text += " isHorizontal=\"true\"";
    }
    if (element.expanded) text += " isExpanded=\"true\"";
    text += ">" + BoundsText(names.dc, *final_[i]);
    if (label) {
      text += "<" + names.bpmndi + "BPMNLabel>" + BoundsText(names.dc, *label) + "</" +
              names.bpmndi + "BPMNLabel>";
    }
    return text + "</" + names.bpmndi + "BPMNShape>";
  }

  void EmitShape(size_t i) {
    const BpmnElement& element = El(i);
    if (!final_[i] || element.kind == BpmnKind::kConnection) return;
    std::optional<Box> label = LabelBox(i);
    if (element.shape < 0) {
      // The text is only collected here; EmitCreated puts it in once every shape and edge has been
      // handled.
      created_[static_cast<size_t>(PlaneOf(element))].push_back(NewShapeText(i, label));
      return;
    }
    const pugi::xml_node& shape = m_.di[static_cast<size_t>(element.shape)].node;
    Names names(shape);
    // New children go in with one edit, so a self-closed shape opens once;
    // each carries the bindings its scope lacks.
    std::string children;
    if (moved_[i]) {
      pugi::xml_node bounds = ChildOf(shape, "Bounds", kDcNamespace);
      // Existing bounds are edited in place; a shape without any gets the element as a new child.
      if (bounds) ReplaceBounds(bounds, *final_[i]);
      else children += Declare(BoundsText(names.dc, *final_[i]), names.declarations);
    }
    if (label) {
      pugi::xml_node label_node = ChildOf(shape, "BPMNLabel", kBpmnDiNamespace);
      pugi::xml_node label_bounds =
          label_node ? ChildOf(label_node, "Bounds", kDcNamespace) : pugi::xml_node();
      if (label_bounds) {
        ReplaceBounds(label_bounds, *label);
      } else if (!label_node) {
        children += Declare("<" + names.bpmndi + "BPMNLabel>" + BoundsText(names.dc, *label) +
                                "</" + names.bpmndi + "BPMNLabel>",
                            names.declarations);
      }
    }
    if (!children.empty()) AppendChild(shape, children);
  }

  // `element` (one element's text) with `declarations` after its tag name.
  static std::string Declare(std::string element, const std::string& declarations) {
    // Stops at the first space or ">", whichever ends the tag name, so it works for tags with and
    // without attributes. The declarations bring their own leading space.
    element.insert(element.find_first_of(" >"), declarations);
    return element;
  }

  void ReplaceWaypoints(const pugi::xml_node& edge, const std::vector<Point>& route) {
    Names names(edge);
    std::vector<pugi::xml_node> old;
    for (pugi::xml_node child : edge.children()) {
      if (LocalName(child.name()) == "waypoint" && NamespaceOf(child) == kDiNamespace) old.push_back(child);
    }
    if (old.empty()) {
      AppendChild(edge, WaypointsText(names.di, names.declarations, route, ""));
      return;
    }
    // The first old waypoint is replaced by the whole new route and the others are deleted, which
    // lets the old and new numbers of points differ.
    ElementSpan first = Span(old.front());
    // One waypoint a line where the file has them so, else all in a row.
    std::string indent = IndentOfLine(m_.text, first.begin);
    // The size checks keep the index from running below the start of the text. The line break must
    // stand right before the indentation, or the waypoint shares its line with something else.
    bool starts_line = first.begin >= indent.size() &&
                       (first.begin == indent.size() || m_.text[first.begin - indent.size() - 1] == '\n');
    std::string separator = starts_line ? "\n" + indent : "";
    edits_.Replace(first.begin, first.end,
                   WaypointsText(names.di, names.declarations, route, separator));
    for (size_t k = 1; k < old.size(); ++k) {
      ElementSpan span = Span(old[k]);
      // Whitespace before a deleted waypoint goes with it, so no blank lines remain. Stopping at
      // the end of the first waypoint keeps this edit from overlapping the replacement above.
      size_t begin = span.begin;
      while (begin > first.end && std::isspace(static_cast<unsigned char>(m_.text[begin - 1]))) --begin;
      edits_.Replace(begin, span.end, "");
    }
  }

  void MoveEdgeLabel(const pugi::xml_node& edge, const std::vector<Point>& route) {
    pugi::xml_node label = ChildOf(edge, "BPMNLabel", kBpmnDiNamespace);
    pugi::xml_node bounds = label ? ChildOf(label, "Bounds", kDcNamespace) : pugi::xml_node();
    if (!bounds) return;
    double width = std::strtod(bounds.attribute("width").value(), nullptr);
    double height = std::strtod(bounds.attribute("height").value(), nullptr);
    Point middle = Midpoint(route);
    // Centres the label on the route's midpoint with its lower edge 4 above it. For a midpoint of
    // (200, 100) and a label of 50 by 14 the corner is (175, 82).
    ReplaceBounds(bounds, Box{std::round(middle.x - width / 2), std::round(middle.y - height - 4),
                              width, height});
  }

  void EmitEdge(size_t i) {
    // Edges that kept their route produce no edit, so their waypoints and labels stay as written
    // in the document.
    if (!rerouted_[i]) return;
    const BpmnElement& element = El(i);
    if (element.shape >= 0) {
      const pugi::xml_node& edge = m_.di[static_cast<size_t>(element.shape)].node;
      ReplaceWaypoints(edge, routes_[i]);
      MoveEdgeLabel(edge, routes_[i]);
      return;
    }
    int plane = PlaneOf(element);
    Names names = NamesFor(plane);
    // The declarations stand on the edge element and cover the waypoints inside it, which is why
    // those are written with an empty string.
    std::string text = "<" + names.bpmndi + "BPMNEdge" + names.declarations + " id=\"" +
                       EscapeXml(NewId(element.id + "_di")) + "\" bpmnElement=\"" +
                       EscapeXml(element.id) + "\">" +
                       WaypointsText(names.di, "", routes_[i], "") + "</" + names.bpmndi +
                       "BPMNEdge>";
    created_[static_cast<size_t>(plane)].push_back(text);
  }

  void EmitCreated() {
    std::string new_diagrams;
    for (size_t p = 0; p < m_.planes.size(); ++p) {
      const BpmnPlane& plane = m_.planes[p];
      if (plane.plane_node) {
        if (created_[p].empty()) continue;
        // Matches the depth AppendChild gives the first item, which gets its indentation there;
        // the later items need it in the joined text.
        std::string indent = IndentOfLine(m_.text, Offset(plane.plane_node)) + "  ";
        std::string joined;
        for (size_t k = 0; k < created_[p].size(); ++k) {
          joined += (k == 0 ? "" : "\n" + indent) + created_[p][k];
        }
        AppendChild(plane.plane_node, joined);
        continue;
      }
      // A plane with neither a node nor a root element has nothing to refer to and is skipped.
      if (plane.root < 0) continue;
      new_diagrams += NewDiagramText(p);
    }
    if (new_diagrams.empty()) return;
    ElementSpan root = Span(m_.xml.document_element());
    bool at_line_start = root.end_tag_begin > 0 && m_.text[root.end_tag_begin - 1] == '\n';
    // All new diagrams go in with a single insertion before the document's end tag, after a line
    // break if that tag does not start its line.
    edits_.Insert(root.end_tag_begin, (at_line_start ? "" : "\n") + new_diagrams);
  }

  std::string NewDiagramText(size_t p) {
    // The declarations go on the diagram element, since NamesFor has cleared them for the items
    // collected for this plane.
    Names names(m_.xml.document_element());
    const BpmnElement& root = El(static_cast<size_t>(m_.planes[p].root));
    std::string text = "  <" + names.bpmndi + "BPMNDiagram" + names.declarations + " id=\"" +
                       EscapeXml(NewId("BPMNDiagram_" + root.id)) + "\">\n    <" +
                       names.bpmndi + "BPMNPlane id=\"" + EscapeXml(NewId("BPMNPlane_" + root.id)) +
                       "\" bpmnElement=\"" + EscapeXml(root.id) + "\">\n";
    for (const std::string& item : created_[p]) text += "      " + item + "\n";
    return text + "    </" + names.bpmndi + "BPMNPlane>\n  </" + names.bpmndi + "BPMNDiagram>\n";
  }

  // Held by reference, as is the store, so both must outlive the Writer.
  const BpmnModel& m_;
  const DiagramStore& laid_out_;
  size_t n_;
  std::vector<std::optional<Box>> final_;  // what is written
  std::vector<std::optional<Box>> whole_;  // the same in whole units
  std::vector<bool> moved_;
  std::vector<std::vector<Point>> routes_;
  std::vector<bool> rerouted_;
  std::vector<std::vector<std::string>> created_;  // new DI text per plane
  std::set<std::string> taken_ids_;
  TextEdits edits_;
};

}  // namespace

// Returns the edited text and leaves the model as it was; a symbol missing from `laid_out` ends
// the call with a DocumentError.
std::string WriteBpmnText(const BpmnModel& model, const DiagramStore& laid_out) {
  return Writer(model, laid_out).Run();
}

}  // namespace kovdgm::host
