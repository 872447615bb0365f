// The helper procedures a run installs for its own length (open items and opening stock lines)
// and the stored scripts behind them. Each script is built into the program from src/sql/ and
// run whole; the drops and clean-up statements at the end of a run stand apart, so the stored
// scripts run unchanged in every run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"
#include "engine/connection.h"

namespace devir {

struct TransferContext;

// Names of the built-in script texts.
namespace scripts {
inline constexpr std::string_view kOdemeTahsilat =
    "src/sql/odeme_tahsilat.sql";  // IBScriptOdemeTahsilat
inline constexpr std::string_view kHarOlmayanOdTahSil =
    "src/sql/har_olmayan_od_tah_sil.sql";  // IBScript_Har_Olmayan_OdTahSil
inline constexpr std::string_view kOdemeDelete = "src/sql/odeme_delete.sql";  // IBScriptOdemeDelete
inline constexpr std::string_view kStkHarDel = "src/sql/stk_har_del.sql";     // IBScriptStkHarDel
inline constexpr std::string_view kAylik = "src/sql/aylik.sql";               // IBScriptAylik
// The rest of the monthly totals, table by table: booked line by line through the company's own
// procedure, or summed in one pass where that procedure is the known version.
inline constexpr std::string_view kAylikCari = "src/sql/aylik_cari.sql";
inline constexpr std::string_view kAylikCariToplu = "src/sql/aylik_cari_toplu.sql";
inline constexpr std::string_view kAylikKasa = "src/sql/aylik_kasa.sql";
inline constexpr std::string_view kAylikKasaToplu = "src/sql/aylik_kasa_toplu.sql";
inline constexpr std::string_view kAylikMuh = "src/sql/aylik_muh.sql";
inline constexpr std::string_view kAylikMuhToplu = "src/sql/aylik_muh_toplu.sql";
inline constexpr std::string_view kAylikStk = "src/sql/aylik_stk.sql";
inline constexpr std::string_view kAylikStkToplu = "src/sql/aylik_stk_toplu.sql";
inline constexpr std::string_view kCekSenetRisk =
    "src/sql/cek_senet_risk.sql";                                      // IBScriptCekSenetRisk
inline constexpr std::string_view kAylik2_1 = "src/sql/aylik2_1.sql";  // IBScriptAylik2_1
inline constexpr std::string_view kAylik2_2 = "src/sql/aylik2_2.sql";  // IBScriptAylik2_2
}  // namespace scripts

// Runs a built-in script whole and commits (with retaining). Throws DbError naming the
// statement; a failing statement stops the rest of the script.
void RunStoredScript(db::Transaction& tr, std::string_view scriptName);
// The same, with a failure passed over (the run's fixed points): false when it failed, and the
// database's message goes to `warnings`.
bool TryRunStoredScript(db::Transaction& tr, std::string_view scriptName,
                        std::vector<std::string>& warnings);
// Runs one statement and commits; false, with the transaction rolled back (retaining) and the
// database's message in `warnings`, when the database refused it. For clean-up statements whose
// failure the run goes on after.
bool TryExecute(db::Transaction& tr, std::string_view sql, std::vector<std::string>& warnings);

// ODEMETAHSILAT_SELECT(FCARIID, DEVIRTARIHI): created or altered (IBScriptOdemeTahsilat).
void InstallOdemeTahsilatSelect(db::Transaction& tr);
// DEVIR_HAR_OLMAYAN_ODTAH_SIL created, run and dropped (IBScript_Har_Olmayan_OdTahSil).
void RemoveItemsWithoutOrigin(db::Transaction& tr);
// ODEMETAHSILAT_SELECT_DELETE(DEVIRTARIHI) created (IBScriptOdemeDelete).
void InstallOdemeTahsilatSelectDelete(db::Transaction& tr);
// STK_FIS_DEL22(BOLUMID, TIP, KARTID, DEPOID) created (IBScriptStkHarDel).
void InstallStkFisDel22(db::Transaction& tr);

// The movement run's removal of closed-period items from the copied target: with the triggers
// of ODEMETAHSILAT off, "execute procedure ODEMETAHSILAT_SELECT_DELETE(:DEVIRTARIHI)", commit,
// triggers on, "drop procedure ODEMETAHSILAT_SELECT_DELETE", commit. Triggers are on again also
// after an error, which propagates (a switch-on that fails then goes to `warnings`).
void RunOdemeTahsilatSelectDelete(Connection& target, const db::Date& transferDate,
                                  std::vector<std::string>& warnings);

// The end-of-run drops, each with its failure passed over into `warnings`: "drop procedure
// ODEMETAHSILAT_SELECT;" (on the given database) and "drop procedure STK_FIS_DEL22;" (target).
bool DropOdemeTahsilatSelect(db::Transaction& tr, std::vector<std::string>& warnings);
bool DropStkFisDel22(db::Transaction& target, std::vector<std::string>& warnings);
// Opening stock vouchers (11002, type 10) that received no line are deleted; a failure goes to
// `warnings`.
bool RemoveEmptyOpeningStockVouchers(db::Transaction& target, std::vector<std::string>& warnings);

// The procedures a script creates ("CREATE [OR ALTER] PROCEDURE <name>"), in upper case, in
// script order.
std::vector<std::string> CreatedProcedures(std::string_view script);
// Whether the database holds a procedure of that name (upper case, as the catalogue keeps it).
bool ProcedureExists(db::Transaction& tr, std::string_view name);

// What a killed or failed run may leave behind in a database: the procedures the run's stored
// scripts create (ODEMETAHSILAT_SELECT, ODEMETAHSILAT_SELECT_DELETE, STK_FIS_DEL22,
// DEVIR_HAR_OLMAYAN_ODTAH_SIL and the rebuild's procedures) that exist. The drop also commits; it
// returns the names dropped.
std::vector<std::string> LeftHelperProcedures(db::Transaction& tr);
std::vector<std::string> DropLeftHelperProcedures(db::Transaction& tr);

}  // namespace devir
