// What the routes of every corpus file keep to once laid out, stripped of
// its drawing and as drawn, read back from the BPMN the writer wrote: no
// flow through a node, no two flows on one line, no flow out of its own
// sub-process or through one, no two connections side by side as one
// doubled line, and gateway sides that tell in from out.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "corpus_files.h"
#include "document/document_file.h"
#include "document/lay_out_document.h"
#include "routes/connection_routes.h"

namespace kovdgm::host {
namespace {

// Answers yes to whatever it is asked, so that a layout that puts a question runs on unattended.
class YesBox : public MessageBox {
 public:
  int32_t Show(const std::string&, const std::string&, int32_t) override { return kAnswerYes; }
};

// Files may bind the BPMN namespaces to different prefixes or to none, so elements are told apart
// by what follows the colon: "bpmn:task" and "task" both give "task".
std::string LocalName(const char* name) {
  const std::string text = name;
  const size_t colon = text.find(':');
  return colon == std::string::npos ? text : text.substr(colon + 1);
}

// Two opposite corners in drawing units, with y growing downwards: y0 is the top and y1 the
// bottom.
struct Rect {
  double x0, y0, x1, y1;
};

// The written file as the checks need it: the model's nodes and flows and
// the drawing's shapes and edges, each drawing on its plane.
struct Written {
  // `parent` is the id of the nearest enclosing sub-process, and is empty for a node directly in a
  // process.
  struct Node {
    std::string type, parent, attached_to;
  };
  struct Flow {
    std::string type, source, target, parent;
  };
  // `plane` counts from 1 in the order the planes are read. Shapes and edges of different planes
  // are separate drawings, so their coordinates cannot be compared.
  struct Shape {
    Rect box;
    int plane;
    bool expanded;
  };
  struct Edge {
    std::vector<RoutePoint> points;
    int plane;
  };
  // All four maps are keyed by the id of the model element; shapes and edges take it from their
  // bpmnElement. A flow's line is therefore found by looking up the flow's own id in `edges`.
  std::map<std::string, Node> nodes;
  std::map<std::string, Flow> flows;
  std::map<std::string, Shape> shapes;
  std::map<std::string, Edge> edges;

