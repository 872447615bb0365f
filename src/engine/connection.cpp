#include "engine/connection.h"

#include <stdexcept>

namespace devir {

Connection::~Connection() {
  // Members roll back and detach quietly in their destructors; the transaction goes first.
  transaction_.reset();
}

void Connection::Connect(const std::string& path, const db::ConnectParams& params) {
  Disconnect();
  path_ = path;
  params_ = params;
  database_ = db::Attachment::Open(path, params);
  ++generation_;
  transaction_ = std::make_unique<db::Transaction>(database_);
}

void Connection::Reconnect() {
  if (path_.empty()) throw std::logic_error("the connection was never made");
  Connect(path_, params_);
}

void Connection::Disconnect() {
  if (transaction_ && transaction_->Active()) transaction_->Rollback();
  transaction_.reset();
  if (database_.IsOpen()) {
    ++generation_;
    database_.Close();
  }
}

db::Attachment& Connection::Database() {
  if (!database_.IsOpen()) throw std::logic_error("no connection to " + path_);
  return database_;
}

db::Transaction& Connection::Transaction() {
  Database();
  if (!transaction_) transaction_ = std::make_unique<db::Transaction>(database_);
  if (!transaction_->Active()) transaction_->Start();
  return *transaction_;
}

void Connection::CommitRetaining() {
  Transaction().CommitRetaining();
  ++commits_;
}

void Connection::RollbackRetaining() { Transaction().RollbackRetaining(); }

}  // namespace devir
