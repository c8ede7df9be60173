// Assigning the elements of a read BPMN file to store diagrams by plane and
// by expanded sub-process.
#include "bpmn/bpmn_diagrams.h"

#include <map>

#include "bpmn/bpmn_elements.h"

namespace kovdgm::host {
namespace {

// In a file without DI, a sub-process of more flow nodes than this is drawn
// collapsed, its content on a drill-down plane of its own, as modelling
// tools draw large sub-processes; a smaller one is drawn open in its parent.
// One whose content a flow or association links to anything outside stays
// open: an edge is drawn on one plane, where both its ends must be.
constexpr int kMostNodesDrawnOpen = 5;

class DiagramAssigner {
 public:
  explicit DiagramAssigner(BpmnModel& model) : m_(model) {}

  void Run() {
    ClaimPlanes();
    for (size_t i = 0; i < m_.elements.size(); ++i) AssignElement(static_cast<int>(i));
  }

 private:
  BpmnElement& At(int index) { return m_.elements[static_cast<size_t>(index)]; }
  const BpmnElement& At(int index) const { return m_.elements[static_cast<size_t>(index)]; }

  int32_t AddDiagram(int plane, int subprocess) {
    int32_t number = static_cast<int32_t>(m_.diagrams.size()) + 1;
    m_.diagrams.push_back(DiagramSource{number, plane, subprocess});
    return number;
  }

  // A collaboration's diagram also draws the processes of its participants.
  void Claim(int container, int32_t number) {
    diagram_of_container_[container] = number;
    if (At(container).kind != BpmnKind::kCollaboration) return;
    for (const BpmnElement& element : m_.elements) {
      if (element.kind != BpmnKind::kParticipant || element.container != container) continue;
      int process = m_.FindElement(element.node.attribute("processRef").value());
      if (process >= 0 && !diagram_of_container_.count(process)) {
        diagram_of_container_[process] = number;
      }
    }
  }

  void ClaimPlanes() {
    for (size_t p = 0; p < m_.planes.size(); ++p) {
      int root = m_.planes[p].root;
      if (root < 0) continue;
      const BpmnElement& element = At(root);
      if (!element.is_container) {
        m_.Warn(m_.planes[p].plane_node, "draws " + std::string(element.tag) + " \"" + element.id +
                                             "\", which holds no diagram: ignored");
      } else if (diagram_of_container_.count(root)) {
        m_.Warn(m_.planes[p].plane_node, "draws \"" + element.id + "\" a second time: ignored");
      } else {
        Claim(root, AddDiagram(static_cast<int>(p), -1));
      }
    }
    ClaimProcessesDrawnElsewhere();
    if (m_.diagrams.empty()) {
      without_di_ = true;
      ClaimMissingPlanes();
    }
  }

  // No plane that draws anything: the file is read as one without DI, with
  // a plane to be made for each collaboration and for each process that no
  // participant draws. Collaborations come first, so that a viewer opens the
  // file on the whole picture rather than on a side process; the processes
  // follow in document order.
  void ClaimMissingPlanes() {
    for (bool collaborations : {true, false}) {
      for (size_t i = 0; i < m_.elements.size(); ++i) {
        const BpmnElement& element = m_.elements[i];
        bool wanted = collaborations
                          ? element.kind == BpmnKind::kCollaboration
                          : element.kind == BpmnKind::kProcess && element.participant < 0;
        if (!wanted) continue;
        BpmnPlane plane;
        plane.root = static_cast<int>(i);
        m_.planes.push_back(plane);
        Claim(plane.root, AddDiagram(static_cast<int>(m_.planes.size()) - 1, -1));
      }
    }
  }

  // The diagram on whose plane some element of `process` is drawn, 0 for none.
  int32_t DiagramDrawing(int process, const std::map<int, int32_t>& diagram_of_plane) const {
    for (const BpmnElement& element : m_.elements) {
      if (element.container != process) continue;
      for (const auto& [plane, number] : diagram_of_plane) {
        if (m_.ShapeIn(plane, element.id) >= 0) return number;
      }
    }
    return 0;
  }

