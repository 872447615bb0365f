/*
 * Builds the demo's databases in one folder. A blank company database is made once, either by
 * loading the schema or by copying a template, and is then copied to each of the three companies.
 * FillCompany fills each copy; the target is filled from the source's Refs. An integration
 * database then lists the companies in FIRMA. Forced writes stay off while the databases are
 * filled and are turned back on at the end, and Cleanup deletes every file if anything throws
 * before then. TableRowCounts and ListCompanies read a finished database back.
 */
#include "demo/demo.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "db/services.h"
#include "demo/companies.h"
#include "shell/schema.h"
#include "shell/server_account.h"
#include "shell/suite_cipher.h"

namespace devir::demo {
namespace {

namespace fs = std::filesystem;

// An empty database of the suite's schema, copied from `blank` when given. Forced writes stay
// off while the demo fills it.
db::Attachment CreateEmpty(const std::string& path, const std::string& schema,
                           const std::string& blank) {
  // With a template, the schema is not loaded: the copy already carries it, so `schema` goes
  // unused on this branch.
  if (!blank.empty()) {
    fs::copy_file(blank, path);
    db::SetForcedWrites(path, false, ServerAccount());
    return db::Attachment::Open(path, ServerAccount());
  }
  db::Attachment att = db::Attachment::Create(path, ServerAccount());
  db::SetForcedWrites(path, false, ServerAccount());
  // The attachment is returned still open, so callers must close it.
  LoadSchema(att, schema);
  return att;
}

// Removes the files of a demo that did not finish, so that no half-filled company remains.
class Cleanup {
 public:
  explicit Cleanup(std::vector<std::string> files) : files_(std::move(files)) {}
  ~Cleanup() {
    // Done() is called only after every database is written and closed. Any exception thrown
    // earlier in GenerateDemo therefore reaches this loop and removes all five files, the blank
    // template included.
    if (done_) return;
    for (const std::string& f : files_) {
      std::error_code ignored;  // a file that was never created is fine
      fs::remove(f, ignored);
    }
  }
  void Done() { done_ = true; }

