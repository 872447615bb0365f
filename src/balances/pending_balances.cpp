// Opening balances not built yet. Each leaves a line in the run's report naming what it did not
// carry, so that a run never claims it; a routine's own file replaces its entry here when it is
// built.
#include "balances/opening_balances.h"
#include "engine/run_report.h"

namespace devir {
namespace {

std::string_view ChequeFamily(char kind) {
  switch (kind) {
    case '0':
      return "Müşteri Çek Kartları";
    case '1':
      return "Müşteri Senet Kartları";
    case '2':
      return "Firma Çek Kartları";
    default:
      return "Firma Senet Kartları";
  }
}

}  // namespace

bool TransferCheques(TransferContext& c, char kind, const OptionNode*, int, bool, bool, int) {
  NoteNotBuilt(c, ChequeFamily(kind));
  return false;
}
bool TransferBonds(TransferContext& c, char kind, const OptionNode*, int, bool, bool, int) {
  NoteNotBuilt(c, ChequeFamily(kind));
  return false;
}
// Fails the first pass, so that the payroll step also reports "Personel Puantaj Bilgileri
// aktarılamadı!" and rolls back the emptying of PERS_PUANTAJ_AYLIK_DEVIR.
bool CarryPayroll(TransferContext& c, bool) {
  NoteNotBuilt(c, "Personel Puantaj Bilgileri");
  return false;
}

}  // namespace devir
