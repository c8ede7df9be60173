/*
 * Lays out a store of two diagrams that differ only in number, ids and modified mark, then
 * compares the result with the untouched input and with a run over one diagram. Each test builds
 * its own store and a scripted message box holding the answer the modified diagram will ask for.
 * LayOutDocument leaves the given store alone and returns the changed copy as laid_out, so both
 * can be compared after the call.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "api/document_file.h"
#include "api/lay_out_document.h"
#include "scripted_services.h"

namespace kovdgm::host {
namespace {

// The fixture's diagram twice: as number 1 and, with its ids moved by 100 so
// that they stay unique in the document, as number 2, marked modified.
DiagramStore TwoDiagrams() {
  DiagramStore store =
      DocumentFile::Load((std::filesystem::path(KOVDGM_FIXTURES_DIR) /
                          "no_lanes.json")
                             .string(),
                         DocumentFormat::kJson)
          .store();
  Diagram second = store.diagrams().front();
  second.number = 2;
  second.modified = true;
  // Links move along with the ids they name: an origin of 4 becomes 104, the new id of symbol 4. A
  // zero stays zero, as adding 100 would turn an absent end into a reference to symbol 100.
  for (Symbol& symbol : second.symbols) {
    symbol.id += 100;
    if (symbol.origin != 0) symbol.origin += 100;
    if (symbol.destination != 0) symbol.destination += 100;
  }
  store.diagrams().push_back(second);
  return store;
}

TEST(LayOutDocument, EveryDiagramInDocumentOrderEachAsIfAlone) {
  DiagramStore store = TwoDiagrams();
  testing::ScriptedMessageBox box({kAnswerYes});
  DocumentLayout all = LayOutDocument(store, {{}, 7}, box);
  ASSERT_EQ(all.diagrams.size(), 2u);
  EXPECT_EQ(all.diagrams[0].diagram, 1);
  EXPECT_EQ(all.diagrams[1].diagram, 2);
  EXPECT_TRUE(all.all_ok());
  EXPECT_TRUE(all.diagrams[0].saved && all.diagrams[1].saved);
  // Only the modified diagram asks; its answer is recorded with it.
  EXPECT_EQ(all.diagrams[0].question(), nullptr);
  ASSERT_NE(all.diagrams[1].question(), nullptr);
  EXPECT_EQ(all.diagrams[1].question()->answer, kAnswerYes);
  EXPECT_NE(*all.laid_out.FindDiagram(1), *store.FindDiagram(1));

  testing::ScriptedMessageBox alone_box({kAnswerYes});
  // Names only diagram 2 and keeps the 7 of the first run. Equal symbols then show that laying out
  // diagram 1 beforehand had no influence on diagram 2.
  DocumentLayout alone = LayOutDocument(store, {{2}, 7}, alone_box);
  ASSERT_EQ(alone.diagrams.size(), 1u);
  EXPECT_EQ(alone.laid_out.FindDiagram(2)->symbols,
            all.laid_out.FindDiagram(2)->symbols);
  EXPECT_EQ(*alone.laid_out.FindDiagram(1), *store.FindDiagram(1));
}

TEST(LayOutDocument, DeclinedAndUnknownDiagramsLeaveTheDocumentAsItWas) {
  DiagramStore store = TwoDiagrams();
  testing::ScriptedMessageBox box({kAnswerCancel});
  // Diagram 9 is not in the store, yet it gets its own entry, in the order asked for, with a
  // result that is not ok. A cancelled diagram 2 still counts as ok but is not saved.
  DocumentLayout layout = LayOutDocument(store, {{2, 9}, 7}, box);
  ASSERT_EQ(layout.diagrams.size(), 2u);
  EXPECT_TRUE(layout.diagrams[0].result.ok);
  EXPECT_FALSE(layout.diagrams[0].saved);
  EXPECT_EQ(layout.diagrams[0].question()->answer, kAnswerCancel);
  EXPECT_FALSE(layout.diagrams[1].result.ok);
  EXPECT_FALSE(layout.any_saved());
  EXPECT_EQ(layout.laid_out, store);
}

}  // namespace
}  // namespace kovdgm::host
