/*
 * Holds each procedure a run calls against the known version's inputs, in the source and in the
 * database the run writes. ReliedRoutineFindings walks the kCalled table, picks the databases to
 * read for each entry from the kind of run, and has Difference read that database's own procedure
 * shape and compare its input names, in order, with the known shape. Every non-empty difference
 * becomes one finding, tagged with the procedure and the database's label.
 */
#include "tieout/relied_routines.h"

#include "db/routine_shape.h"
#include "post/known_schema.h"

namespace devir {
namespace {

// Which database the run calls the procedure in; kBoth means both the source and the written one.
enum class Where { kSource, kWritten, kBoth };

struct CalledProcedure {
  const char* name;
  Where where;
  bool movementOnly;
  const char* use;  // what the run has it do, as the finding says it
};

// Entries with movementOnly set are checked only in a movement run.
constexpr CalledProcedure kCalled[] = {
    {"PARAMETRE_GET", Where::kBoth, false, "firma parametrelerini okur"},
    {"GEN_NUMARA_VALUE", Where::kWritten, false, "belge numarasını verir"},
    {"CARI_HAREKET_INSUPD", Where::kWritten, false,
     "cari açılış hareketini ve açık kalemini yazar"},
    {"KASA_HAREKET_INSUPD", Where::kWritten, false, "kasa açılış hareketini yazar"},
    {"BANKA_HAREKET_INSUPD", Where::kWritten, false, "banka açılış hareketini yazar"},
    {"CARI_FIS_DEL", Where::kWritten, false, "önceki açılış fişini siler"},
    {"MUH_FIS_DEL", Where::kWritten, false, "önceki muhasebe açılış fişini siler"},
    {"ODEMETAHSILAT_INSUPD", Where::kWritten, true, "açık kalem kapamasını yazar"},
    {"ODEMETAHSILAT_VIEW", Where::kSource, false, "açık kalemleri okur"},
    {"STK_HAR_INSUPD", Where::kWritten, false, "stok açılış satırını yazar"},
    {"RPR_MASRAF_MALIYET", Where::kSource, false, "stok maliyetini hesaplar"},
    {"RPR_EK_MASRAF_MALIYET", Where::kSource, false, "ek masraf maliyetini hesaplar"},
    {"GETSERIDURUM", Where::kWritten, false, "seri numarasının durumunu verir"},
};

// Joins names with ", ", e.g. {"A", "B"} gives "A, B"; an empty list gives "".
std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Empty when the database's procedure takes the inputs the run passes, else what differs.
std::string Difference(db::Transaction& tr, const CalledProcedure& p) {
  const db::RoutineShape* known = KnownRoutine(p.name);
  // Without a known shape there is nothing to hold the procedure against, so it yields no finding.
  if (known == nullptr) return {};
  const auto own = db::ReadRoutineShape(tr, db::RoutineKind::kProcedure, p.name);
  if (!own) return std::string("Yok: devir bu yordamla ") + p.use + "; o adım hata verir";
  const std::vector<std::string> expected = db::InputNames(known->parameters);
  const std::vector<std::string> found = db::InputNames(own->parameters);
  // Names are compared in order, so the same inputs in another order still differ.
  if (found == expected) return {};
  return "Girdileri (" + Joined(found) + ") devrin sırayla verdiklerinden (" + Joined(expected) +
         ") farklı: devir bu yordamla " + p.use + "; çağrı hata verir ya da değerler yanlış " +
         "yerlere gider";
}

}  // namespace

std::vector<RoutineFinding> ReliedRoutineFindings(db::Transaction& source, db::Transaction& written,
                                                  bool movementRun) {
  const char* writtenName = movementRun ? "Yeni firma" : "Hedef firma";
  std::vector<RoutineFinding> findings;
  auto check = [&](db::Transaction& tr, const char* database, const CalledProcedure& p) {
    std::string text = Difference(tr, p);
    if (!text.empty()) findings.push_back({p.name, database, std::move(text)});
  };
  for (const CalledProcedure& p : kCalled) {
    if (p.movementOnly && !movementRun) continue;
    // A movement run writes a copy of the source: its procedures are the source's.
    if (p.where != Where::kWritten || movementRun) check(source, "Kaynak firma", p);
    if (p.where != Where::kSource && !movementRun) check(written, writtenName, p);
  }
  return findings;
}

}  // namespace devir