 private:
  std::vector<std::string> files_;
  bool done_ = false;
};

// Fills one company database and writes its generators.
struct Kind {
  bool closingVoucher, periodEndInventory, instalments;
};

// With `source`, the company is written as the new period that follows it; without one, it is
// written as a closing company. The Writer and Gen are scoped so that Finish has run and both are
// gone before the attachment is closed. The Refs are moved out first because they live in the Gen.
Refs FillCompany(const DemoCompany& c, uint64_t seed, double scale, Kind kind, const Refs* source,
                 const std::string& marks) {
  db::Attachment att = db::Attachment::Open(c.file, ServerAccount());
  Refs refs;
  {
    Writer w(att);
    Gen g{w,
          seed,
          scale,
          c.periodStart.year,
          kind.closingVoucher,
          kind.periodEndInventory,
          kind.instalments,
          {}};
    if (source) {
      WriteNewPeriodCompany(g, *source);
    } else {
      WriteClosingCompany(g);
    }
    WriteCompanyRow(g, c.code, c.name, marks);
    w.Finish();
    refs = std::move(g.r);
  }
  att.Close();
  return refs;
}

}  // namespace

DemoResult GenerateDemo(const DemoOptions& o, void (*log)(const std::string&)) {
  if (o.folder.empty()) throw std::invalid_argument("no folder given for the demo companies");
  // The test is written as a negated range check so that a NaN scale is refused as well.
  if (!(o.scale >= kMinScale && o.scale <= kMaxScale)) {
    char text[96];
    std::snprintf(text, sizeof text, "the demo's scale must be from %g to %g", kMinScale,
                  kMaxScale);
    throw std::invalid_argument(text);
  }
  const auto started = std::chrono::steady_clock::now();
  auto say = [&](const std::string& line) {
    if (log) log(line);
  };
  fs::create_directories(o.folder);
  // The folder is made absolute and normalised, so the paths stored in FIRMA do not depend on the
  // working directory.
  const fs::path dir = fs::absolute(o.folder).lexically_normal();
  DemoResult r;
  r.integration = (dir / "sarvum.fdb").string();
  r.source = {"DEMO2025", "DEMO TİCARET 2025", (dir / "demo2025.fdb").string(), "",
              false,      {2025, 1, 1}};
  r.target = {"DEMO2026", "DEMO TİCARET 2026", (dir / "demo2026.fdb").string(), "",
              false,      {2026, 1, 1}};
  r.hidden = {"DENEME2025", "DENEME ŞİRKETİ 2025", (dir / "deneme2025.fdb").string(), "",
              true,         {2025, 1, 1}};
  const std::string blank = (dir / "demo-sablon.fdb").string();
  const std::vector<std::string> files = {r.integration, r.source.file, r.target.file,
                                          r.hidden.file, blank};
  // Files from an earlier run are removed before anything else, because copy_file below fails when
  // its target exists.
  for (const std::string& f : files) fs::remove(f);
  Cleanup cleanup(files);

  say("creating the company databases");
  CreateEmpty(blank, "schema/company/", o.blankCompany).Close();
  // Each company starts as a byte copy of the one blank database, which is deleted once the copies
  // exist.
  for (const DemoCompany* c : {&r.source, &r.target, &r.hidden}) fs::copy_file(blank, c->file);
  fs::remove(blank);

  char scale[32];
  std::snprintf(scale, sizeof scale, "%g", o.scale);
  say("filling " + r.source.code + " (scale " + scale + ")");
  // The source keeps a closing voucher and sells on instalments; the second company keeps
  // neither but records its period-end inventory, so a transfer takes the other paths there.
  const Refs source =
      FillCompany(r.source, o.seed, o.scale, {true, false, true}, nullptr, "1000=1\r\n052=AÇ-\r\n");
  say("filling " + r.hidden.code);
  // The hidden company gets its own seed and a tenth of the scale capped at 1. For example, scale
  // 5 gives 0.1 and scale 0.5 gives 0.05.
  FillCompany(r.hidden, o.seed ^ 0x5DEECE66Dull, std::min(o.scale, 1.0) / 10, {false, true, false},
              nullptr, "1000=1\r\n");
  say("filling " + r.target.code);
  // This fill must follow the source's, because it takes the source's Refs. Seed + 1 gives it
  // draws of its own.
  FillCompany(r.target, o.seed + 1, o.scale, {false, false, false}, &source, "052=AÇ-\r\n");

  // The company list: the source's path stored plain, the others enciphered.
  r.source.storedPath = r.source.file;
  r.target.storedPath = EncodeStoredPath(r.target.file);
  r.hidden.storedPath = EncodeStoredPath(r.hidden.file);
  {
    db::Attachment att = CreateEmpty(r.integration, "schema/integration.sql", o.blankIntegration);
    {
      Writer w(att);
      for (const DemoCompany* c : {&r.source, &r.target, &r.hidden}) {
        w.Insert("FIRMA", {{"ID", w.NextId("FIRMA")},
                           {"KOD", c->code},
                           {"ADI", c->name},
                           {"GIZLE", c->hidden ? 1 : 0},
                           {"DEVIRTARIHI", c->periodStart},
                           {"PATH", c->storedPath},
                           {"VERGIDAIRESI", "KADIKÖY"},
                           {"ACIKLAMA", c->hidden ? "DENEME AMAÇLI, LİSTEDE GÖRÜNMEZ" : ""},
                           {"KAYIT_TARIHI", db::Timestamp{c->periodStart, db::Time::Of(9, 0, 0)}}});
      }
      w.Finish();
    }
    att.Close();
  }
  // Forced writes are switched back on only after all four databases are written and closed.
  for (const std::string& f : {r.integration, r.source.file, r.target.file, r.hidden.file}) {
    db::SetForcedWrites(f, true, ServerAccount());
  }
  cleanup.Done();
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return r;
}

// Lists user tables (system flag 0 or null, views left out) by trimmed name, then counts each one
// inside the same transaction.
std::vector<std::pair<std::string, int64_t>> TableRowCounts(db::Attachment& attachment) {
  db::Transaction tr(attachment);
  std::vector<std::pair<std::string, int64_t>> counts;
  for (const auto& row : db::QueryAll(tr,
                                      "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                      "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                      "AND RDB$VIEW_BLR IS NULL ORDER BY 1")) {
    const std::string table = row[0].AsString();
    counts.emplace_back(table, tr.QueryValue("SELECT COUNT(*) FROM " + table).AsInt64());
  }
  tr.Commit();
  return counts;
}

std::vector<ListedCompany> ListCompanies(const std::string& integration) {
  db::Attachment att = db::Attachment::Open(integration, ServerAccount());
  std::vector<ListedCompany> list;
  {
    db::Transaction tr(att);
    for (const auto& row :
         db::QueryAll(tr, "SELECT KOD, ADI, GIZLE, PATH FROM FIRMA ORDER BY ID")) {
      // The stored path is decoded here, so plain and enciphered entries both come back as file
      // paths. Only a GIZLE of exactly 1 counts as hidden.
      list.push_back({row[0].AsString(), row[1].AsString(), DecodeStoredPath(row[3].AsString()),
                      row[2].AsInt() == 1});
    }
    tr.Commit();
  }
  att.Close();
  return list;
}

}  // namespace devir::demo
