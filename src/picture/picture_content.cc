// A diagram merged with the content of its expanded sub-processes.
#include "picture/picture_content.h"

#include <set>

namespace kovdgm::host {

Diagram DiagramWithContent(const DiagramStore& store, int32_t number) {
  Diagram picture = *store.FindDiagram(number);
  std::set<int32_t> merged{number};
  std::set<int32_t> ids;
  for (const Symbol& symbol : picture.symbols) ids.insert(symbol.id);
  // A diagram drawn inside a merged diagram's symbol joins; repeated until
  // none does, so that content of content joins too.
  for (bool grew = true; grew;) {
    grew = false;
    for (const Diagram& diagram : store.diagrams()) {
      if (diagram.inside == 0 || merged.count(diagram.number) || !ids.count(diagram.inside)) {
        continue;
      }
      merged.insert(diagram.number);
      for (const Symbol& symbol : diagram.symbols) {
        ids.insert(symbol.id);
        picture.symbols.push_back(symbol);
      }
      grew = true;
    }
  }
  return picture;
}

}  // namespace kovdgm::host
