// Reads of the source, one per key (an account), done ahead of their use on an attachment of
// their own (see ReadAhead), so that the database serves them while the run works on. Only for
// reads that nothing the run writes meanwhile changes: the second attachment sees what was
// committed. Without a second attachment the reads are done in turn on the run's own.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/connection.h"
#include "engine/read_ahead.h"

namespace devir {

template <class Result>
class SourceReadAhead {
 public:
  // Prepares what the reads need on a transaction and returns the read of one key.
  using Reader = std::function<Result(int)>;
  using MakeReader = std::function<Reader(db::Transaction&)>;

  SourceReadAhead(Connection& source, std::vector<int> keys, size_t window, MakeReader makeReader)
      : source_(source), makeReader_(std::move(makeReader)) {
    try {
      own_.Connect(source.Path(), source.Params());
      read_ = makeReader_(own_.Transaction());
    } catch (const std::runtime_error&) {
      read_ = nullptr;  // each key then meets the failure, if it lasts, on the run's attachment
      return;
    }
    ahead_.emplace(std::move(keys), window,
                   [this](const int& key) { return std::make_pair(key, read_(key)); });
  }

  // What was read for `key`, the next key of the list; rethrows the failure of its read.
  Result Of(int key) {
    if (!ahead_) {
      if (!read_) read_ = makeReader_(source_.Transaction());
      return read_(key);
    }
    auto [read, result] = ahead_->Take();
    if (read != key) throw std::logic_error("a read ahead taken for another key");
    return std::move(result);
  }

 private:
  Connection& source_;
  MakeReader makeReader_;
  Connection own_;
  Reader read_;
  // Last: its thread stops before the reader and the attachment it reads through go.
  std::optional<ReadAhead<int, std::pair<int, Result>>> ahead_;
};

}  // namespace devir
