// Scripted platform services for tests: a message box that answers from a
// list and records what it showed, and random sources with a known stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kovdgm/host_model.h"

namespace kovdgm::testing {

struct ShownBox {
  std::string text;
  std::string title;
  int32_t style;
};

class ScriptedMessageBox : public MessageBox {
 public:
  // Answers in order; once they run out, every further box is answered OK.
  explicit ScriptedMessageBox(std::vector<int32_t> answers = {})
      : answers_(std::move(answers)) {}
  int32_t Show(const std::string& text, const std::string& title,
               int32_t style) override {
    shown_.push_back({text, title, style});
    if (next_ < answers_.size()) return answers_[next_++];
    return kAnswerOk;
  }
  const std::vector<ShownBox>& shown() const { return shown_; }

 private:
  std::vector<int32_t> answers_;
  size_t next_ = 0;
  std::vector<ShownBox> shown_;
};

// Hands out the given numbers in a cycle; counts reseed requests.
class SequenceRandomSource : public RandomSource {
 public:
  explicit SequenceRandomSource(std::vector<double> numbers)
      : numbers_(std::move(numbers)) {}
  double Next() override {
    double value = numbers_[next_];
    next_ = (next_ + 1) % numbers_.size();
    ++drawn_;
    return value;
  }
  void Reseed() override { ++reseeds_; }
  int reseeds() const { return reseeds_; }
  int drawn() const { return drawn_; }

 private:
  std::vector<double> numbers_;
  size_t next_ = 0;
  int reseeds_ = 0;
  int drawn_ = 0;
};

}  // namespace kovdgm::testing
