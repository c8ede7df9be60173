// CheckJson: the quality figures of a Document's diagrams, measured on the
// drawing its saved text holds, as the check command measures a file.
#include "kovdgm/quality.h"

#include <optional>

#include "api/document_access.h"
#include "document/document_quality.h"
#include "quality/quality_measure.h"

namespace kovdgm {

std::string CheckJson(const Document& document, int32_t diagram) {
  const host::DocumentFile& loaded = DocumentAccess::File(document);
  const host::DiagramStore& current = DocumentAccess::Current(document);
  if (current.diagrams().empty()) {
    throw DocumentError(document.name(), "", "the document holds no diagram");
  }
  if (diagram != 0) DiagramOf(document, diagram);
  // A laid-out document is measured as it would be saved: its text read
  // back, with the routes and label places the writer gave it.
  std::optional<host::DocumentFile> saved;
  if (!(current == loaded.store())) {
    saved.emplace(host::DocumentFile::Parse(loaded.Serialize(current),
                                            document.name(), loaded.format()));
  }
  const host::DocumentFile& measured = saved ? *saved : loaded;
  nlohmann::ordered_json diagrams = nlohmann::ordered_json::array();
  for (const host::Diagram& each : measured.store().diagrams()) {
    if (diagram != 0 && each.number != diagram) continue;
    const quality::QualityReport report = quality::MeasureQuality(
        host::DrawingAsItStands(measured, each.number));
    diagrams.push_back(host::CheckedDiagramJson(measured, each, report));
  }
  return host::CheckReportJson(document.name(), diagrams);
}

}  // namespace kovdgm
