/*
 * Measures plain-database baselines for two kinds of transfer run. For a cards run it counts rows
 * per table before and after, then copies only the appended rows into an empty scratch company
 * with all triggers inactive, using one prepared INSERT per table inside a single transaction. For
 * a movement run it copies the source file, switches off the triggers of every table it touches,
 * and runs a fixed, ordered list of set-form DELETE and UPDATE statements in one transaction. Each
 * statement's date markers are bound from the PruneLimits that PruneLimitsFor derives from the
 * movement option tree.
 */
#include "bench/baseline.h"

#include <filesystem>
#include <map>
#include <string_view>

#include "db/database.h"
#include "db/services.h"
#include "demo/demo.h"
#include "options/option_tree.h"
#include "shell/schema.h"
#include "shell/server_account.h"

namespace devir::bench {
namespace {

// Wraps a name as a quoted identifier and doubles each embedded quote, so the name cannot end the
// identifier early: a"b becomes "a""b". Quoting also keeps the exact case of the name.
std::string Quoted(const std::string& name) {
  std::string q = "\"";
  for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// Switches off the active triggers of the given tables (all tables when `tables` is empty).
// DDL takes effect at commit.
void DeactivateTriggers(db::Attachment& att, const std::vector<std::string>& tables) {
  // All trigger names are gathered before any ALTER runs, so the SELECT's rows are fully read
  // before the same transaction starts changing trigger metadata.
  db::Transaction tr(att);
  std::vector<std::string> names;
  // Only user triggers are read: system flag 0 or null, active, and bound to a table. TRIM drops
  // the padding of the fixed-width system columns, so names compare equal to the plain names in
  // `tables`.
  for (const auto& row : db::QueryAll(tr,
                                      "SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME) "
                                      "FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                      "AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0 "
                                      "AND RDB$RELATION_NAME IS NOT NULL")) {
    const std::string relation = row[1].AsString();
    // A relation is wanted when no tables were given or when it equals one of them exactly. The
    // comparison is case-sensitive, so entries must be spelled as the system table stores them.
    // Duplicate entries change nothing.
    bool wanted = tables.empty();
    for (const std::string& t : tables) wanted = wanted || t == relation;
    if (wanted) names.push_back(row[0].AsString());
  }
  // The quoted name keeps ALTER working for trigger names with mixed case or spaces.
  for (const std::string& name : names) tr.Execute("ALTER TRIGGER " + Quoted(name) + " INACTIVE");
  tr.Commit();
}

// One statement of the pruning in set form. `date` names which limit its date parameters take;
// the year and month parameters (YIL/AY, YILI/DONEMI) take the last month before the transfer.
enum class Limit { kNone, kTransfer, kOrder, kProduction, kRepair };

// `table` must name the table the statement modifies, because only that table's triggers are
// switched off. Tables read only through subqueries keep theirs. The same table may appear in
// several entries.
struct PruneStatement {
  const char* table;  // the table touched, for its triggers
  const char* sql;
  Limit date;
};

// Steps of the pruning, in their order. Row-by-row steps of the run (serial numbers,
// depreciation vouchers, technical-service part records) are written here as set statements.
constexpr PruneStatement kSerialNumbers[] = {
    {"STK_SERI",
     "DELETE FROM STK_SERI WHERE Durum in (1,3) and (select Count(*) from stk_serihar, "
     "stk_fis_har where stk_serihar.SeriID = stk_seri.ID and stk_fis_har.ID = stk_serihar.fisharid "
     "and stk_fis_har.FISTAR >= :FISTAR) =0",
     Limit::kTransfer},
    {"STK_SERIHAR",
     "DELETE FROM Stk_SeriHar WHERE NOT EXISTS (select ID FROM Stk_Seri WHERE "
     "Stk_SeriHar.SeriID=Stk_Seri.ID)",
     Limit::kNone},
    {"FATURA", "DELETE FROM FATURA WHERE FISTAR<:FISTAR", Limit::kTransfer},
    {"STK_FIS", "DELETE FROM STK_FIS WHERE FISTAR<:FISTAR", Limit::kTransfer},
    {"STK_FIS_HAR",
     "UPDATE stk_fis_har S SET BolumID=12700,FisTip=FatFisTip,StkFisID=-1,Fistar=(select fistar "
     "from fatura where ID=s.FatFisID) WHERE FatFisID > -1 and BolumID=12600 and FisTar < :FisTar "
     "and (select fistar from fatura where ID=s.FatFisID) >= :FisTar",
     Limit::kTransfer},
    {"STK_FIS_HAR",
     "DELETE FROM STK_FIS_HAR WHERE FISTAR<:FISTAR AND (BOLUMID<>13500 AND KARTTIPI <> 'A')",
     Limit::kTransfer},
};

// Used when open orders are not kept: every order header and line dated before the transfer date
// goes, whatever its delivery state.
constexpr PruneStatement kAllOrders[] = {
    {"SIPARIS", "DELETE FROM SIPARIS WHERE FISTAR<:FISTAR", Limit::kTransfer},
    {"SIP_HAR", "DELETE FROM SIP_HAR WHERE FISTAR<:FISTAR", Limit::kTransfer},
};

// Used when open orders are kept. Orders before the order limit go first. Then, before the
// transfer date, only headers whose lines all have TESLIMEDILDI=1 are deleted, and lines left
// without a header follow. The UPDATEs come last: run earlier, they would lift old dates to the
// limit, and the deletes that test FISTAR<:FISTAR would find nothing.
constexpr PruneStatement kClosedOrders[] = {
    {"SIPARIS", "DELETE FROM SIPARIS WHERE FISTAR<:FISTAR", Limit::kOrder},
    {"SIP_HAR", "DELETE FROM SIP_HAR WHERE FISTAR<:FISTAR", Limit::kOrder},
    {"SIPARIS",
     "DELETE FROM SIPARIS WHERE FISTAR<:FISTAR AND (select COUNT(*) FROM SIP_HAR WHERE "
     "SIP_HAR.FISID=siparis.ID AND SIP_HAR.TESLIMEDILDI=1)=(select COUNT(*) FROM SIP_HAR WHERE "
     "SIP_HAR.FISID=siparis.ID)",
     Limit::kTransfer},
    {"SIP_HAR",
     "DELETE FROM SIP_HAR WHERE NOT EXISTS (select ID FROM SIPARIS WHERE SIP_HAR.FISID=SIPARIS.ID)",
     Limit::kNone},
    {"SIPARIS", "UPDATE SIPARIS SET FISTAR=:FISTAR WHERE FISTAR<:FISTAR", Limit::kTransfer},
    {"SIP_HAR", "UPDATE SIP_HAR SET FISTAR=:FISTAR WHERE FISTAR<:FISTAR", Limit::kTransfer},
};

// Must run after the order steps, because its first UPDATE clears SipFisID/SipHarID only on stock
// lines whose order no longer exists. Monthly tables lose every month up to and including the
// month before the transfer date. In URTFIS the delete by productionLimit precedes the re-dating
// for the same reason as in the order steps. Orphan deletes such as URTFISHAR and CSKART follow
// the deletes of their parents.
constexpr PruneStatement kAfterOrders[] = {
    {"STK_FIS_HAR",
     "UPDATE STK_FIS_HAR S SET SipFisID=-1,SipHarID=-1 WHERE s.SipFisID > -1 and not exists(select "
     "ID from siparis where ID=s.SipFisID)",
     Limit::kNone},
    {"STK_AYLIK", "DELETE FROM STK_AYLIK WHERE (YIL<:YIL OR (YIL=:YIL AND AY<=:AY))", Limit::kNone},
    {"POSAKTAR", "DELETE FROM POSAKTAR WHERE TARIH<:TARIH", Limit::kTransfer},
    {"POSKASIYER_HAR", "DELETE FROM POSKASIYER_HAR WHERE TARIH<:TARIH", Limit::kTransfer},
    {"URTFIS", "DELETE FROM URTFIS WHERE STATUS IN (0,3) AND FISTAR<:FISTAR", Limit::kProduction},
    {"URTFIS", "UPDATE URTFIS SET FISTAR=:FISTAR WHERE STATUS IN (0,3) AND FISTAR<:FISTAR",
     Limit::kTransfer},
    {"URTFIS", "UPDATE URTFIS SET URTTAR=:URTTAR WHERE STATUS IN (0,3) AND URTTAR<:URTTAR",
     Limit::kTransfer},
    {"URTFIS", "DELETE FROM URTFIS WHERE NOT (STATUS IN (0,3)) AND URTTAR<:URTTAR",
     Limit::kTransfer},
    {"URTFIS",
     "UPDATE URTFIS SET FISTAR=:FISTAR WHERE NOT(STATUS IN (0,3)) AND FISTAR<:FISTAR AND "
     "URTTAR>:FISTAR",
     Limit::kTransfer},
    {"URTFISHAR",
     "DELETE FROM URTFISHAR WHERE NOT EXISTS (select ID FROM URTFIS WHERE "
     "URTFISHAR.URTFISID=URTFIS.ID)",
     Limit::kNone},
    {"CARI_FIS",
     "DELETE FROM CARI_FIS C WHERE (C.BOLUMID = 13160 AND (C.FISTIP in (18,21)) AND C.FISTAR >= "
     ":FISTAR) AND (C.POSAKTARFISID > -1 AND (select FISTAR from cari_fis where "
     "ID=C.POSAKTARFISID) < :FISTAR)",
     Limit::kTransfer},
    {"CARI_FIS", "DELETE FROM CARI_FIS WHERE FISTAR<:FISTAR", Limit::kTransfer},
    {"CARI_HAREKET", "DELETE FROM CARI_HAREKET WHERE ISLEMTARIHI<:ISLEMTARIHI", Limit::kTransfer},
    {"CARI_COKLU_OT", "DELETE FROM CARI_COKLU_OT WHERE FISTARIH<:FISTARIH", Limit::kTransfer},
    {"BANKA_HAREKET", "DELETE FROM BANKA_HAREKET WHERE ISLEMTARIHI<:ISLEMTARIHI", Limit::kTransfer},
    {"BANKA_AYLIK", "DELETE FROM BANKA_AYLIK WHERE (YIL<:YIL OR (YIL=:YIL AND AY<=:AY))",
     Limit::kNone},
    {"KASA_HAREKET", "DELETE FROM KASA_HAREKET WHERE ISLEMTARIHI<:ISLEMTARIHI", Limit::kTransfer},
    {"KASA_AYLIK", "DELETE FROM KASA_AYLIK WHERE (YIL<:YIL OR (YIL=:YIL AND AY<=:AY))",
     Limit::kNone},
    {"TAKSIT_FIS", "DELETE FROM TAKSIT_FIS WHERE FISTAR<:FISTAR", Limit::kTransfer},
    {"CSB_KART", "DELETE FROM CSB_KART WHERE ISLEMTARIHI<:ISLEMTARIHI", Limit::kTransfer},
    {"CSB_HAREKET",
     "DELETE FROM CSB_HAREKET WHERE BORDROTARIHI IS NULL OR BORDROTARIHI<:BORDROTARIHI",
     Limit::kTransfer},
    {"CSKART",
     "DELETE FROM CSKART C WHERE not exists (select * from csb_hareket where csKartID=C.ID)",
     Limit::kNone},
    {"MUH_FIS", "DELETE FROM MUH_FIS WHERE FISTAR<:FISTAR", Limit::kTransfer},
    {"MUH_HAREKET", "DELETE FROM MUH_HAREKET WHERE FISTAR<:FISTAR", Limit::kTransfer},
    {"MUH_AYLIK", "DELETE FROM MUH_AYLIK WHERE (YIL<:YIL OR (YIL=:YIL AND AY<=:AY))", Limit::kNone},
    {"BYN_KDV1", "DELETE FROM BYN_KDV1 WHERE (YILI<:YILI OR (YILI=:YILI AND DONEMI<=:DONEMI))",
     Limit::kNone},
    {"BYN_KDV2", "DELETE FROM BYN_KDV2 WHERE (YILI<:YILI OR (YILI=:YILI AND DONEMI<=:DONEMI))",
     Limit::kNone},
    {"BYN_MUHTASAR",
     "DELETE FROM BYN_MUHTASAR WHERE (YILI<:YILI OR (YILI=:YILI AND DONEMI<=:DONEMI))",
     Limit::kNone},
    {"ISLDEFTER", "DELETE FROM ISLDEFTER WHERE TARIH<:TARIH", Limit::kTransfer},
    {"ISLDEF_AYLIK", "DELETE FROM ISLDEF_AYLIK WHERE (YIL<:YIL OR (YIL=:YIL AND AY<=:AY))",
     Limit::kNone},
    {"KURGIRIS", "DELETE FROM KURGIRIS WHERE TARIH<:TARIH", Limit::kTransfer},
    {"KUR_BAGLANTI1", "DELETE FROM KUR_BAGLANTI1 WHERE TARIH<:TARIH", Limit::kTransfer},
    {"SBT_KIYMET_AMORTISMAN",
     "UPDATE SBT_KIYMET_AMORTISMAN SET SBTFISID=-2, MUHFISID=-2 WHERE "
     "AMORTISMAN_TARIHI<:AMORTISMAN_TARIHI",
     Limit::kTransfer},
    // Depreciation vouchers: lines of re-dated vouchers first, then the vouchers themselves.
    {"SBT_KIYMET_AMORTISMAN",
     "UPDATE SBT_KIYMET_AMORTISMAN A SET MUHFISID=-2 WHERE A.AMORTISMAN_TARIHI>=:AMORTISMAN_TARIHI "
     "AND EXISTS (SELECT * FROM SBT_KIYMET_AMORT_FIS F WHERE F.ID=A.SBTFISID AND "
     "F.TARIH<:AMORTISMAN_TARIHI)",
     Limit::kTransfer},
    {"SBT_KIYMET_AMORT_FIS",
     "UPDATE SBT_KIYMET_AMORT_FIS F SET TARIH=:TARIH WHERE F.TARIH<:TARIH AND EXISTS (SELECT * "
     "FROM SBT_KIYMET_AMORTISMAN A WHERE A.SBTFISID=F.ID AND A.AMORTISMAN_TARIHI>=:TARIH)",
     Limit::kTransfer},
    {"SBT_KIYMET_AMORT_FIS",
     "DELETE FROM SBT_KIYMET_AMORT_FIS F WHERE NOT EXISTS (SELECT * FROM SBT_KIYMET_AMORTISMAN A "
     "WHERE A.SBTFISID=F.ID AND A.AMORTISMAN_TARIHI>=:TARIH)",
     Limit::kTransfer},
};

// Technical-service part records that go, with an empty date before any limit; then orphans.
constexpr PruneStatement kTechnicalService[] = {
    {"TEKSER_FIS_PARCA",
     "DELETE FROM TEKSER_FIS_PARCA P WHERE "
     "(COALESCE(P.IPTAL,0)=1 AND COALESCE(P.FATURAID,-1)<=0 "
     " AND COALESCE(P.GRN_GON_TARIH,DATE '1900-01-01')<:D "
     " AND COALESCE(P.GRN_AL_TARIH,DATE '1900-01-01')<:D "
     " AND COALESCE(P.TESLIM_TARIH,DATE '1900-01-01')<:D "
     " AND COALESCE(P.TAMIR_TARIH,DATE '1900-01-01')<:D) "
     "OR (COALESCE(P.IPTAL,0)<>1 AND COALESCE(P.TESLIM_EDILDI,0)=1 "
     " AND COALESCE(P.TESLIM_TARIH,DATE '1900-01-01')<:D) "
     "OR (COALESCE(P.IPTAL,0)<>1 AND COALESCE(P.TESLIM_EDILDI,0)<>1 "
     " AND COALESCE(P.TAMIR_BITTI,0)=1 AND COALESCE(P.TAMIR_TARIH,DATE '1900-01-01')<:D) "
     "OR (COALESCE(P.IPTAL,0)<>1 AND COALESCE(P.TESLIM_EDILDI,0)<>1 "
     " AND COALESCE(P.TAMIR_BITTI,0)<>1 AND COALESCE(CASE WHEN P.GARANTIDEN_GELDI=1 THEN "
     " P.GRN_AL_TARIH WHEN P.GARANTIDE=1 THEN P.GRN_GON_TARIH ELSE (SELECT F.FISTARIH FROM "
     " TEKNIK_SERVIS_FIS F WHERE F.ID=P.FISID) END,DATE '1900-01-01')<:G)",
     Limit::kRepair},
    {"TEKNIK_SERVIS_FIS",
     "DELETE FROM Teknik_Servis_Fis F WHERE Not Exists (Select * From Tekser_Fis_Parca P Where "
     "P.FISID = F.ID)",
     Limit::kNone},
    {"TEKNIK_SERVIS_HAREKET",
     "DELETE FROM Teknik_Servis_Hareket H WHERE Not Exists (Select * From Tekser_Fis_Parca P Where "
     "P.ID = H.ParcaID)",
     Limit::kNone},
    {"TEKSER_FIS_PARCA_ARIZA",
     "DELETE FROM TEKSER_FIS_PARCA_ARIZA A WHERE Not Exists (Select * From Tekser_Fis_Parca P "
     "Where P.ID = A.PARCAID)",
     Limit::kNone},
};

// Contracts ended before the transfer date go first, then their services and visits. Next go
// service slips tied to a removed contract, or with CrmBakimID = -1 and dated before the limit,
// and their requests last.
constexpr PruneStatement kMaintenance[] = {
    {"CRM_BAKIM_FIS", "DELETE FROM CRM_BAKIM_FIS WHERE SOZLESME_BITTARIH<:SOZLESME_BITTARIH",
     Limit::kTransfer},
    {"CRM_BAKIM_HIZMET",
     "DELETE FROM CRM_BAKIM_HIZMET C WHERE not exists (select * from CRM_BAKIM_FIS F where "
     "F.ID=C.FISID)",
     Limit::kNone},
    {"CRM_BAKIM_SERVIS",
     "DELETE FROM CRM_BAKIM_SERVIS C WHERE not exists (select * from CRM_BAKIM_FIS F where "
     "F.ID=C.FISID)",
     Limit::kNone},
    {"CRM_SERVIS_FIS",
     "DELETE FROM CRM_SERVIS_FIS C WHERE (C.CrmBakimID > -1 and not exists (select * from "
     "crm_bakim_fis F where F.ID = C.CrmBakimID)) or (C.CrmBakimID = -1 and C.FisTarih<:FisTarih)",
     Limit::kTransfer},
    {"CRM_SERVIS_ISTEK",
     "DELETE FROM CRM_SERVIS_ISTEK C WHERE not exists (select * from CRM_SERVIS_FIS F where "
     "F.ID=C.FISID)",
     Limit::kNone},
};

// The statements for these limits, in order.
std::vector<PruneStatement> PruneStatements(const PruneLimits& limits) {
  std::vector<PruneStatement> all;
  // Appends one whole array in its own order; std::begin/end on the array reference take its
  // compile-time length.
  auto add = [&](const auto& list) { all.insert(all.end(), std::begin(list), std::end(list)); };
  add(kSerialNumbers);
  // Only the order group and the service group depend on the limits. Every other group always runs
  // in this fixed order, since later statements clean up rows whose parents earlier ones removed.
  if (limits.keepOpenOrders)
    add(kClosedOrders);
  else
    add(kAllOrders);
  add(kAfterOrders);
  if (limits.pruneService) add(kTechnicalService);
  add(kMaintenance);
  return all;
}

// Date markers are bound as timestamps at 00:00:00 of the limit day, so a test such as
// FISTAR<:FISTAR removes rows strictly before that day.
db::Timestamp Midnight(const db::Date& date) { return {date, db::Time::Of(0, 0, 0)}; }

// Binds each marker by name, skipping names the statement lacks, then executes the statement and
// returns its affected-row count.
int64_t RunPruneStatement(db::Transaction& tr, const PruneStatement& s, const PruneLimits& limits) {
  db::Statement st(tr, s.sql);
  // The period markers take the day before the transfer date. A transfer date on the first day of
  // a year gives the previous year's last day, so YIL/YILI is that previous year and AY/DONEMI is
  // 12. The `<=` test then deletes that whole year's monthly rows.
  const db::Date lastMonth = limits.transferDate.AddDays(-1);
  for (const char* name : {"YIL", "YILI"})
    if (st.HasParameter(name)) st.Set(name, lastMonth.year);
  for (const char* name : {"AY", "DONEMI"})
    if (st.HasParameter(name)) st.Set(name, lastMonth.month);
  // The technical-service delete has two limits. D, the transfer date, applies to cancelled,
  // delivered or finished parts. G, the repair limit, applies to parts that are none of these.
  if (s.date == Limit::kRepair) {
    st.Set("D", Midnight(limits.transferDate)).Set("G", Midnight(limits.repairLimit));
  } else if (s.date != Limit::kNone) {
    // Every date marker present in the statement gets the same day. A marker name missing from the
    // list below would not be set here, so a statement with a new date marker needs its name
    // added.
    const db::Date& d = s.date == Limit::kOrder        ? limits.orderLimit
                        : s.date == Limit::kProduction ? limits.productionLimit
                                                       : limits.transferDate;
    // Every other marker of the statement is its date.
    for (const char* name : {"FISTAR", "ISLEMTARIHI", "FISTARIH", "BORDROTARIHI", "TARIH", "URTTAR",
                             "AMORTISMAN_TARIHI", "SOZLESME_BITTARIH"})
      if (st.HasParameter(name)) st.Set(name, Midnight(d));
  }
  st.Execute();
  // A row changed by two statements counts twice in CopyAndPrune's total.
  return static_cast<int64_t>(st.AffectedRows());
}

}  // namespace

// Each count fills both `before` and `after`. The same list can then serve as either side of
// GrowthBetween, and TotalRows can sum `after`.
std::vector<TableGrowth> CountRows(const std::string& path) {
  db::Attachment att = db::Attachment::Open(path, ServerAccount());
  std::vector<TableGrowth> counts;
  for (const auto& [table, rows] : demo::TableRowCounts(att)) counts.push_back({table, rows, rows});
  att.Close();
  return counts;
}

// Keyed by table name, so the result is sorted by name and holds each table of either side once. A
// table only in `before` keeps after 0 and so Added() 0. A table only in `after` has before 0, so
// all its rows count as added. Example: 100 rows before and 130 after give Added() 30.
std::vector<TableGrowth> GrowthBetween(const std::vector<TableGrowth>& before,
                                       const std::vector<TableGrowth>& after) {
  std::map<std::string, TableGrowth> byTable;
  // Only the before-side `after` field is read; CountRows makes it equal to `before`.
  for (const TableGrowth& t : before) byTable[t.table] = {t.table, t.after, 0};
  for (const TableGrowth& t : after) {
    TableGrowth& g = byTable[t.table];
    g.table = t.table;
    g.after = t.after;
  }
  std::vector<TableGrowth> growth;
  for (auto& [table, g] : byTable) growth.push_back(g);
  return growth;
}

// Any earlier file at the path is deleted first; std::filesystem::remove returns false without
// error when the file is absent. All triggers are switched off so copied rows are written without
// trigger work. Forced writes are changed only after the attachment is closed.
void CreateScratchCompany(const std::string& path) {
  std::filesystem::remove(path);
  db::Attachment att = CreateCompanyDatabase(path);
  DeactivateTriggers(att, {});
  att.Close();
  db::SetForcedWrites(path, false, ServerAccount());
}

// Both transactions stay open across all tables, so every table is read from one source
// transaction and written with a single commit. The write side commits before the read side.
int64_t CopyAddedRows(const std::string& from, const std::vector<TableGrowth>& growth,
                      const std::string& into) {
  // The run's page cache, so that the baseline is not slowed by a smaller one.
  db::Attachment source = db::Attachment::Open(from, TransferRunAccount());
  db::Attachment scratch = db::Attachment::Open(into, TransferRunAccount());
  int64_t copied = 0;
  {
    db::Transaction read(source);
    db::Transaction write(scratch);
    for (const TableGrowth& g : growth) {
      // Tables that did not grow, including those that shrank, are skipped.
      if (g.Added() == 0) continue;
      // ROWS m TO n is 1-based and inclusive, and there is no ORDER BY. With before 100 and
      // Added() 30, it reads rows 101 to 130 in the order the server returns them.
      db::Statement select(read, "SELECT * FROM " + Quoted(g.table) + " ROWS ? TO ?");
      select.Set(0, g.before + 1).Set(1, g.before + g.Added());
      std::vector<size_t> columns;
      std::string names, markers;
      for (size_t i = 0; i < select.Columns().size(); ++i) {
        const db::Column& c = select.Columns()[i];
        // Read-only columns are left out of the INSERT. `columns` maps the k-th insert marker to
        // the index of its source column.
        if (c.readOnly) continue;
        columns.push_back(i);
        names += (names.empty() ? "" : ",") + Quoted(c.field);
        markers += markers.empty() ? "?" : ",?";
      }
      // Prepared once per table and executed once per row.
      db::Statement insert(
          write, "INSERT INTO " + Quoted(g.table) + " (" + names + ") VALUES (" + markers + ")");
      db::Cursor rows = select.Open();
      while (rows.Next()) {
        for (size_t k = 0; k < columns.size(); ++k) insert.Set(k, rows[columns[k]]);
        insert.Execute();
        ++copied;
      }
    }
    write.Commit();
    read.Commit();
  }
  scratch.Close();
  source.Close();
  return copied;
}

// Each limit is the transfer date moved back by the day count read from its option row. Example: a
// day count of 30 puts orderLimit 30 days before the transfer date. productionLimit moves back
// only when its row says words::kTransfer; otherwise it is the transfer date itself. repairLimit
// is set even when pruneService is false.
PruneLimits PruneLimitsFor(const OptionTree& movements, const db::Date& transferDate) {
  PruneLimits l;
  l.transferDate = transferDate;
  // Open orders are kept unless the row says exactly words::kNoTransfer.
  l.keepOpenOrders = RowValue(movements.Row(3, 1)) != words::kNoTransfer;
  l.orderLimit = transferDate.AddDays(-DayCount(movements.Row(3, 2)));
  l.productionLimit = RowValue(movements.Row(4)) == words::kTransfer
                          ? transferDate.AddDays(-DayCount(movements.Row(4, 1)))
                          : transferDate;
  l.pruneService = RowValue(movements.Row(9)) == words::kTransfer;
  l.repairLimit = transferDate.AddDays(-DayCount(movements.Row(9, 1)));
  return l;
}

int64_t CopyAndPrune(const std::string& source, const std::string& copy,
                     const PruneLimits& limits) {
  // The timed copy replaces any earlier file at `copy`. Forced writes are switched off on the
  // fresh file before any attachment opens it.
  std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
  db::SetForcedWrites(copy, false, ServerAccount());
  const std::vector<PruneStatement> statements = PruneStatements(limits);
  std::vector<std::string> tables;
  // Tables repeat when several statements share one; DeactivateTriggers matches any entry, so
  // repeats change nothing.
  for (const PruneStatement& s : statements) tables.emplace_back(s.table);
  db::Attachment att = db::Attachment::Open(copy, TransferRunAccount());
  // Triggers are switched off in their own committed transaction before the pruning transaction
  // starts, so the pruning statements run with them already inactive.
  DeactivateTriggers(att, tables);
  int64_t changed = 0;
  {
    db::Transaction tr(att);
    // All statements share one transaction, so each sees the changes of the ones before it, and
    // one commit ends them all.
    for (const PruneStatement& s : statements) changed += RunPruneStatement(tr, s, limits);
    tr.Commit();
  }
  att.Close();
  return changed;
}

}  // namespace devir::bench
