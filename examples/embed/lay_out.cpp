// Lays out a JSON or BPMN document with the public C++ API and draws the
// result: lay_out INPUT OUTPUT PICTURE.svg [SEED]
#include <cstdint>
#include <iostream>
#include <string>

#include "kovdgm/kovdgm.hpp"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: lay_out INPUT OUTPUT PICTURE.svg [SEED]\n";
    return 2;
  }
  try {
    kovdgm::Document document = kovdgm::Document::Load(argv[1]);
    kovdgm::LayoutOptions options;
    if (argc > 4) options.seed = std::stoull(argv[4]);
    kovdgm::LayoutReport report = kovdgm::LayOut(document, options);
    for (const kovdgm::DiagramResult& result : report.diagrams) {
      std::cout << "diagram " << result.diagram << ": "
                << (result.run.ok ? "laid out" : result.run.message) << "\n";
    }
    if (!report.ok()) return 1;
    document.Save(argv[2]);
    kovdgm::SaveSvg(document, document.diagrams().front().number, argv[3]);
  } catch (const kovdgm::DocumentError& error) {
    std::cerr << "lay_out: " << error.what() << "\n";
    return 3;
  }
  return 0;
}
