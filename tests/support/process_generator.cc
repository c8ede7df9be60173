// Builds the flow graph first (a main line of tasks with exclusive splits
// and back loops), then writes it as BPMN XML and as a dot graph.
#include "process_generator.h"

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace kovdgm::testing {
namespace {

enum class Kind { kStart, kTask, kGateway, kEnd };

// A node is known by its index in nodes_, which also gives its id in both outputs: index 3 is
// "n3".
struct Node {
  Kind kind;
  int lane;
};

struct Flow {
  int from;
  int to;
};

// Build is to be called once, before nodes and flows are read; the writers below then work from
// the same lists, so ids agree between the BPMN and the dot text.
class ProcessBuilder {
 public:
  explicit ProcessBuilder(const ProcessOptions& options)
      : options_(options), random_(options.seed) {}

  // `last` is the open end of the main line, to which the next piece is connected. Tasks are
  // counted rather than nodes, so events and gateways come on top of the requested activities.
  void Build() {
    int last = Add(Kind::kStart);
    int tasks = 0;
    while (tasks < options_.activities) {
      // A split places at least one task on each of its two branches, so two must still be due.
      if (tasks + 2 <= options_.activities && Chance(options_.branch_chance)) {
        last = AddSplit(last, tasks);
        continue;
      }
      const int task = Add(Kind::kTask);
      Connect(last, task);
      ++tasks;
      last = task;
      // The chance is drawn before the index is tested, so it uses up a draw for early tasks too.
      // From index 3 on, an earlier task exists to go back to.
      if (Chance(options_.back_loop_chance) && task > 2) {
        const int gateway = Add(Kind::kGateway);
        Connect(task, gateway);
        Connect(gateway, EarlierTask(task));
        // The main line goes on from the gateway, which thus has one way back and one way on.
        last = gateway;
      }
    }
    Connect(last, Add(Kind::kEnd));
  }

  const std::vector<Node>& nodes() const { return nodes_; }
  const std::vector<Flow>& flows() const { return flows_; }

 private:
  // The standard leaves the distributions' algorithms to the library, so a seed repeats its
  // process with the same library but may give another one elsewhere.
  bool Chance(double p) {
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < p;
  }

  // Nodes stay in the current lane until a change is drawn, and the draw may pick the same lane
  // again. With one lane or none, everything is in lane 0 and no draw is used.
  int NextLane() {
    if (options_.lanes <= 1) return 0;
    if (Chance(options_.lane_change_chance)) {
      lane_ = std::uniform_int_distribution<int>(0, options_.lanes - 1)(random_);
    }
    return lane_;
  }

  int Add(Kind kind) {
    nodes_.push_back({kind, NextLane()});
    return static_cast<int>(nodes_.size()) - 1;
  }

  void Connect(int from, int to) { flows_.push_back({from, to}); }

  // An exclusive split after `last` into two branches of one or two tasks
  // each, joined again; returns the join.
  int AddSplit(int last, int& tasks) {
    const int split = Add(Kind::kGateway);
    Connect(last, split);
    std::vector<int> ends;
    for (int branch = 0; branch < 2; ++branch) {
      int previous = split;
      // A branch takes two tasks only when at least three are due, so the first leaves one for the
      // second. With 5 activities and 2 placed, the first may take two and the second then gets
      // one.
      const int length = tasks + 2 < options_.activities && Chance(0.5) ? 2 : 1;
      for (int i = 0; i < length && tasks < options_.activities; ++i) {
        const int task = Add(Kind::kTask);
        Connect(previous, task);
        previous = task;
        // `tasks` is the caller's own counter, which is how Build learns what the split used.
        ++tasks;
      }
      ends.push_back(previous);
    }
    const int join = Add(Kind::kGateway);
    for (int end : ends) Connect(end, join);
    return join;
  }

  // Index 0 is the start event, so draws begin at 1, and `before` must be at least 2 for the range
  // to hold. Gateways are drawn again; after eight misses the loop goes back to `before` itself.
  int EarlierTask(int before) {
    for (int tries = 0; tries < 8; ++tries) {
      const int candidate =
          std::uniform_int_distribution<int>(1, before - 1)(random_);
      if (nodes_[candidate].kind == Kind::kTask) return candidate;
    }
    return before;
  }

  const ProcessOptions& options_;
  std::mt19937_64 random_;
  std::vector<Node> nodes_;
  std::vector<Flow> flows_;
  int lane_ = 0;
};

std::string NodeId(int index) { return "n" + std::to_string(index); }
std::string FlowId(int index) { return "f" + std::to_string(index); }

const char* ElementName(Kind kind) {
  switch (kind) {
    case Kind::kStart:
      return "startEvent";
    case Kind::kTask:
      return "task";
    case Kind::kGateway:
      return "exclusiveGateway";
    default:
      return "endEvent";
  }
}

// Goes through all nodes once for each lane. A lane that got no nodes is still written, without
// references.
std::string LaneSet(const ProcessBuilder& builder, int lanes) {
  if (lanes == 0) return "";
  std::string xml = "    <laneSet id=\"lanes\">\n";
  for (int lane = 0; lane < lanes; ++lane) {
    xml += "      <lane id=\"lane" + std::to_string(lane) + "\" name=\"Lane " +
           std::to_string(lane + 1) + "\">\n";
    for (size_t i = 0; i < builder.nodes().size(); ++i) {
      if (builder.nodes()[i].lane == lane) {
        xml += "        <flowNodeRef>" + NodeId(static_cast<int>(i)) +
               "</flowNodeRef>\n";
      }
    }
    xml += "      </lane>\n";
  }
  return xml + "    </laneSet>\n";
}

std::string Bpmn(const ProcessBuilder& builder, int lanes) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<definitions xmlns=\"http://www.omg.org/spec/BPMN/20100524/MODEL\" "
      "id=\"generated\" targetNamespace=\"http://example.org/generated\">\n";
  // The pool exists only to carry the lanes; its processRef must match the id of the process
  // element below.
  if (lanes > 0) {
    xml += "  <collaboration id=\"collaboration\">\n"
           "    <participant id=\"pool\" name=\"Generated\" "
           "processRef=\"process\"/>\n  </collaboration>\n";
  }
  xml += "  <process id=\"process\" isExecutable=\"false\">\n";
  xml += LaneSet(builder, lanes);
  for (size_t i = 0; i < builder.nodes().size(); ++i) {
    const Node& node = builder.nodes()[i];
    xml += std::string("    <") + ElementName(node.kind) + " id=\"" +
           NodeId(static_cast<int>(i)) + "\" name=\"" + ElementName(node.kind) +
           " " + std::to_string(i) + "\"/>\n";
  }
  for (size_t i = 0; i < builder.flows().size(); ++i) {
    const Flow& flow = builder.flows()[i];
    xml += "    <sequenceFlow id=\"" + FlowId(static_cast<int>(i)) +
           "\" sourceRef=\"" + NodeId(flow.from) + "\" targetRef=\"" +
           NodeId(flow.to) + "\"/>\n";
  }
  return xml + "  </process>\n</definitions>\n";
}

std::string Dot(const ProcessBuilder& builder, int lanes) {
  std::string dot = "digraph process {\n  rankdir=LR;\n  node [shape=box];\n";
  // Without lanes one pass still runs and writes all nodes at the top level, outside any subgraph.
  for (int lane = 0; lane < std::max(lanes, 1); ++lane) {
    if (lanes > 0) {
      // Graphviz draws a frame around a subgraph only if its name starts with "cluster".
      dot += "  subgraph cluster_lane" + std::to_string(lane) +
             " {\n    label=\"Lane " + std::to_string(lane + 1) + "\";\n";
    }
    for (size_t i = 0; i < builder.nodes().size(); ++i) {
      if (lanes > 0 && builder.nodes()[i].lane != lane) continue;
      const Kind kind = builder.nodes()[i].kind;
      dot += "    " + NodeId(static_cast<int>(i)) +
             (kind == Kind::kTask      ? " [label=\"task\"];\n"
              : kind == Kind::kGateway ? " [shape=diamond,label=\"\"];\n"
                                       : " [shape=circle,label=\"\"];\n");
    }
    if (lanes > 0) dot += "  }\n";
  }
  for (const Flow& flow : builder.flows()) {
    dot += "  " + NodeId(flow.from) + " -> " + NodeId(flow.to) + ";\n";
  }
  return dot + "}\n";
}

}  // namespace

GeneratedProcess GenerateProcess(const ProcessOptions& options) {
  if (options.activities < 1) {
    throw std::invalid_argument("ProcessOptions.activities must be 1 or more");
  }
  if (options.lanes < 0) {
    throw std::invalid_argument("ProcessOptions.lanes must be 0 or more");
  }
  // The builder keeps a reference to the options, not a copy, so they must outlive it; here both
  // last for the whole call.
  ProcessBuilder builder(options);
  builder.Build();
  GeneratedProcess process;
  process.bpmn = Bpmn(builder, options.lanes);
  process.dot = Dot(builder, options.lanes);
  process.nodes = static_cast<int>(builder.nodes().size());
  process.flows = static_cast<int>(builder.flows().size());
  return process;
}

}  // namespace kovdgm::testing
