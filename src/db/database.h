// RAII over the Firebird 3 OO API: attachments, transactions, prepared statements and cursors.
// A local path opens embedded (the engine in this process); "host:path" goes through a server.
// Every connection is dialect 3 with character set WIN1254; text is UTF-8 on our side.
// Failures throw DbError (code, SQL code, message).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/error.h"
#include "db/value.h"

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IMessageMetadata;
}  // namespace Firebird

namespace devir::db {

// How to attach: the server account and the connection's character set. The shell builds them
// from the settings (shell/server_account.h); this layer only passes them on.
struct ConnectParams {
  std::string user;
  std::string password;
  std::string charset = "WIN1254";
  // Page cache for the first attachment of a local database; 0: its own setting.
  int pageBuffers = 0;
  // For readers that must leave the records as they found them: the attachment does no garbage
  // collection (the engine still counts attachments and transactions in its header pages).
  bool noGarbageCollection = false;
};

// True for "host:path" (but not for a Windows drive letter such as "C:\x.fdb").
bool IsRemotePath(std::string_view database);

class Attachment {
 public:
  static Attachment Open(const std::string& database, const ConnectParams& params);
  // A new empty database of dialect 3 and default character set WIN1254.
  static Attachment Create(const std::string& database, const ConnectParams& params,
                           int pageSize = 8192);

  Attachment() = default;
  Attachment(Attachment&&) noexcept;
  Attachment& operator=(Attachment&&) noexcept;
  ~Attachment();

  const std::string& Database() const { return database_; }
  bool IsOpen() const { return handle_ != nullptr; }
  void Close();         // detaches; throws when the server refuses (open transactions)
  void DropDatabase();  // deletes the database file; the attachment is gone afterwards

  // One user name per attachment of the database as the server reports them (the server lists
  // duplicates for an administrator; embedded sees only this process's attachments).
  std::vector<std::string> AttachedUserNames();

  // Whether a column of a table is computed (read-only), cached per attachment.
  bool IsComputedColumn(const std::string& relation, const std::string& column);

  Firebird::IAttachment* Handle() const { return handle_; }

 private:
  explicit Attachment(Firebird::IAttachment* h, std::string database);
  static Attachment Connect(const std::string& database, const ConnectParams& params,
                            int createPageSize);  // 0: open an existing database
  Firebird::IAttachment* handle_ = nullptr;
  std::string database_;
  std::unordered_map<std::string, bool> computed_;  // "REL.COL" -> computed
};

// A transaction with "write", "nowait", "rec_version", "read_committed"; rolled back by the
// destructor when still active. A read-only one ("read", "concurrency") sees one snapshot of the
// database and cannot change it: for reports that must not write.
class Transaction {
 public:
  enum class Access { kReadWrite, kReadOnlySnapshot };
  explicit Transaction(db::Attachment& attachment, Access access = Access::kReadWrite);
  Transaction(Transaction&&) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();

  void Start();  // after commit/rollback; no-op while active
  void Commit();
  void Rollback();
  void CommitRetaining();
  void RollbackRetaining();
  bool Active() const { return handle_ != nullptr; }

  db::Attachment& Attachment() const { return *attachment_; }
  Firebird::ITransaction* Handle();  // starts when not active

  // One-shot helpers: prepare, bind positionally, run.
  void Execute(const std::string& sql, const std::vector<Value>& params = {});
  // First column of the first row, NULL when no row.
  Value QueryValue(const std::string& sql, const std::vector<Value>& params = {});

 private:
  db::Attachment* attachment_;
  Access access_ = Access::kReadWrite;
  Firebird::ITransaction* handle_ = nullptr;
};

struct Column {
  std::string name;      // the alias, as a cursor addresses it
  std::string relation;  // empty for an expression
  std::string field;     // the column's name in its relation
  unsigned type = 0;     // SQL_* of the wire message
  int subType = 0;
  int scale = 0;  // 0 or negative, as Firebird gives it
  unsigned length = 0;
  unsigned charset = 0;
  bool nullable = true;
  bool readOnly = false;  // an expression or a computed column
};

class Cursor;

class Statement {
 public:
  // Prepares `sql` on the transaction's attachment. ":NAME" markers may be used, several times
  // each; "?" markers are addressed by position.
  Statement(db::Transaction& transaction, std::string_view sql);
  Statement(Statement&&) noexcept;
  Statement& operator=(Statement&&) = delete;
  ~Statement();