  // A process that no plane or participant names, but whose content is
  // drawn on some plane, joins that plane's diagram (lanes drawn without a
  // pool, for one).
  void ClaimProcessesDrawnElsewhere() {
    std::map<int, int32_t> diagram_of_plane;
    for (const DiagramSource& diagram : m_.diagrams) {
      diagram_of_plane.emplace(diagram.plane, diagram.number);
    }
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      int process = static_cast<int>(i);
      if (At(process).kind != BpmnKind::kProcess || diagram_of_container_.count(process)) continue;
      int32_t found = DiagramDrawing(process, diagram_of_plane);
      if (found != 0) Claim(process, found);
    }
  }

  // True when `element` lies inside `container`, at any depth.
  bool Within(int element, int container) const {
    for (int at = At(element).container; at >= 0; at = At(at).container) {
      if (at == container) return true;
    }
    return false;
  }

  bool LinkedOutside(int container) const {
    for (const BpmnElement& element : m_.elements) {
      if (element.kind != BpmnKind::kConnection || element.source < 0 || element.target < 0) {
        continue;
      }
      if (Within(element.source, container) != Within(element.target, container)) return true;
    }
    return false;
  }

  int FlowNodeCount(int container) const {
    int count = 0;
    for (const BpmnElement& element : m_.elements) {
      if (element.container == container && element.kind == BpmnKind::kFlowNode) ++count;
    }
    return count;
  }

  // A plane of its own for a sub-process drawn collapsed: its diagram is
  // laid out like a process's, and the sub-process is a task-sized box in
  // its parent.
  void ClaimDrillDown(int index) {
    BpmnPlane plane;
    plane.root = index;
    m_.planes.push_back(plane);
    At(index).drill_down = true;
    Claim(index, AddDiagram(static_cast<int>(m_.planes.size()) - 1, -1));
  }

  bool HasContent(int container) const {
    for (const BpmnElement& element : m_.elements) {
      if (element.container == container &&
          (element.kind == BpmnKind::kFlowNode || element.kind == BpmnKind::kArtifact)) {
        return true;
      }
    }
    return false;
  }

  // An expanded sub-process is drawn open (isExpanded) or, without any
  // shape, has content of its own; a collapsed one shows only its box.
  void DecideSubProcess(int index) {
    BpmnElement& sub = At(index);
    int plane = m_.PlaneOfDiagram(sub.diagram);
    int shape = m_.ShapeIn(plane, sub.id);
    bool has_content = HasContent(index);
    if (shape >= 0) {
      sub.expanded = std::string(m_.di[static_cast<size_t>(shape)].node.attribute("isExpanded")
                                     .value()) == "true";
    } else if (without_di_ && FlowNodeCount(index) > kMostNodesDrawnOpen &&
               !LinkedOutside(index)) {
      ClaimDrillDown(index);
      return;
    } else {
      sub.expanded = has_content;
    }
    if (sub.expanded) {
      Claim(index, AddDiagram(plane, index));
    } else if (has_content) {
      m_.Warn(sub.node, "is collapsed and has no plane of its own: its content is not laid out");
    }
  }

  // Document order puts a sub-process before its content, so its own
  // diagram is known by the time the content is met.
  void AssignElement(int index) {
    BpmnElement& element = At(index);
    if (element.kind == BpmnKind::kCollaboration || element.kind == BpmnKind::kProcess) {
      if (!diagram_of_container_.count(index) && HasContent(index)) {
        m_.Warn(element.node, "is drawn in no diagram: not laid out");
      }
      return;
    }
    auto found = diagram_of_container_.find(element.container);
    if (found == diagram_of_container_.end()) return;
    element.diagram = found->second;
    if (IsSubProcessTag(element.tag) && !diagram_of_container_.count(index)) {
      DecideSubProcess(index);
    }
  }

  BpmnModel& m_;
  std::map<int, int32_t> diagram_of_container_;
  bool without_di_ = false;
};

}  // namespace

void AssignDiagrams(BpmnModel& model) { DiagramAssigner(model).Run(); }

}  // namespace kovdgm::host
