// The mismatched-balance list: cards whose transaction, local and reporting balances in one
// currency are not all debit or all credit, so the run took their rates from the card's last
// movement instead. The run fills it; the user sees it afterwards and saves it as fixed-width
// text or as ";"-separated CSV to correct the opening vouchers by hand.
#pragma once

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/list_subject.h"

namespace devir {
namespace db {
class Transaction;
}
struct TransferContext;

struct MismatchRow {
  std::string kod;      // card code (bank accounts: the account number)
  std::string ad;       // card name (bank accounts: the bank's name)
  double idb = 0;       // transaction-currency balance
  double ybakiye = 0;   // local-currency balance
  double rpbakiye = 0;  // reporting-currency balance
  std::string tipi;     // "BORÇ" or "ALACAK"
  std::string Doviz;    // currency symbol
};

// The list's fields in their stored order, with display label and display width.
struct MismatchField {
  std::string_view name;
  std::string_view label;
  int width;
  bool amount;  // amounts are right-aligned (and never cut) in the text file
};
inline constexpr int kMismatchFieldCount = 7;
const std::array<MismatchField, kMismatchFieldCount>& MismatchFields();

// The text of field `index` (of MismatchFields) of a row; amounts in the plain general form.
std::string MismatchFieldText(const MismatchRow& row, int index);

class MismatchList {
 public:
  // A run empties the list when it starts.
  void Clear() {
    rows_.clear();
    balances_.clear();
  }
  void Add(MismatchRow row) { rows_.push_back(std::move(row)); }
  // The companies and date of the run; the saved files name them.
  void SetSubject(ListSubject subject) { subject_ = std::move(subject); }
  const ListSubject& Subject() const { return subject_; }
  // The balance of one card (kind and source ID) in one currency is listed once: the open items
  // of an account each come with the account's balance again. True when it is listed already.
  bool Listed(char kind, int cardId, int currencyId) const {
    return balances_.count({kind, cardId, currencyId}) > 0;
  }
  void Add(char kind, int cardId, int currencyId, MismatchRow row) {
    balances_.insert({kind, cardId, currencyId});
    Add(std::move(row));
  }

  const std::vector<MismatchRow>& Rows() const { return rows_; }
  bool empty() const { return rows_.empty(); }
  size_t size() const { return rows_.size(); }

 private:
  std::vector<MismatchRow> rows_;
  std::set<std::tuple<char, int, int>> balances_;
  ListSubject subject_;
};

// An amount as the list shows it: up to 15 significant digits, no exponent for ordinary
// amounts, no trailing zeros ("12.13", "1235", "-0.5").
std::string FormatMismatchAmount(double value);

// `utf8` cut to its first `width` characters or padded with blanks to `width` characters, on
// the right, or on the left when `rightAlign`.
std::string FitToWidth(std::string_view utf8, int width, bool rightAlign);

// The fixed-width text: the subject's line when the list has one, the header of display labels,
// a rule of "-", one line per row; fields joined by one blank, lines ended by CR LF. UTF-8. An
// amount longer than its width is written whole, since a cut amount would read as another one.
std::string MismatchListText(const MismatchList& list);
// The CSV: header of display labels, one line per row, ";" between fields, CR LF. A field is
// quoted only when it holds ";", a quote or a line break, so that it cannot shift the columns.
// A list with a subject has its three columns last (WithSubjectColumns).
std::string MismatchListCsv(const MismatchList& list);

// Both written in code page 1254, like the suite's other files. Throws std::runtime_error naming
// the file when it cannot be written.
void SaveMismatchText(const MismatchList& list, const std::filesystem::path& file);
void SaveMismatchCsv(const MismatchList& list, const std::filesystem::path& file);

// Card kinds of a row.
inline constexpr char kMismatchCari = 'C';   // CARI
inline constexpr char kMismatchKasa = 'K';   // KASA
inline constexpr char kMismatchBanka = 'B';  // BANKA_HESAP

// Decimals of the run, from the source's general parameters.
struct MismatchDecimals {
  int amount = 0;       // transaction and reporting amounts
  int localAmount = 0;  // local amounts
};

// Looks the source card up on `source` and appends its row: code and name of the card (nothing
// is added when there is no such card, nor when the card's balance in that currency is listed
// already), the currency's symbol, the three amounts rounded to the run's decimals, "BORÇ" for
// side 0 and "ALACAK" otherwise. Throws std::invalid_argument for
// an unknown kind; database errors propagate as DbError.
void AddMismatchRow(db::Transaction& source, MismatchList& list, char kind, int cardId,
                    double amount, double localAmount, double reportingAmount, int side,
                    int currencyId, const MismatchDecimals& decimals);

// The same within a run, as the balance phases call it: reads on the run's source connection,
// rounds to the run's decimals (AmountDecimals, LocalAmountDecimals) and appends to the run's
// list (ctx.Out.Mismatches).
void AddMismatchRow(TransferContext& ctx, char kind, int cardId, double amount, double localAmount,
                    double reportingAmount, int side, int currencyId);

}  // namespace devir