  bool IsContainer(const std::string& id) const {
    const auto found = nodes.find(id);
    if (found == nodes.end()) return false;
    const std::string& type = found->second.type;
    return type == "subProcess" || type == "transaction" || type == "adHocSubProcess";
  }
  // True only if the element has a shape, so callers may use shapes.at(id) after it without a
  // further check.
  bool Expanded(const std::string& id) const {
    const auto found = shapes.find(id);
    return IsContainer(id) && found != shapes.end() && found->second.expanded;
  }
  // Follows the parent links outwards, leaving out `id` itself. For a task in sub-process B,
  // itself inside A, the result is {A, B}; for an unknown id or a top-level node it is empty.
  std::set<std::string> Ancestors(const std::string& id) const {
    std::set<std::string> out;
    for (auto at = nodes.find(id); at != nodes.end() && !at->second.parent.empty();
         at = nodes.find(at->second.parent)) {
      out.insert(at->second.parent);
    }
    return out;
  }
};

// Walks the whole element tree. `container` changes only on entering a sub-process kind, so
// elements such as the process itself pass on the one they were given.
void ReadModel(const pugi::xml_node& parent, const std::string& container, Written& out) {
  static const std::set<std::string> kNodes = {
      "task", "userTask", "serviceTask", "sendTask", "receiveTask", "manualTask",
      "businessRuleTask", "scriptTask", "callActivity", "subProcess", "adHocSubProcess",
      "transaction", "startEvent", "endEvent", "intermediateCatchEvent",
      "intermediateThrowEvent", "boundaryEvent", "exclusiveGateway", "inclusiveGateway",
      "parallelGateway", "complexGateway", "eventBasedGateway"};
  for (const pugi::xml_node& child : parent.children()) {
    const std::string type = LocalName(child.name());
    const std::string id = child.attribute("id").value();
    if (type == "BPMNDiagram") continue;
    if (kNodes.count(type) > 0) {
      out.nodes[id] = {type, container, child.attribute("attachedToRef").value()};
    } else if (type == "sequenceFlow" || type == "messageFlow" || type == "association") {
      out.flows[id] = {type, child.attribute("sourceRef").value(),
                       child.attribute("targetRef").value(), container};
    }
    // These are the same types IsContainer accepts, and the two lists must stay in step: with a
    // parent IsContainer does not know, RouteFaults would no longer check that flows stay inside
    // it.
    const bool holds = type == "subProcess" || type == "transaction" || type == "adHocSubProcess";
    ReadModel(child, holds ? id : container, out);
  }
}

// Reads the model first and then each plane of the drawing. Text that does not parse fails the
// expectation, but reading goes on.
Written Read(const std::string& text) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(text.c_str()));
  Written out;
  ReadModel(document.document_element(), "", out);
  int plane = 0;
  for (const pugi::xpath_node& found : document.select_nodes("//*[local-name()='BPMNPlane']")) {
    ++plane;
    for (const pugi::xml_node& item : found.node().children()) {
      const std::string type = LocalName(item.name());
      const std::string element = item.attribute("bpmnElement").value();
      if (type == "BPMNShape") {
        const pugi::xml_node bounds = item.find_child(
            [](const pugi::xml_node& n) { return LocalName(n.name()) == "Bounds"; });
        const double x = bounds.attribute("x").as_double(), y = bounds.attribute("y").as_double();
        // Of two shapes for one element (a file may draw one twice), the
        // first is the one the writer moves.
        out.shapes.try_emplace(element, Written::Shape{{x, y, x + bounds.attribute("width").as_double(),
                                y + bounds.attribute("height").as_double()},
                               plane,
                               std::string(item.attribute("isExpanded").value()) == "true"});
      } else if (type == "BPMNEdge") {
        Written::Edge edge{{}, plane};
        for (const pugi::xml_node& point : item.children()) {
          if (LocalName(point.name()) != "waypoint") continue;
          edge.points.push_back({point.attribute("x").as_double(), point.attribute("y").as_double()});
        }
        out.edges[element] = std::move(edge);
      }
    }
  }
  return out;
}

// Whether segment a-b passes through the inside of `r` shrunk by a unit.
bool Enters(RoutePoint a, RoutePoint b, const Rect& r) {
  // The unit taken off each side lets a line touch or graze the border. With a box from 0 to 100,
  // a level line at y 1 is still outside and one at y 2 is in.
  const Rect in{r.x0 + 1, r.y0 + 1, r.x1 - 1, r.y1 - 1};
  if (in.x0 >= in.x1 || in.y0 >= in.y1) return false;
  // Compares the segment's bounding box with the rectangle. That is exact for level and upright
  // segments; a slanted one may be reported though it only passes a corner.
  return std::max(a.x, b.x) > in.x0 && std::min(a.x, b.x) < in.x1 && std::max(a.y, b.y) > in.y0 &&
         std::min(a.y, b.y) < in.y1;
}

bool PassesThrough(const std::vector<RoutePoint>& points, const Rect& r) {
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    if (Enters(points[i], points[i + 1], r)) return true;
  }
  return false;
}

