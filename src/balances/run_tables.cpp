/*
 * Builds the list of target tables a run writes, each tagged with how it is filled (copied from
 * the source under a filter and naming column, or written by the run's own INSERT statements over
 * the columns those statements name) and with the option row that brings it in. RunTables is the
 * entry point: a movement run gets only its own-statement tables, while a cards run gets the
 * mandatory families, RECINFO, the tables of every cards-tree row set to transfer, the user
 * settings and the own-statement tables of the opening, balance, inventory and payroll options.
 * AddOnce keeps the first entry per table and filling, so the order of the additions decides which
 * option a table is listed under.
 */
#include "balances/run_tables.h"

#include <algorithm>
#include <string>

#include "balances/opening_balances.h"
#include "balances/opening_vouchers.h"
#include "engine/record_copier.h"
#include "options/option_editing.h"
#include "options/option_tree.h"

namespace devir {
namespace {

// A table filled from the source's rows: the rows the run carries and the column naming them.
struct Filled {
  const char* table;
  // WHERE condition choosing the rows carried; "1=1" takes every row, which is what the
  // sub-records listed by table name alone get.
  const char* filter = "1=1";
  // Column naming a row, such as KOD or SEMBOL; left empty for sub-records.
  const char* key = "";
};

// The tables each row of the cards tree makes the run fill from the source ("" : every cards
// run). Sub-records are listed with their owners.
struct FilledUnder {
  // Path of the cards-tree row; an empty string is caught by testing its first character and skips
  // the option check.
  const char* option;
  std::vector<Filled> tables;
};

// Built once on first call. A table listed under several rows (ADRES, MEDIA, STK_BIRIM, CSKART) is
// kept only under the first one added: ADRES is already added by the mandatory list with option
// "", so the rows here that list it add nothing.
const std::vector<FilledUnder>& CardsRunTables() {
  static const std::vector<FilledUnder> tables = {
      {"",
       {{"PERS_SSK_KESINTI"},
        {"PARAMETRE"},
        {"KUR_BAGLANTI1"},
        {"KUR_BAGLANTI2"},
        {"TEVKIFAT"},
        {"PERS_EKODEME_KESINTI"},
        {"POSAYAR"},
        {"POSKREDI"},
        {"YETKI"}}},
      {"Muhasebe Hesap Kartları",
       {{"MUH_HESAP", "1=1", "KOD"},
        {"MUH_BILANCO"},
        {"GELIR_TABLO"},
        {"MUH_FIS_TEMPLATE"},
        {"MUH_FIS_TEMP_HAREKET"},
        {"MUH_FIS_TEMP_STOK"},
        {"MUH_BEYANNAME_TANIMI"}}},
      {"Stok Kartları",
       {{"STOK", "KARTTIPI='S' AND DURUM=1", "KOD"},
        {"STK_BIRIM"},
        {"STK_DEPOBILGI"},
        {"STK_KOMBINI"},
        {"STK_BARKOD"},
        {"STK_MUADIL"},
        {"MEDIA"},
        {"STK_FIYAT"}}},
      {"Stok Kartları/Stok Bakiyeleri", {{"STK_SERI"}}},
      {"Hizmet / Masraf Kartları",
       {{"STOK", "KARTTIPI='H' AND DURUM=1", "KOD"}, {"STK_BIRIM"}, {"STK_FIYAT"}}},
      {"Üretim Reçeteleri", {{"URTREC", "DURUM=1", "KOD"}, {"URTRECHAR"}}},
      {"Cari Kartları",
       {{"CARI", "DURUM=1", "KOD"}, {"YETKILI"}, {"ADRES"}, {"NUFUS"}, {"CARI_BANKA"}, {"MEDIA"}}},
      {"Kasa Kartları", {{"KASA", "DURUM=1", "KOD"}, {"KASA_USERYET"}}},
      {"Banka Kartları", {{"BANKA_HESAP", "DURUM=1", "HESNO"}}},
      {"Müşteri Çek Kartları", {{"CSKART"}, {"CSB_HAREKET"}}},
      {"Firma Çek Kartları", {{"CSKART"}, {"CSB_HAREKET"}}},
      {"Müşteri Senet Kartları", {{"CSKART"}, {"CSB_HAREKET"}}},
      {"Firma Senet Kartları", {{"CSKART"}, {"CSB_HAREKET"}}},
      {"Personel Sicil Kartları",
       {{"PERSONEL", "1=1", "KOD"},
        {"PERSONEL_AILE"},
        {"ADRES"},
        {"NUFUS"},
        {"MEDIA"},
        {"PERS_PUANTAJ_AYLIK"},
        {"PERS_PUANTAJ_AYLIK_DEVIR"}}},
      {"Personel Yönetici Kartları", {{"PERS_YONETICI", "1=1", "KOD"}, {"ADRES"}, {"NUFUS"}}},
      {"Personel İşyeri Kartı", {{"PERS_ISYERI", "1=1", "KOD"}, {"ADRES"}}},
      {"Sabit Kıymet Kartları",
       {{"SBT_KIYMET", "DURUM=1", "KOD"}, {"SBT_KIYMET_AMORTISMAN"}, {"STK_FIS_HAR"}, {"MEDIA"}}},
      {"İşletme Hesap Kartları", {{"ISLDEF_HIZMAS", "1=1", "KOD"}, {"MUH_BEYANNAME_TANIMI"}}},
      {"POS Kasa Kartı", {{"POSKASA", "1=1", "KASANO"}}},
      {"POS Kasiyer Kartı", {{"POSKASIYER", "1=1", "KOD"}}},
      {"Yazarkasa Kartları", {{"YAZARKASA", "1=1", "KASANO"}}},
      {"Arıza Kartları", {{"TEKSER_ARIZA_TANIM", "1=1", "KOD"}, {"TEKSER_ARIZA_HAREKET"}}},
      {"Servis Seri Kartları", {{"TEKNIK_SERVIS_SERI", "1=1", "SERINO"}}},
      {"Bakim Anlaşmaları",
       {{"CRM_BAKIM_FIS", "1=1", "FISNO"},
        {"CRM_BAKIM_SERVIS"},
        {"CRM_BAKIM_HIZMET"},
        {"CRM_SERVIS_FIS"},
        {"CRM_SERVIS_ISTEK"}}},
      {"ÖTV Kartları", {{"OTV", "1=1", "KOD"}, {"OTV_HAR"}}},
      {"Plasiyer Kartları", {{"PLASIYER", "DURUM=1", "KOD"}, {"ADRES"}}},
      {"Rota Kartları", {{"ROTA", "DURUM=1", "KOD"}, {"ROTA_CARI"}}},
  };
  return tables;
}

// The mandatory families: in a repeat run only currencies and depots are inserted.
struct Mandatory {
  Filled table;
  // When RunTables is told the mandatory families are done, only entries with this flag set are
  // added.
  bool writesOnRepeatRun;
};
const std::vector<Mandatory>& MandatoryTables() {
  static const std::vector<Mandatory> tables = {
      {{"DOVIZ", "1=1", "SEMBOL"}, true},
      {{"USERS", "1=1", "USERNAME"}, false},
      {{"GRUP", "1=1", "KOD"}, false},
      {{"SUBE", "1=1", "KOD"}, false},
      {{"YETKIKODU", "1=1", "ADI"}, false},
      {{"DEPO", "1=1", "KOD"}, true},
      {{"YETKILI"}, true},
      {{"ADRES"}, true},
      {{"KDV"}, false},
      {{"DEPARTMAN", "1=1", "NOSU"}, false},
      {{"BARKOD_PLU"}, false},
      {{"OT_PLAN", "DURUM=1", "KOD"}, false},
      {{"OT_PLAN_HAR"}, false},
      {{"SUBE_DEPO_KULLANICI"}, false},
      {{"SUBE_KULLANICI_YETKI"}, false},
      {{"USERS_YETKIKODU"}, false},
  };
  return tables;
}

// The user settings (the check box "Kullanıcı Ayarları").
constexpr const char* kUserSettingsTables[] = {"NUMARA",      "GRIDFILTER",   "RAPOR",
                                               "RAPORFILTRE", "FORMSETTINGS", "RAPORDEFAULT"};

// Filling stays at RunTable's default and no columns are set; the option path is moved in.
RunTable FromSource(const Filled& f, std::string option) {
  RunTable t;
  t.table = f.table;
  t.filter = f.filter;
  t.key = f.key;
  t.option = std::move(option);
  return t;
}

// Columns are taken from the INSERT statement's column list; filter and key stay at their
// defaults.
RunTable OwnColumns(std::string_view table, std::string_view insertSql, std::string option) {
  RunTable t;
  t.table = std::string(table);
  t.filling = RunTable::Filling::kOwnColumns;
  t.columns = InsertColumns(insertSql);
  t.option = std::move(option);
  return t;
}

// A table is compared once, under the first row that writes it.
void AddOnce(std::vector<RunTable>& tables, RunTable t) {
  // Matching on both table and filling lets one table appear twice when it is filled both ways, as
  // ISLDEFTER is under the inventory option.
  const bool listed = std::any_of(tables.begin(), tables.end(), [&](const RunTable& u) {
    return u.table == t.table && u.filling == t.filling;
  });
  if (!listed) tables.push_back(std::move(t));
}

}  // namespace

// mandatoryDone selects the shorter mandatory list.
std::vector<RunTable> RunTables(TransferOptions options, bool mandatoryDone) {
  std::vector<RunTable> tables;
  // Returns before the cards tree is read, so a movement run lists six own-statement tables, each
  // with option "".
  if (options.MovementRun()) {
    // The target is the source's copy: only the run's own statements can miss a column.
    for (const RunTable& t : {OwnColumns("CARI_FIS", VoucherHeaderInsertSql(), ""),
                              OwnColumns("STK_FIS", StockVoucherInsertSql(), ""),
                              OwnColumns("STK_SERIHAR", SerialLinkInsertSql(), ""),
                              OwnColumns("MUH_FIS", AccountingVoucherInsertSql(), ""),
                              OwnColumns("MUH_HAREKET", AccountingLineInsertSql(), ""),
                              OwnColumns("ISLDEFTER", LedgerEntryInsertSql(), "")})
      AddOnce(tables, t);
    return tables;
  }

  OptionTree& tree = options.Trees().cards;
  // A row missing from the tree counts as off, as does any value other than the word asked for.
  auto on = [&](std::string_view path, std::string_view word) {
    const OptionNode* row = FindRowByPath(tree, path);
    return row && RowValue(*row) == word;
  };
  for (const Mandatory& m : MandatoryTables())
    if (!mandatoryDone || m.writesOnRepeatRun) AddOnce(tables, FromSource(m.table, ""));
  // RECINFO is listed in every cards run, whatever the options.
  AddOnce(tables, OwnColumns("RECINFO", RecordCopier::RecInfoInsertSql(), ""));
  for (const FilledUnder& under : CardsRunTables()) {
    // Rows with an empty option pass straight through; all others need the transfer value.
    if (*under.option && !on(under.option, words::kTransfer)) continue;
    for (const Filled& f : under.tables) AddOnce(tables, FromSource(f, under.option));
  }
  if (options.UserSettings().checked)
    for (const char* table : kUserSettingsTables)
      AddOnce(tables, FromSource({table}, "Kullanıcı Ayarları"));

  const std::string opening = "Muhasebe Hesap Kartları/Açılış Fişi";
  // The opening voucher is switched on by the create value, not by transfer.
  if (on(opening, words::kCreate)) {
    AddOnce(tables, OwnColumns("MUH_FIS", AccountingVoucherInsertSql(), opening));
    AddOnce(tables, OwnColumns("MUH_HAREKET", AccountingLineInsertSql(), opening));
  }
  if (on("Stok Kartları/Stok Bakiyeleri", words::kTransfer)) {
    AddOnce(tables,
            OwnColumns("STK_FIS", StockVoucherInsertSql(), "Stok Kartları/Stok Bakiyeleri"));
    AddOnce(tables,
            OwnColumns("STK_SERIHAR", SerialLinkInsertSql(), "Stok Kartları/Stok Bakiyeleri"));
  }
  // All four rows add the same CARI_FIS entry, so only the first of them that is on is kept and
  // names the option; with both cash and bank balances on, the entry is listed under the cash row.
  for (const char* balances : {"Cari Kartları/Cari Bakiyeleri", "Kasa Kartları/Kasa Bakiyeleri",
                               "Banka Kartları/Banka Kartı Bakiyeleri",
                               "Banka Kartları/POS ta Bekleyen Kredi Kartı Tahsilatları"})
    if (on(balances, words::kTransfer))
      AddOnce(tables, OwnColumns("CARI_FIS", VoucherHeaderInsertSql(), balances));
  const std::string inventory = "İşletme Hesap Kartları/Dönem Başı Envanter";
  // Both the parent row's transfer and this row's create are needed.
  if (on("İşletme Hesap Kartları", words::kTransfer) && on(inventory, words::kCreate)) {
    AddOnce(tables, FromSource({"ISLDEFTER"}, inventory));
    AddOnce(tables, OwnColumns("ISLDEFTER", LedgerEntryInsertSql(), inventory));
  }
  // The payroll voucher headers are written by the run's own INSERT whenever personnel cards are
  // transferred.
  if (on("Personel Sicil Kartları", words::kTransfer))
    AddOnce(tables, OwnColumns("PERS_PUANTAJ_AYLIK_FIS", PayrollVoucherInsertSql(),
                               "Personel Sicil Kartları"));
  return tables;
}

}  // namespace devir
