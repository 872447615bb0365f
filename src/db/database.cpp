/*
 * Wraps the Firebird OO API in owning handles. An Attachment opens or creates a database, a
 * Transaction runs on it, and a Statement prepared in that transaction opens Cursors over its
 * rows. Every engine call goes through fb::CallOn, and all text is converted between UTF-8 and
 * WIN1254 at the boundary. Input messages are built from the bound Values on each execution, with
 * their metadata cached while the value shapes stay the same. Output rows are decoded column by
 * column, and BLOBs are read in full. Destructors end handles without throwing, while Close,
 * Commit and similar methods throw.
 */
#include "db/database.h"

#include <ibase.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "db/charset.h"
#include "db/fb.h"
#include "db/sql_text.h"
#include "db/statement_profile.h"

namespace devir::db {

using Firebird::IMessageMetadata;
using Firebird::ThrowStatusWrapper;

namespace {

// Character set ID under which text and BLOB data is raw bytes. Such data is returned as Bytes and
// never converted.
constexpr unsigned kCharsetOctets = 1;

// CHAR values come back padded with spaces to their declared length, so a CHAR(5) holding ab is
// read as ab.
std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Builds the parameter block shared by attach and create. Connect appends the create-only tags
// afterwards.
fb::Builder ConnectionDpb(ThrowStatusWrapper* st, const std::string& database,
                          const ConnectParams& p) {
  fb::Builder dpb(st, Firebird::IXpbBuilder::DPB);
  // Paths are UTF-8 on our side ("şirket/demo.fdb"); without this the engine reads them in the
  // connection's character set and cannot transliterate them.
  dpb->insertTag(st, isc_dpb_utf8_filename);
  // An empty user or password is left out of the block, not sent as an empty string.
  if (!p.user.empty()) dpb->insertString(st, isc_dpb_user_name, p.user.c_str());
  if (!p.password.empty()) dpb->insertString(st, isc_dpb_password, p.password.c_str());
  dpb->insertString(st, isc_dpb_lc_ctype, p.charset.c_str());
  dpb->insertInt(st, isc_dpb_sql_dialect, 3);
  if (p.noGarbageCollection) dpb->insertTag(st, isc_dpb_no_garbage_collect);
  // A local file is always opened by the engine in this process, never silently through a
  // server that happens to run. Its page cache goes in as configuration: the engine ignores
  // isc_dpb_num_buffers.
  if (!IsRemotePath(database)) {
    std::string config = "Providers=Engine12";
    // A zero or negative pageBuffers adds nothing, which leaves the engine's own cache setting in
    // force.
    if (p.pageBuffers > 0) config += "\nDefaultDbCachePages=" + std::to_string(p.pageBuffers);
    dpb->insertString(st, isc_dpb_config, config.c_str());
  }
  return dpb;
}

// A column's value out of a message buffer.
Value Decode(const Column& c, const unsigned char* data, Attachment& att, Transaction& tr) {
  switch (c.type) {
    case SQL_TEXT: {
      // CHAR data fills the full declared length c.length and has no length prefix.
      std::string raw(reinterpret_cast<const char*>(data), c.length);
      if (c.charset == kCharsetOctets) return Bytes{raw};
      return TrimRight(Win1254ToUtf8(raw));
    }
    case SQL_VARYING: {
      // VARCHAR data is a two-byte length in host order followed by that many bytes. Any bytes
      // after them are ignored.
      uint16_t len;
      std::memcpy(&len, data, 2);
      std::string raw(reinterpret_cast<const char*>(data + 2), len);
      if (c.charset == kCharsetOctets) return Bytes{raw};
      return Win1254ToUtf8(raw);
    }
    // A negative scale makes the integer a Decimal with the positive scale. A NUMERIC(9,2) stored
    // as 12345 with scale -2 becomes Decimal{12345, 2}, which is 123.45.
    case SQL_SHORT: {
      int16_t v;
      std::memcpy(&v, data, 2);
      if (c.scale < 0) return Decimal{v, -c.scale};
      return int{v};
    }
    case SQL_LONG: {
      int32_t v;
      std::memcpy(&v, data, 4);
      if (c.scale < 0) return Decimal{v, -c.scale};
      return int{v};
    }
    case SQL_INT64: {
      int64_t v;
      std::memcpy(&v, data, 8);
      if (c.scale < 0) return Decimal{v, -c.scale};
      return static_cast<long long>(v);
    }
    case SQL_FLOAT: {
      float v;
      std::memcpy(&v, data, 4);
      return static_cast<double>(v);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
      double v;
      std::memcpy(&v, data, 8);
      return v;
    }
    case SQL_BOOLEAN:
      return *data != 0;
    case SQL_TYPE_DATE: {
      ISC_DATE d;
      std::memcpy(&d, data, sizeof d);
      unsigned y, m, dd;
      // decodeDate turns the engine's day number into year, month and day.
      fb::Util()->decodeDate(d, &y, &m, &dd);
      return Date{static_cast<int>(y), static_cast<int>(m), static_cast<int>(dd)};
    }
    case SQL_TYPE_TIME: {
      ISC_TIME t;
      std::memcpy(&t, data, sizeof t);
      // Time keeps the raw ISC_TIME value, which counts ten-thousandths of a second since
      // midnight.
      return Time{t};
    }
    case SQL_TIMESTAMP: {
      ISC_TIMESTAMP ts;
      std::memcpy(&ts, data, sizeof ts);
      unsigned y, m, dd;
      fb::Util()->decodeDate(ts.timestamp_date, &y, &m, &dd);
      return Timestamp{{static_cast<int>(y), static_cast<int>(m), static_cast<int>(dd)},
                       Time{ts.timestamp_time}};
    }
    case SQL_BLOB: {
      ISC_QUAD id;
      std::memcpy(&id, data, sizeof id);
      // The column holds only the BLOB ID. The content is read here in the caller's transaction,
      // in 32 KiB segments, until the engine reports no more data.
      std::string raw = fb::CallOn(att.Database(), [&](ThrowStatusWrapper* st) {
        fb::Ref<Firebird::IBlob> blob(att.Handle()->openBlob(st, tr.Handle(), &id, 0, nullptr));
        std::string out;
        char buf[32768];
        for (;;) {
          unsigned got = 0;
          const int rc = blob->getSegment(st, sizeof buf, buf, &got);
          if (rc == Firebird::IStatus::RESULT_NO_DATA) break;
          out.append(buf, got);
        }
        blob->close(st);
        blob.p = nullptr;  // close() released it
        return out;
      });
      // Only text BLOBs (sub-type 1) with a real character set are converted. Binary BLOBs and
      // octet text BLOBs come back as Bytes.
      if (c.subType == 1 && c.charset != kCharsetOctets) return Win1254ToUtf8(raw);
      return Bytes{std::move(raw)};
    }
    case SQL_NULL:
      return {};
    default:
      // Any other type code fails the whole row read instead of yielding a placeholder.
      throw DbError(0, 0,
                    "column " + c.name + " has a type this program cannot read (" +
                        std::to_string(c.type) + ")");
  }
}

// Reads each output column's metadata. A column without an alias takes its field name. Columns
// with no source relation or field are marked read-only, and so are computed columns of non-system
// tables.
std::vector<Column> Describe(IMessageMetadata* meta, Transaction& tr) {
  std::vector<Column> cols;
  fb::CallOn(tr.Attachment().Database(), [&](ThrowStatusWrapper* st) {
    const unsigned n = meta->getCount(st);
    cols.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
      Column c;
      c.name = meta->getAlias(st, i);
      c.field = meta->getField(st, i);
      if (c.name.empty()) c.name = c.field;
      c.relation = meta->getRelation(st, i);
      // The lowest bit of a Firebird type code marks a nullable column. Clearing it leaves the
      // plain type, so 449 becomes 448 (SQL_VARYING).
      c.type = meta->getType(st, i) & ~1u;
      c.subType = meta->getSubType(st, i);
      c.scale = meta->getScale(st, i);
      c.length = meta->getLength(st, i);
      c.charset = meta->getCharSet(st, i);
      c.nullable = meta->isNullable(st, i);
      cols.push_back(std::move(c));
    }
    return 0;
  });
  // IsComputedColumn may run its own query on the attachment, so it is called only after all
  // metadata has been read. Relations starting with RDB$, MON$ or SEC$ are never looked up.
  for (auto& c : cols) {
    const bool system = c.relation.rfind("RDB$", 0) == 0 || c.relation.rfind("MON$", 0) == 0 ||
                        c.relation.rfind("SEC$", 0) == 0;
    c.readOnly = c.relation.empty() || c.field.empty() ||
                 (!system && tr.Attachment().IsComputedColumn(c.relation, c.field));
  }
  return cols;
}

// Each column's NULL indicator is a two-byte flag at nullOffset. A nonzero flag gives an empty
// Value, and the data slot is not read.
template <typename Slots>
std::vector<Value> DecodeRow(const std::vector<Column>& cols, const Slots& slots,
                             const unsigned char* buf, Attachment& att, Transaction& tr) {
  std::vector<Value> row;
  row.reserve(cols.size());
  for (size_t i = 0; i < cols.size(); ++i) {
    int16_t isNull;
    std::memcpy(&isNull, buf + slots[i].nullOffset, 2);
    if (isNull)
      row.emplace_back();
    else
      row.push_back(Decode(cols[i], buf + slots[i].offset, att, tr));
  }
  return row;
}

// Ends a handle from a destructor: nothing throws, and a refusal still frees the handle.
template <typename T, typename End>
void EndQuietly(T* handle, End end) {
  // The status wrapper records errors instead of throwing, which a destructor needs. A successful
  // end call releases the handle itself, so release() runs only when the call failed.
  Firebird::CheckStatusWrapper check(fb::ThreadStatus());
  check.init();
  end(handle, &check);
  if (check.getState() & Firebird::IStatus::STATE_ERRORS) handle->release();
}

// How one value goes into an input message: type, length, scale and character set (a NULL takes
// the marker's own), and the text or bytes it carries, converted.
struct Wire {
  // These are the four values IMetadataBuilder sets per marker. BuildInput also compares them as
  // the input shape.
  unsigned type = 0, length = 0, charset = 0;
  int scale = 0;
  // Holds text already converted to WIN1254, or raw bytes. Encode writes it inline for VARCHAR or
  // into a new BLOB.
  std::string text;
};

// `d` describes the marker as the server did (type, length, charset, scale).
template <typename Described>
Wire WireFor(const Value& v, const Described& d) {
  // Each value kind gets its own wire type, whatever the marker's type. Any integer travels as a
  // 64-bit INT64, and the server converts it to the column's type.
  Wire w;
  switch (v.GetKind()) {
    // A NULL copies the marker's own description, so no value is needed to choose its type.
    case Value::Kind::Null:
      w.type = d.type;
      w.length = d.length;
      w.scale = d.scale;
      w.charset = d.charset;
      break;
    case Value::Kind::Integer:
      w.type = SQL_INT64;
      w.length = 8;
      break;
    case Value::Kind::Decimal:
      w.type = SQL_INT64;
      w.length = 8;
      // The Decimal scale is positive and the wire scale is negative, so two decimal places become
      // scale -2.
      w.scale = -v.AsDecimal().scale;
      break;
    case Value::Kind::Double:
      w.type = SQL_DOUBLE;
      w.length = 8;
      break;
    case Value::Kind::Boolean:
      w.type = SQL_BOOLEAN;
      w.length = 1;
      break;
    case Value::Kind::Date:
      w.type = SQL_TYPE_DATE;
      w.length = 4;
      break;
    case Value::Kind::Time:
      w.type = SQL_TYPE_TIME;
      w.length = 4;
      break;
    case Value::Kind::Timestamp:
      w.type = SQL_TIMESTAMP;
      w.length = 8;
      break;
    case Value::Kind::Text:
    case Value::Kind::Bytes: {
      const bool bytes = v.GetKind() == Value::Kind::Bytes;
      w.text = bytes ? v.Text() : Utf8ToWin1254(v.Text());
      // For a BLOB marker, Encode writes a new BLOB, and only its 8-byte ID goes into the message.
      if (d.type == SQL_BLOB) {
        w.type = SQL_BLOB;
        w.length = 8;
        w.charset = d.charset;
      } else {
        w.type = SQL_VARYING;
        const bool textual = d.type == SQL_VARYING || d.type == SQL_TEXT;
        // A shorter value keeps the declared length, so the shape stays the same across calls, and
        // a longer value widens it. For a VARCHAR(10) marker, 4 bytes of text give length 10 and
        // 15 bytes give 15.
        w.length = std::max<unsigned>(textual ? d.length : 0, static_cast<unsigned>(w.text.size()));
        // The length is never zero. Empty text bound to a non-text marker gets length 1.
        if (w.length == 0) w.length = 1;
        w.charset = bytes ? kCharsetOctets : (textual ? d.charset : 0);
      }
      break;
    }
  }
  return w;
}

ISC_DATE EncodeDate(const Date& d) {
  return fb::Util()->encodeDate(static_cast<unsigned>(d.year), static_cast<unsigned>(d.month),
                                static_cast<unsigned>(d.day));
}

// A BLOB made in `tr` holding `bytes`; its ID.
ISC_QUAD PutBlob(Transaction& tr, const std::string& bytes) {
  ISC_QUAD id;
  fb::CallOn(tr.Attachment().Database(), [&](ThrowStatusWrapper* st) {
    fb::Ref<Firebird::IBlob> blob(
        tr.Attachment().Handle()->createBlob(st, tr.Handle(), &id, 0, nullptr));
    // Written in segments of 32768 bytes, the size Decode reads with. An empty string makes an
    // empty BLOB.
    for (size_t at = 0; at < bytes.size(); at += 32768) {
      const size_t len = std::min<size_t>(32768, bytes.size() - at);
      blob->putSegment(st, static_cast<unsigned>(len), bytes.data() + at);
    }
    blob->close(st);
    blob.p = nullptr;  // close() released it
    return 0;
  });
  return id;
}

// Writes the non-NULL value `v` at `data` as `w` lays it out; false for a type it cannot.
bool Encode(const Value& v, const Wire& w, unsigned char* data, Transaction& tr) {
  // Dispatches on the wire type that WireFor chose, not on the value's kind, so w must come from
  // WireFor for this same value.
  switch (w.type) {
    case SQL_INT64: {
      // Integer and Decimal values share SQL_INT64. A Decimal gives its unscaled units, because
      // its scale is already in the metadata.
      const int64_t x = v.GetKind() == Value::Kind::Decimal ? v.AsDecimal().units : v.AsInt64();
      std::memcpy(data, &x, 8);
      return true;
    }
    case SQL_DOUBLE: {
      const double x = v.AsDouble();
      std::memcpy(data, &x, 8);
      return true;
    }
    case SQL_BOOLEAN:
      *data = v.AsBool() ? 1 : 0;
      return true;
    case SQL_TYPE_DATE: {
      const ISC_DATE x = EncodeDate(v.AsDate());
      std::memcpy(data, &x, 4);
      return true;
    }
    case SQL_TYPE_TIME: {
      const ISC_TIME x = v.AsTime().fractions;
      std::memcpy(data, &x, 4);
      return true;
    }
    case SQL_TIMESTAMP: {
      const Timestamp t = v.AsTimestamp();
      ISC_TIMESTAMP x;
      x.timestamp_date = EncodeDate(t.date);
      x.timestamp_time = t.time.fractions;
      std::memcpy(data, &x, 8);
      return true;
    }
    case SQL_VARYING: {
      // The slot holds at least w.text.size() bytes, because WireFor made the length no smaller
      // than the text.
      const uint16_t len = static_cast<uint16_t>(w.text.size());
      std::memcpy(data, &len, 2);
      std::memcpy(data + 2, w.text.data(), w.text.size());
      return true;
    }
    case SQL_BLOB: {
      // The BLOB is created in the statement's transaction at bind time. Each execution that binds
      // data to a BLOB marker writes a new BLOB.
      const ISC_QUAD id = PutBlob(tr, w.text);
      std::memcpy(data, &id, sizeof id);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

bool IsRemotePath(std::string_view database) {
  // A path is remote only when a host part comes before a colon. srv:/data/x.fdb is remote.
  // /data/x.fdb, C:\data\x.fdb and a path that begins with a colon are local.
  const size_t colon = database.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  if (database[0] == '/') return false;
  if (colon == 1 && std::isalpha(static_cast<unsigned char>(database[0]))) return false;
  return true;
}

Attachment::Attachment(Firebird::IAttachment* h, std::string database)
    : handle_(h), database_(std::move(database)) {}

// A moved-from attachment keeps a null handle, which the destructor, Close and DropDatabase treat
// as already ended.
Attachment::Attachment(Attachment&& o) noexcept
    : handle_(o.handle_), database_(std::move(o.database_)), computed_(std::move(o.computed_)) {
  o.handle_ = nullptr;
}

Attachment& Attachment::operator=(Attachment&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_->release();
    handle_ = o.handle_;
    database_ = std::move(o.database_);
    computed_ = std::move(o.computed_);
    o.handle_ = nullptr;
  }
  return *this;
}

Attachment::~Attachment() {
  if (handle_) EndQuietly(handle_, [](auto* h, auto* st) { h->detach(st); });
}

// Open and Create share Connect. A positive page size is what selects creating over attaching.
Attachment Attachment::Open(const std::string& database, const ConnectParams& params) {
  return Connect(database, params, 0);
}

Attachment Attachment::Create(const std::string& database, const ConnectParams& params,
                              int pageSize) {
  return Connect(database, params, pageSize);
}

Attachment Attachment::Connect(const std::string& database, const ConnectParams& params,
                               int createPageSize) {
  return fb::CallOn(database, [&](ThrowStatusWrapper* st) {
    fb::Ref<Firebird::IProvider> provider(fb::Master()->getDispatcher());
    fb::Builder dpb = ConnectionDpb(st, database, params);
    Firebird::IAttachment* h = nullptr;
    if (createPageSize > 0) {
      dpb->insertInt(st, isc_dpb_page_size, createPageSize);
      // A new database gets WIN1254 as its default character set, the same encoding that all text
      // conversions here use.
      dpb->insertString(st, isc_dpb_set_db_charset, "WIN1254");
      h = provider->createDatabase(st, database.c_str(), dpb->getBufferLength(st),
                                   dpb->getBuffer(st));
    } else {
      h = provider->attachDatabase(st, database.c_str(), dpb->getBufferLength(st),
                                   dpb->getBuffer(st));
    }
    return Attachment(h, database);
  });
}

// If detach throws, handle_ stays set, and the destructor tries again quietly.
void Attachment::Close() {
  if (!handle_) return;
  fb::CallOn(database_, [&](ThrowStatusWrapper* st) {
    handle_->detach(st);
    return 0;
  });
  handle_ = nullptr;
}

void Attachment::DropDatabase() {
  if (!handle_) return;
  fb::CallOn(database_, [&](ThrowStatusWrapper* st) {
    handle_->dropDatabase(st);
    return 0;
  });
  handle_ = nullptr;
}

// Asks the engine for the names of attached users. When the answer is truncated, it retries with a
// buffer four times larger (4096, then 16384 and so on) until the answer fits.
std::vector<std::string> Attachment::AttachedUserNames() {
  std::vector<std::string> names;
  const unsigned char items[] = {isc_info_user_names, isc_info_end};
  std::vector<unsigned char> buf(4096);
  for (;;) {
    fb::CallOn(database_, [&](ThrowStatusWrapper* st) {
      handle_->getInfo(st, sizeof items, items, static_cast<unsigned>(buf.size()), buf.data());
      return 0;
    });
    names.clear();
    size_t i = 0;
    bool truncated = false;
    // Each item is a tag byte, a two-byte little-endian length and its data. For user names, that
    // data is itself a length byte followed by the name.
    while (i < buf.size() && buf[i] != isc_info_end) {
      const unsigned char item = buf[i++];
      if (item == isc_info_truncated) {
        truncated = true;
        break;
      }
      const unsigned len = buf[i] | (buf[i + 1] << 8);
      i += 2;
      if (item == isc_info_user_names && len > 0) {
        const unsigned nameLen = buf[i];
        names.emplace_back(reinterpret_cast<const char*>(&buf[i + 1]), nameLen);
      }
      i += len;
    }
    if (!truncated) return names;
    buf.resize(buf.size() * 4);
  }
}

// Answers from a per-attachment cache keyed RELATION.COLUMN. On a miss it reads all fields of the
// relation in a short transaction of its own, which is committed before it returns.
bool Attachment::IsComputedColumn(const std::string& relation, const std::string& column) {
  const std::string key = relation + "." + column;
  if (auto it = computed_.find(key); it != computed_.end()) return it->second;
  // Load the whole relation once: one query per table, not per column.
  Transaction tr(*this);
  Statement s(tr,
              "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$COMPUTED_BLR FROM RDB$RELATION_FIELDS RF "
              "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
              "WHERE RF.RDB$RELATION_NAME = ?");
  s.Set(0, relation);
  auto c = s.Open();
  bool found = false;
  while (c.Next()) {
    // A field counts as computed when its domain has computed BLR.
    const bool computed = !c[1].IsNull();
    computed_[relation + "." + c[0].AsString()] = computed;
    found = true;
  }
  if (!found) computed_[key] = false;  // a procedure's output, or a view we cannot see into
  tr.Commit();
  // The key is looked up again because the relation may not have this column. A missing column
  // counts as not computed.
  auto it = computed_.find(key);
  return it != computed_.end() && it->second;
}

// ---------------------------------------------------------------------------------------------

Transaction::Transaction(db::Attachment& attachment, Access access)
    : attachment_(&attachment), access_(access) {
  // A transaction starts when constructed. Commit and Rollback end it, and Handle() starts a new
  // one on next use.
  Start();
}

Transaction::Transaction(Transaction&& o) noexcept
    : attachment_(o.attachment_), access_(o.access_), handle_(o.handle_) {
  o.handle_ = nullptr;
}

Transaction::~Transaction() {
  // An unfinished transaction is rolled back when destroyed. Nothing is ever committed implicitly.
  if (handle_) EndQuietly(handle_, [](auto* h, auto* st) { h->rollback(st); });
}

void Transaction::Start() {
  if (handle_) return;
  // Read-write transactions use read committed with record versions and nowait, so a lock conflict
  // fails at once instead of waiting. Read-only snapshots use concurrency isolation and see one
  // consistent view.
  static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                      isc_tpb_rec_version, isc_tpb_nowait};
  static const unsigned char readOnly[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency,
                                           isc_tpb_nowait};
  const bool ro = access_ == Access::kReadOnlySnapshot;
  handle_ = fb::CallOn(attachment_->Database(), [&](ThrowStatusWrapper* st) {
    return attachment_->Handle()->startTransaction(st, ro ? sizeof readOnly : sizeof tpb,
                                                   ro ? readOnly : tpb);
  });
}

Firebird::ITransaction* Transaction::Handle() {
  if (!handle_) Start();
  return handle_;
}

void Transaction::Commit() {
  if (!handle_) return;
  fb::CallOn(attachment_->Database(), [&](ThrowStatusWrapper* st) {
    handle_->commit(st);
    return 0;
  });
  handle_ = nullptr;
}

void Transaction::Rollback() {
  if (!handle_) return;
  fb::CallOn(attachment_->Database(), [&](ThrowStatusWrapper* st) {
    handle_->rollback(st);
    return 0;
  });
  handle_ = nullptr;
}

// Commits the work but keeps the transaction and its context open. If none is running, one is
// started first. RollbackRetaining works the same way.
void Transaction::CommitRetaining() {
  fb::CallOn(attachment_->Database(), [&](ThrowStatusWrapper* st) {
    Handle()->commitRetaining(st);
    return 0;
  });
}

void Transaction::RollbackRetaining() {
  fb::CallOn(attachment_->Database(), [&](ThrowStatusWrapper* st) {
    Handle()->rollbackRetaining(st);
    return 0;
  });
}

// Binds params by position, in order. More params than markers makes Set throw.
void Transaction::Execute(const std::string& sql, const std::vector<Value>& params) {
  Statement s(*this, sql);
  for (size_t i = 0; i < params.size(); ++i) s.Set(i, params[i]);
  s.Execute();
}

// Returns the first column of the first row, or a null Value when there are no rows. Later rows
// are not fetched, and the explicit Close lets close errors throw.
Value Transaction::QueryValue(const std::string& sql, const std::vector<Value>& params) {
  Statement s(*this, sql);
  for (size_t i = 0; i < params.size(); ++i) s.Set(i, params[i]);
  auto c = s.Open();
  if (!c.Next()) return {};
  Value v = c[0];
  c.Close();
  return v;
}

// Reads the cursor to the end. Next closes it after the last row.
std::vector<std::vector<Value>> QueryAll(Transaction& tr, const std::string& sql,
                                         const std::vector<Value>& params) {
  Statement s(tr, sql);
  for (size_t i = 0; i < params.size(); ++i) s.Set(i, params[i]);
  std::vector<std::vector<Value>> rows;
  auto c = s.Open();
  while (c.Next()) rows.push_back(c.Row());
  return rows;
}

// ---------------------------------------------------------------------------------------------

Statement::Statement(db::Transaction& transaction, std::string_view sql)
    : transaction_(&transaction), sql_(sql) {
  // Preparation is timed in the statement profile under this SQL.
  ProfiledScope timed(sql_, ProfiledCall::kPrepare);
  // names[i] becomes the name of prepared marker i, and markers beyond the list stay unnamed.
  ParsedSql parsed = ParseParameters(sql);
  Attachment& att = transaction.Attachment();
  fb::CallOn(transaction_->Attachment().Database(), [&](ThrowStatusWrapper* st) {
    // The SQL is sent in WIN1254 and prepared as dialect 3.
    const std::string wire = Utf8ToWin1254(parsed.sql);
    handle_ = att.Handle()->prepare(st, transaction.Handle(), 0, wire.c_str(), 3,
                                    Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    statementType_ = handle_->getType(st);
    inMeta_ = handle_->getInputMetadata(st);
    outMeta_ = handle_->getOutputMetadata(st);
    const unsigned n = inMeta_->getCount(st);
    params_.resize(n);
    described_.resize(n);
    for (unsigned i = 0; i < n; ++i) {
      if (i < parsed.names.size()) params_[i].name = parsed.names[i];
      // The server's description of each marker is kept for WireFor: type with the nullable bit
      // cleared, length, character set and scale.
      described_[i] = {inMeta_->getType(st, i) & ~1u, inMeta_->getLength(st, i),
                       inMeta_->getCharSet(st, i), inMeta_->getScale(st, i)};
    }
    const unsigned outCount = outMeta_->getCount(st);
    outSlots_.resize(outCount);
    for (unsigned i = 0; i < outCount; ++i)
      outSlots_[i] = {outMeta_->getOffset(st, i), outMeta_->getNullOffset(st, i)};
    outLength_ = outMeta_->getMessageLength(st);
    // When profiling is on, the plan is recorded for every statement except DDL. A failure from
    // getPlan is ignored.
    if (StatementProfileOn() && statementType_ != isc_info_sql_stmt_ddl) {
      try {
        AddPlanToStatementProfile(sql_, handle_->getPlan(st, false));
      } catch (const Firebird::FbException&) {
        // a statement without a plan
      }
    }
    return 0;
  });
  // Runs after the CallOn because Describe makes its own engine calls and may run a query.
  columns_ = Describe(outMeta_, transaction);
}

Statement::Statement(Statement&& o) noexcept
    : transaction_(o.transaction_),
      sql_(std::move(o.sql_)),
      handle_(o.handle_),
      statementType_(o.statementType_),
      params_(std::move(o.params_)),
      columns_(std::move(o.columns_)),
      inMeta_(o.inMeta_),
      outMeta_(o.outMeta_),
      described_(std::move(o.described_)),
      outSlots_(std::move(o.outSlots_)),
      outLength_(o.outLength_),
      boundMeta_(o.boundMeta_),
      boundShape_(std::move(o.boundShape_)),
      boundSlots_(std::move(o.boundSlots_)),
      boundLength_(o.boundLength_) {
  // The moved-from statement holds no handles, so its destructor releases nothing.
  o.handle_ = nullptr;
  o.inMeta_ = o.outMeta_ = o.boundMeta_ = nullptr;
}

// Each metadata object was obtained in the constructor or in BuildInput, and each is released once
// here.
Statement::~Statement() {
  if (boundMeta_) boundMeta_->release();
  if (inMeta_) inMeta_->release();
  if (outMeta_) outMeta_->release();
  if (handle_) EndQuietly(handle_, [](auto* h, auto* st) { h->free(st); });
}

// Forces a column read-only, matched by ASCII upper case. An unknown column throws, and the
// message includes the SQL.
void Statement::MarkReadOnly(std::string_view column) {
  const std::string key = AsciiUpper(column);
  for (Column& c : columns_) {
    if (AsciiUpper(c.name) == key) {
      c.readOnly = true;
      return;
    }
  }
  throw DbError(0, 0, "the statement has no column " + key + ": " + sql_);
}

bool Statement::HasParameter(std::string_view name) const {
  const std::string key = AsciiUpper(name);
  return std::any_of(params_.begin(), params_.end(), [&](const Param& p) { return p.name == key; });
}

// Names are compared upper-cased, so :id and :ID are one parameter. A name used several times in
// the SQL sets every marker that has it.
Statement& Statement::Set(std::string_view name, const Value& value) {
  const std::string key = AsciiUpper(name);
  bool found = false;
  for (auto& p : params_) {
    if (p.name == key) {
      p.value = value;
      found = true;
    }
  }
  if (!found) throw DbError(0, 0, "the statement has no parameter :" + key + ": " + sql_);
  return *this;
}

// The position is zero-based, while the error message counts from 1.
Statement& Statement::Set(size_t position, const Value& value) {
  if (position >= params_.size())
    throw DbError(0, 0,
                  "parameter " + std::to_string(position + 1) + " of " +
                      std::to_string(params_.size()) + " does not exist: " + sql_);
  params_[position].value = value;
  return *this;
}

// Every value becomes NULL. The cached input metadata stays.
void Statement::ClearParameters() {
  for (auto& p : params_) p.value = Value();
}

bool Statement::IsDdl() const { return statementType_ == isc_info_sql_stmt_ddl; }
bool Statement::IsSelect() const {
  return statementType_ == isc_info_sql_stmt_select ||
         statementType_ == isc_info_sql_stmt_select_for_upd;
}

uint64_t Statement::AffectedRows() {
  return fb::CallOn(transaction_->Attachment().Database(),
                    [&](ThrowStatusWrapper* st) { return handle_->getAffectedRecords(st); });
}

// Builds the input message for the current values. The wire type of each marker follows its
// value (an amount keeps its own scale, a date stays a date); the server converts to the
// column's type. The metadata is rebuilt only when the shape of the values changes.
std::vector<unsigned char> Statement::BuildInput(IMessageMetadata** meta) {
  const size_t n = params_.size();
  // With no markers, the prepared input metadata is used and the buffer stays empty. Execute and
  // Open pass an empty buffer as a null pointer.
  if (n == 0) {
    *meta = inMeta_;
    return {};
  }
  std::vector<Wire> wire(n);
  std::vector<unsigned> shape;
  shape.reserve(n * 4);
  for (size_t i = 0; i < n; ++i) {
    wire[i] = WireFor(params_[i].value, described_[i]);
    const Wire& w = wire[i];
    // Each marker adds four numbers to the shape. A change in any marker's type, length, character
    // set or scale forces new metadata.
    shape.insert(shape.end(), {w.type, w.length, w.charset, static_cast<unsigned>(w.scale)});
  }
  if (!boundMeta_ || shape != boundShape_) {
    fb::CallOn(transaction_->Attachment().Database(), [&](ThrowStatusWrapper* st) {
      fb::Ref<Firebird::IMetadataBuilder> b(inMeta_->getBuilder(st));
      for (unsigned i = 0; i < n; ++i) {
        // Setting the low bit makes every marker nullable, so its NULL indicator is always read.
        b->setType(st, i, wire[i].type | 1);
        b->setLength(st, i, wire[i].length);
        b->setScale(st, i, wire[i].scale);
        b->setCharSet(st, i, wire[i].charset);
        // Non-BLOB markers get sub-type 0, and BLOB markers keep the prepared sub-type.
        if (wire[i].type != SQL_BLOB) b->setSubType(st, i, 0);
      }
      IMessageMetadata* m = b->getMetadata(st);
      if (boundMeta_) boundMeta_->release();
      boundMeta_ = m;
      boundSlots_.resize(n);
      for (unsigned i = 0; i < n; ++i)
        boundSlots_[i] = {m->getOffset(st, i), m->getNullOffset(st, i)};
      boundLength_ = m->getMessageLength(st);
      return 0;
    });
    boundShape_ = shape;
  }

  *meta = boundMeta_;
  std::vector<unsigned char> buf(boundLength_, 0);
  for (size_t i = 0; i < n; ++i) {
    const Value& v = params_[i].value;
    // A NULL sets the indicator to -1 and leaves the data bytes zeroed.
    const int16_t isNull = v.IsNull() ? -1 : 0;
    std::memcpy(buf.data() + boundSlots_[i].nullOffset, &isNull, 2);
    if (v.IsNull()) continue;
    // Encode returns false only for a wire type it has no case for. That is reported with the
    // 1-based marker number.
    if (!Encode(v, wire[i], buf.data() + boundSlots_[i].offset, *transaction_))
      throw DbError(0, 0, "cannot bind parameter " + std::to_string(i + 1) + " of " + sql_);
  }
  return buf;
}

// A SELECT runs through a cursor and returns its first row, or nothing. Other statements run once,
// and those with outputs, such as EXECUTE PROCEDURE or a RETURNING clause, return their single
// output row.
std::vector<Value> Statement::Execute() {
  if (IsSelect()) {
    Cursor c = Open();
    if (!c.Next()) return {};
    std::vector<Value> row = c.Row();
    c.Close();
    return row;
  }
  ProfiledScope timed(sql_, ProfiledCall::kExecute);
  IMessageMetadata* meta = nullptr;
  std::vector<unsigned char> in = BuildInput(&meta);
  const bool hasOutput = !columns_.empty();
  std::vector<unsigned char> out;
  fb::CallOn(transaction_->Attachment().Database(), [&](ThrowStatusWrapper* st) {
    if (hasOutput) out.assign(outLength_, 0);
    handle_->execute(st, transaction_->Handle(), meta, in.empty() ? nullptr : in.data(),
                     hasOutput ? outMeta_ : nullptr, hasOutput ? out.data() : nullptr);
    return 0;
  });
  if (!hasOutput) return {};
  return DecodeRow(columns_, outSlots_, out.data(), transaction_->Attachment(), *transaction_);
}

// The cursor keeps a pointer to this statement and decodes each row with its columns and slots, so
// the statement must outlive it.
Cursor Statement::Open() {
  ProfiledScope timed(sql_, ProfiledCall::kExecute);
  IMessageMetadata* meta = nullptr;
  std::vector<unsigned char> in = BuildInput(&meta);
  Firebird::IResultSet* rs =
      fb::CallOn(transaction_->Attachment().Database(), [&](ThrowStatusWrapper* st) {
        return handle_->openCursor(st, transaction_->Handle(), meta,
                                   in.empty() ? nullptr : in.data(), outMeta_, 0);
      });
  return Cursor(*this, rs);
}

// ---------------------------------------------------------------------------------------------

Cursor::Cursor(Statement& statement, Firebird::IResultSet* rs)
    : statement_(&statement), handle_(rs) {
  // The fetch buffer is sized once from the output message length and reused for every row.
  buffer_.assign(statement.outLength_, 0);
}

Cursor::Cursor(Cursor&& o) noexcept
    : statement_(o.statement_),
      handle_(o.handle_),
      buffer_(std::move(o.buffer_)),
      row_(std::move(o.row_)) {
  o.handle_ = nullptr;
}

Cursor::~Cursor() {
  if (handle_) EndQuietly(handle_, [](auto* h, auto* st) { h->close(st); });
}

void Cursor::Close() {
  if (!handle_) return;
  fb::CallOn(statement_->transaction_->Attachment().Database(), [&](ThrowStatusWrapper* st) {
    handle_->close(st);
    return 0;
  });
  handle_ = nullptr;
}

// Any fetch result other than RESULT_OK, end of data included, closes the cursor and clears the
// row. Later calls then return false without calling the engine.
bool Cursor::Next() {
  if (!handle_) return false;
  ProfiledScope timed(statement_->sql_, ProfiledCall::kFetch);
  const int rc =
      fb::CallOn(statement_->transaction_->Attachment().Database(),
                 [&](ThrowStatusWrapper* st) { return handle_->fetchNext(st, buffer_.data()); });
  if (rc != Firebird::IStatus::RESULT_OK) {
    Close();
    row_.clear();
    return false;
  }
  // Each row is decoded as soon as it is fetched, so its BLOBs are read right away in the
  // statement's transaction.
  row_ = DecodeRow(statement_->columns_, statement_->outSlots_, buffer_.data(),
                   statement_->Transaction().Attachment(), statement_->Transaction());
  return true;
}

// Matches column names (alias, or field name when there is none) ignoring case. The first match
// wins, and -1 means no match.
int Cursor::Find(std::string_view name) const {
  const auto& cols = statement_->columns_;
  for (size_t i = 0; i < cols.size(); ++i) {
    const std::string& c = cols[i].name;
    if (c.size() == name.size() && std::equal(c.begin(), c.end(), name.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) ==
                 std::toupper(static_cast<unsigned char>(b));
        }))
      return static_cast<int>(i);
  }
  return -1;
}

// An unknown name throws with the statement's SQL. Before the first successful Next the row is
// empty, so at() throws out_of_range.
const Value& Cursor::operator[](std::string_view name) const {
  const int i = Find(name);
  if (i < 0) throw DbError(0, 0, "no column " + std::string(name) + " in: " + statement_->Sql());
  return row_.at(static_cast<size_t>(i));
}

}  // namespace devir::db
