// FNV-1a over the diagram's model, field by field, each field ended so that
// ("ab", "c") and ("a", "bc") hash apart.
#include "document/model_seed.h"

#include <string_view>

namespace kovdgm::host {
namespace {

class ModelHash {
 public:
  void Add(std::string_view text) {
    for (unsigned char c : text) Byte(c);
    Byte(0xff);  // no UTF-8 text holds this byte: it ends the field
  }
  void Add(int64_t value) {
    for (int shift = 0; shift < 64; shift += 8) {
      Byte(static_cast<unsigned char>(static_cast<uint64_t>(value) >> shift));
    }
  }
  // The 53 high bits, the better mixed ones of FNV-1a.
  uint64_t Seed() const { return hash_ >> 11; }

 private:
  void Byte(unsigned char c) { hash_ = (hash_ ^ c) * 1099511628211ULL; }
  uint64_t hash_ = 14695981039346656037ULL;
};

}  // namespace

uint64_t ModelSeed(const Diagram& diagram) {
  ModelHash hash;
  hash.Add(int64_t{diagram.number});
  hash.Add(diagram.name);
  for (const Symbol& symbol : diagram.symbols) {
    hash.Add(int64_t{symbol.id});
    hash.Add(int64_t{symbol.type});
    hash.Add(symbol.name);
    hash.Add(int64_t{symbol.origin});
    hash.Add(int64_t{symbol.destination});
    hash.Add(int64_t{symbol.pool});
    hash.Add(int64_t{symbol.crosses_pools ? 1 : 0});
  }
  return hash.Seed();
}

}  // namespace kovdgm::host