  const std::string& Sql() const { return sql_; }
  size_t ParameterCount() const { return params_.size(); }
  bool HasParameter(std::string_view name) const;
  // A marker's name (upper case; empty for "?") and the value set for it, by position.
  const std::string& ParameterName(size_t position) const { return params_.at(position).name; }
  const Value& ParameterValue(size_t position) const { return params_.at(position).value; }
  // Sets every marker of that name (case-insensitive); throws when there is none.
  Statement& Set(std::string_view name, const Value& value);
  Statement& Set(size_t position, const Value& value);  // 0-based
  void ClearParameters();

  // Runs a statement that returns at most one row (DML, EXECUTE PROCEDURE, ... RETURNING).
  // Returns the output row, empty when the statement has none.
  std::vector<Value> Execute();
  // Opens the rows of a SELECT (or a selectable procedure).
  Cursor Open();

  const std::vector<Column>& Columns() const { return columns_; }
  // Marks a column of the rows read-only (case-insensitive name), so that copies built over the
  // statement's rows pass it over: a value the target computes itself. Throws when there is no
  // such column.
  void MarkReadOnly(std::string_view column);
  // Rows the last execute inserted, updated or deleted.
  uint64_t AffectedRows();
  bool IsDdl() const;
  bool IsSelect() const;

  db::Transaction& Transaction() const { return *transaction_; }

 private:
  friend class Cursor;
  struct Param {
    std::string name;
    Value value;
  };
  std::vector<unsigned char> BuildInput(Firebird::IMessageMetadata** meta);

  db::Transaction* transaction_;
  std::string sql_;
  Firebird::IStatement* handle_ = nullptr;
  unsigned statementType_ = 0;
  std::vector<Param> params_;
  std::vector<Column> columns_;
  struct Described {
    unsigned type, length, charset;
    int scale;
  };
  struct Slot {
    unsigned offset, nullOffset;
  };
  Firebird::IMessageMetadata* inMeta_ = nullptr;  // as the server described the markers
  Firebird::IMessageMetadata* outMeta_ = nullptr;
  std::vector<Described> described_;  // of the markers, read once at prepare
  std::vector<Slot> outSlots_;        // where each column sits in an output message
  unsigned outLength_ = 0;
  // The input message built for the last values' shapes, reused while they stay the same.
  Firebird::IMessageMetadata* boundMeta_ = nullptr;
  std::vector<unsigned> boundShape_;
  std::vector<Slot> boundSlots_;
  unsigned boundLength_ = 0;
};

// Rows of an opened statement. Values of the current row stay valid until the next fetch.
class Cursor {
 public:
  Cursor(Cursor&&) noexcept;
  Cursor& operator=(Cursor&&) = delete;
  ~Cursor();

  bool Next();  // false after the last row (the cursor is then closed)
  const std::vector<Column>& Columns() const { return statement_->columns_; }
  const Value& operator[](size_t index) const { return row_.at(index); }
  const Value& operator[](std::string_view name) const;
  // Index of a column by name (case-insensitive), or -1.
  int Find(std::string_view name) const;
  const std::vector<Value>& Row() const { return row_; }
  void Close();

 private:
  friend class Statement;
  Cursor(Statement& statement, Firebird::IResultSet* rs);
  Statement* statement_;
  Firebird::IResultSet* handle_;
  std::vector<unsigned char> buffer_;
  std::vector<Value> row_;
};

// All rows of a query, for small result sets.
std::vector<std::vector<Value>> QueryAll(Transaction& tr, const std::string& sql,
                                         const std::vector<Value>& params = {});

}  // namespace devir::db