// The faults of one written file, each as a line naming what and where.
std::vector<std::string> RouteFaults(const Written& w) {
  std::vector<std::string> faults;
  for (const auto& [id, flow] : w.flows) {
    const auto edge = w.edges.find(id);
    // A flow without an edge, or with fewer than two points, has no line to check.
    if (flow.type != "sequenceFlow" || edge == w.edges.end() || edge->second.points.size() < 2) continue;
    const std::vector<RoutePoint>& points = edge->second.points;
    // A flow touches its own ends and runs within the sub-processes around them, so none of these
    // count as nodes in its way. The two checks further down cover what this leaves out.
    std::set<std::string> skip = {flow.source, flow.target};
    for (const std::string& end : {flow.source, flow.target}) {
      const std::set<std::string> above = w.Ancestors(end);
      skip.insert(above.begin(), above.end());
    }
    for (const auto& [node, shape] : w.shapes) {
      // Shapes whose element is not among the nodes read, such as pools and lanes, may be crossed.
      if (shape.plane != edge->second.plane || skip.count(node) > 0 || w.nodes.count(node) == 0) {
        continue;
      }
      if (PassesThrough(points, shape.box)) faults.push_back(id + " runs through " + node);
    }
    for (const std::string& end : {flow.source, flow.target}) {
      const std::string& other = end == flow.source ? flow.target : flow.source;
      // A flow between an expanded sub-process and something outside it should meet its border and
      // not cross its inside. When the other end lies within the sub-process, the line has to run
      // inside, so that case is left out.
      if (w.Expanded(end) && w.Ancestors(other).count(end) == 0 &&
          PassesThrough(points, w.shapes.at(end).box)) {
        faults.push_back(id + " runs through its own sub-process " + end);
      }
    }
    if (!flow.parent.empty() && w.Expanded(flow.parent)) {
      const Rect& box = w.shapes.at(flow.parent).box;
      for (const RoutePoint& p : points) {
        if (p.x < box.x0 - 1 || p.x > box.x1 + 1 || p.y < box.y0 - 1 || p.y > box.y1 + 1) {
          faults.push_back(id + " leaves its sub-process " + flow.parent);
          // One point outside is enough; stopping here gives one fault per flow.
          break;
        }
      }
    }
  }
  return faults;
}

// Sequence flows of different ends on one line for more than a unit, and
// connections side by side 0.5 to 6 units apart for more than 10 units.
std::vector<std::string> LineFaults(const Written& w) {
  // One level or upright piece of a connection: `at` is the coordinate it keeps, y for a level
  // piece and x for an upright one, and `lo` to `hi` is its extent along the other axis.
  struct Run {
    double at, lo, hi;
    std::string id;
    bool sequence;
  };
  std::map<std::pair<int, bool>, std::vector<Run>> runs;  // (plane, vertical)
  for (const auto& [id, edge] : w.edges) {
    const auto flow = w.flows.find(id);
    const bool sequence = flow != w.flows.end() && flow->second.type == "sequenceFlow";
    for (size_t i = 0; i + 1 < edge.points.size(); ++i) {
      const RoutePoint a = edge.points[i], b = edge.points[i + 1];
      // Coordinates less than half a unit apart count as equal. Slanted pieces, and those no
      // longer than half a unit, fall through both branches and are not compared.
      if (std::abs(a.y - b.y) < 0.5 && std::abs(a.x - b.x) > 0.5) {
        runs[{edge.plane, false}].push_back({a.y, std::min(a.x, b.x), std::max(a.x, b.x), id, sequence});
      } else if (std::abs(a.x - b.x) < 0.5 && std::abs(a.y - b.y) > 0.5) {
        runs[{edge.plane, true}].push_back({a.x, std::min(a.y, b.y), std::max(a.y, b.y), id, sequence});
      }
    }
  }
  // A set, so that a pair meeting in several places does not repeat the same line.
  std::set<std::string> faults;
  for (auto& [key, list] : runs) {
    // The inner loop depends on this order: once a run lies more than 6 units further on, all
    // later ones do too, and it can stop.
    std::sort(list.begin(), list.end(), [](const Run& x, const Run& y) { return x.at < y.at; });
    for (size_t i = 0; i < list.size(); ++i) {
      for (size_t k = i + 1; k < list.size() && list[k].at - list[i].at <= 6; ++k) {
        const Run& x = list[i];
        const Run& y = list[k];
        if (x.id == y.id) continue;
        const double overlap = std::min(x.hi, y.hi) - std::max(x.lo, y.lo);
        const double apart = y.at - x.at;
        // Level runs at y 100 from x 0 to 50 and at y 103 from x 30 to 80 are 3 apart and overlap
        // by 20, so they count as doubled.
        if (apart > 0.5 && overlap > 10) faults.insert(x.id + " and " + y.id + " run doubled");
        const auto fx = w.flows.find(x.id), fy = w.flows.find(y.id);
        // Flows with a node in common may share a line, as two leaving one gateway or two entering
        // one merge do. All four pairings of ends are compared, so A to B and B to C are let off
        // as well.
        if (x.sequence && y.sequence && apart <= 1 && overlap > 1 && fx != w.flows.end() &&
            fy != w.flows.end() && fx->second.source != fy->second.source &&
            fx->second.target != fy->second.target && fx->second.source != fy->second.target &&
            fx->second.target != fy->second.source) {
          faults.insert(x.id + " and " + y.id + " share a line");
        }
      }
    }
  }
  return {faults.begin(), faults.end()};
}

