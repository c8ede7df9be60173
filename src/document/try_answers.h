// The message boxes of a diagram's runs: one that records what it passes on,
// and the answers that the tries of one diagram share, asked on the
// caller's thread only.
#ifndef KOVDGM_DOCUMENT_TRY_ANSWERS_H_
#define KOVDGM_DOCUMENT_TRY_ANSWERS_H_

#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "document/lay_out_document.h"
#include "kovdgm/application.h"

namespace kovdgm::host {

// Passes every message on to the caller's box and keeps what was shown.
class RecordingMessageBox : public MessageBox {
 public:
  RecordingMessageBox(MessageBox& inner, std::vector<ShownMessage>& shown)
      : inner_(inner), shown_(shown) {}

  int32_t Show(const std::string& text, const std::string& title,
               int32_t style) override {
    int32_t answer = inner_.Show(text, title, style);
    shown_.push_back(ShownMessage{text, title, style, answer});
    return answer;
  }

 private:
  MessageBox& inner_;
  std::vector<ShownMessage>& shown_;
};

// The answers of the tries of one diagram. The caller's box is shown
// messages on the caller's thread only: a try on another thread hands its
// question over and waits while the caller's thread (in Serve) asks it.
// Each distinct question is asked once, whichever try asks first, and every
// try gets its answer (or what the caller's box threw); other messages are
// answered OK here and shown later for the kept try only.
class SharedAnswers {
 public:
  explicit SharedAnswers(MessageBox& inner) : inner_(inner) {}

  int32_t Answer(const std::string& text, const std::string& title, int32_t style) {
    if (style != kStyleYesNoCancelQuestion) return kAnswerOk;
    Question question = std::make_tuple(text, title, style);
    std::unique_lock<std::mutex> lock(mutex_);
    if (std::this_thread::get_id() == caller_ && replies_.count(question) == 0) {
      lock.unlock();
      Reply reply = Ask(question);
      lock.lock();
      replies_.emplace(question, reply);
      changed_.notify_all();
    } else if (replies_.count(question) == 0 && asked_.insert(question).second) {
      pending_.push_back(question);
      changed_.notify_all();
    }
    changed_.wait(lock, [&] { return replies_.count(question) != 0; });
    const Reply& reply = replies_.at(question);
    if (reply.error) std::rethrow_exception(reply.error);
    return reply.answer;
  }

  // A try's thread begins and ends its share of the tries.
  void Begin() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++working_;
  }
  void End() {
    std::lock_guard<std::mutex> lock(mutex_);
    --working_;
    changed_.notify_all();
  }

  // On the caller's thread while the tries run: asks each question handed
  // over, until no try's thread is left.
  void Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      changed_.wait(lock, [&] { return !pending_.empty() || working_ == 0; });
      if (pending_.empty()) return;
      const Question question = pending_.front();
      pending_.erase(pending_.begin());
      if (replies_.count(question) != 0) continue;
      lock.unlock();
      Reply reply = Ask(question);
      lock.lock();
      replies_.emplace(question, reply);
      changed_.notify_all();
    }
  }

  // Shows the kept try's messages that were not questions.
  void ShowWarnings(const std::vector<ShownMessage>& messages) {
    for (const ShownMessage& message : messages) {
      if (!message.is_question()) inner_.Show(message.text, message.title, message.style);
    }
  }

 private:
  using Question = std::tuple<std::string, std::string, int32_t>;
  struct Reply {
    int32_t answer = 0;
    std::exception_ptr error;
  };

  Reply Ask(const Question& question) {
    Reply reply;
    try {
      reply.answer = inner_.Show(std::get<0>(question), std::get<1>(question),
                                 std::get<2>(question));
    } catch (...) {
      reply.error = std::current_exception();
    }
    return reply;
  }

  MessageBox& inner_;
  const std::thread::id caller_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t working_ = 0;
  std::vector<Question> pending_;
  std::set<Question> asked_;
  std::map<Question, Reply> replies_;
};

class TryMessageBox : public MessageBox {
 public:
  TryMessageBox(SharedAnswers& answers, std::vector<ShownMessage>& shown)
      : answers_(answers), shown_(shown) {}

  int32_t Show(const std::string& text, const std::string& title,
               int32_t style) override {
    const int32_t answer = answers_.Answer(text, title, style);
    shown_.push_back(ShownMessage{text, title, style, answer});
    return answer;
  }

 private:
  SharedAnswers& answers_;
  std::vector<ShownMessage>& shown_;
};

}  // namespace kovdgm::host

#endif  // KOVDGM_DOCUMENT_TRY_ANSWERS_H_