// Gateways whose sides take flows the wrong way, or both ways on one side.
std::vector<std::string> GatewayFaults(const Written& w) {
  // Tells the side from the direction of the piece next to the gateway: a level piece towards
  // larger x is on the right, and an upright one towards larger y is at the bottom. `next` is the
  // neighbouring point seen from the gateway's end, so for an incoming flow it is the last but
  // one.
  const auto side = [](RoutePoint end, RoutePoint next) {
    if (std::abs(end.y - next.y) < 0.5) return next.x > end.x ? "right" : "left";
    return next.y > end.y ? "bottom" : "top";
  };
  // Gateway id, then side, then the ways ("in", "out") in which flows use that side.
  std::map<std::string, std::map<std::string, std::set<std::string>>> uses;
  for (const auto& [id, flow] : w.flows) {
    const auto edge = w.edges.find(id);
    if (flow.type != "sequenceFlow" || edge == w.edges.end() || edge->second.points.size() < 2) continue;
    const std::vector<RoutePoint>& p = edge->second.points;
    const auto gateway = [&](const std::string& node) {
      const auto found = w.nodes.find(node);
      return found != w.nodes.end() && found->second.type.find("Gateway") != std::string::npos;
    };
    if (gateway(flow.source)) uses[flow.source][side(p[0], p[1])].insert("out");
    if (gateway(flow.target)) uses[flow.target][side(p.back(), p[p.size() - 2])].insert("in");
  }
  std::vector<std::string> faults;
  for (const auto& [gateway, sides] : uses) {
    for (const auto& [where, ways] : sides) {
      // The left side is for flows in and the right for flows out. Top and bottom may serve
      // either, but not both at once.
      if (ways.size() > 1 || (where == std::string("left") && ways.count("out") > 0) ||
          (where == std::string("right") && ways.count("in") > 0)) {
        faults.push_back(gateway + ": flows the wrong way on its " + where);
      }
    }
  }
  return faults;
}

// No lines give an empty string, so comparing with "" passes exactly when there are no faults, and
// a failure prints all of them at once.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "\n  " + line;
  return out;
}

// Each file goes through twice, since a layout without a drawing has no old positions to start
// from. Every pass parses, lays out, serializes and reads back, so the checks see the coordinates
// as written. They are expectations and not assertions, so one faulty file does not keep the rest
// from being checked.
TEST(CorpusRoutes, KeepOffNodesOffEachOtherAndInsideTheirSubProcesses) {
  for (const std::filesystem::path& path : testing::CorpusFiles()) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    for (const bool stripped : {true, false}) {
      const std::string name =
          path.filename().string() + (stripped ? ", stripped of its drawing" : ", as drawn");
      const DocumentFile document = DocumentFile::Parse(
          stripped ? testing::WithoutDrawing(text.str()) : text.str(), name, DocumentFormat::kBpmn);
      YesBox box;
      // Scored as the file will be written, as the command and the public
      // interface lay out a BPMN document.
      LayoutSettings settings{{}, 1};
      settings.scored_as_written_by = &document;
      const DocumentLayout layout = LayOutDocument(document.store(), settings, box);
      const Written written = Read(document.Serialize(layout.laid_out));
      EXPECT_EQ(Joined(RouteFaults(written)), "") << name;
      EXPECT_EQ(Joined(LineFaults(written)), "") << name;
      EXPECT_EQ(Joined(GatewayFaults(written)), "") << name;
    }
  }
}

}  // namespace
}  // namespace kovdgm::host
