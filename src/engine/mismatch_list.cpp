/*
 * Builds the mismatched-balance list's rows and its two saved forms. AddMismatchRow looks a source
 * card up and appends one row per card and currency. MismatchFields and MismatchFieldText give
 * each column's label, width and text. MismatchListText pads or cuts these to a fixed width, and
 * MismatchListCsv joins them with ";" before the subject columns are added. Both saves convert the
 * UTF-8 result to code page 1254.
 */
#include "engine/mismatch_list.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "db/charset.h"
#include "db/database.h"
#include "engine/record_copier.h"
#include "engine/transfer_context.h"
#include "shell/output_file.h"

namespace devir {

const std::array<MismatchField, kMismatchFieldCount>& MismatchFields() {
  // Built once on first use; its order is the index order MismatchFieldText switches on.
  static const std::array<MismatchField, kMismatchFieldCount> fields{{
      {"kod", "Cari/Kasa/Banka Kodu", 20, false},
      {"ad", "Cari/Kasa/Banka Adı", 40, false},
      {"idb", "İ.D.Bakiye", 10, true},
      {"ybakiye", "Y.P.B.Bakiye", 10, true},
      {"rpbakiye", "R.P.B.Bakiye", 10, true},
      {"tipi", "Borç/Alacak", 10, false},
      {"Doviz", "Dövizi", 10, false},
  }};
  return fields;
}

std::string FormatMismatchAmount(double value) {
  // -0 compares equal to 0, so it prints "0" rather than "-0".
  if (value == 0) return "0";  // also for -0
  char buf[64];
  // %.15g drops trailing zeros: 12.130 gives "12.13"; values of very large or very small magnitude
  // take exponent form.
  std::snprintf(buf, sizeof buf, "%.15g", value);
  return buf;
}

std::string MismatchFieldText(const MismatchRow& row, int index) {
  switch (index) {
    case 0:
      return row.kod;
    case 1:
      return row.ad;
    case 2:
      return FormatMismatchAmount(row.idb);
    case 3:
      return FormatMismatchAmount(row.ybakiye);
    case 4:
      return FormatMismatchAmount(row.rpbakiye);
    case 5:
      return row.tipi;
    case 6:
      return row.Doviz;
  }
  // Any index outside 0 to 6 ends here.
  throw std::out_of_range("mismatch list has no field " + std::to_string(index));
}

namespace {

// Byte offset just past the first `count` UTF-8 characters, and how many characters that was.
std::pair<size_t, int> Utf8Prefix(std::string_view s, int count) {
  size_t i = 0;
  int chars = 0;
  while (i < s.size() && chars < count) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++chars;
  }
  return {i, chars};
}

}  // namespace

std::string FitToWidth(std::string_view utf8, int width, bool rightAlign) {
  const auto [bytes, chars] = Utf8Prefix(utf8, width);
  std::string cut(utf8.substr(0, bytes));
  // chars never exceeds width; "Dövizi" in width 10 is 7 bytes and 6 characters, so it gets 4
  // blanks.
  const std::string pad(static_cast<size_t>(width - chars), ' ');
  return rightAlign ? pad + cut : cut + pad;
}

std::string MismatchListText(const MismatchList& list) {
  const auto& fields = MismatchFields();
  auto line = [&](auto&& textOf) {
    std::string out;
    for (int i = 0; i < kMismatchFieldCount; ++i) {
      if (i > 0) out += ' ';
      out += textOf(i);
    }
    return out + "\r\n";
  };
  // An empty subject gives no first line.
  std::string out = list.Subject().empty() ? "" : SubjectLine(list.Subject()) + "\r\n";
  out +=
      line([&](int i) { return FitToWidth(fields[i].label, fields[i].width, fields[i].amount); });
  out += line([&](int i) { return std::string(static_cast<size_t>(fields[i].width), '-'); });
  for (const MismatchRow& row : list.Rows())
    out += line([&](int i) {
      const std::string text = MismatchFieldText(row, i);
      // An amount cut to its column would read as another amount: it overflows instead.
      if (fields[i].amount && static_cast<int>(text.size()) > fields[i].width) return text;
      return FitToWidth(text, fields[i].width, fields[i].amount);
    });
  return out;
}

namespace {

// Whole or not at all; the file and the system's reason when it cannot be written.
void WriteBytes(const std::filesystem::path& file, const std::string& utf8) {
  // The text is built in UTF-8 and converted only here.
  WriteWholeFile(file.string(), db::Utf8ToWin1254(utf8));
}

}  // namespace

std::string MismatchListCsv(const MismatchList& list) {
  const auto& fields = MismatchFields();
  std::string out;
  for (int i = 0; i < kMismatchFieldCount; ++i)
    out += (i > 0 ? ";" : "") + CsvField(std::string(fields[i].label));
  out += "\r\n";
  for (const MismatchRow& row : list.Rows()) {
    for (int i = 0; i < kMismatchFieldCount; ++i)
      out += (i > 0 ? ";" : "") + CsvField(MismatchFieldText(row, i));
    out += "\r\n";
  }
  // Rows end in CR LF, as WithSubjectColumns requires.
  return WithSubjectColumns(out, list.Subject());
}

void SaveMismatchText(const MismatchList& list, const std::filesystem::path& file) {
  WriteBytes(file, MismatchListText(list));
}

void SaveMismatchCsv(const MismatchList& list, const std::filesystem::path& file) {
  WriteBytes(file, MismatchListCsv(list));
}

void AddMismatchRow(db::Transaction& source, MismatchList& list, char kind, int cardId,
                    double amount, double localAmount, double reportingAmount, int side,
                    int currencyId, const MismatchDecimals& decimals) {
  const char* sql = nullptr;
  switch (kind) {
    case kMismatchBanka:
      sql = "Select HESNO, BANKAADI from BANKA_HESAP where ID=?";
      break;
    case kMismatchCari:
      sql = "Select Kod, Adi from CARI where ID=?";
      break;
    case kMismatchKasa:
      sql = "Select Kod, Adi from KASA where ID=?";
      break;
    default:
      throw std::invalid_argument(std::string("unknown card kind '") + kind +
                                  "' for the mismatched-balance list");
  }
  // The kind is checked first, so an unknown kind throws even for a repeat; a listed balance
  // returns before any query.
  if (list.Listed(kind, cardId, currencyId)) return;
  const auto card = db::QueryAll(source, sql, {cardId});
  // A missing card or a null code adds nothing and is not marked listed, so a later call queries
  // it again.
  if (card.empty() || card[0][0].IsNull()) return;

  MismatchRow row;
  row.kod = card[0][0].AsString();
  row.ad = card[0][1].AsString();
  row.Doviz = source.QueryValue("SELECT SEMBOL FROM DOVIZ WHERE ID=?", {currencyId}).AsString();
  row.idb = RecordCopier::RoundDecimals(decimals.amount, amount);
  row.ybakiye = RecordCopier::RoundDecimals(decimals.localAmount, localAmount);
  // The reporting amount rounds to the transaction decimals, as MismatchDecimals defines.
  row.rpbakiye = RecordCopier::RoundDecimals(decimals.amount, reportingAmount);
  // Any side other than 0 is credit.
  row.tipi = side == 0 ? "BORÇ" : "ALACAK";
  list.Add(kind, cardId, currencyId, std::move(row));
}

void AddMismatchRow(TransferContext& ctx, char kind, int cardId, double amount, double localAmount,
                    double reportingAmount, int side, int currencyId) {
  // ctx.Out.Mismatches must point to a list; the card and currency are read on the source
  // connection.
  AddMismatchRow(ctx.Old.Transaction(), *ctx.Out.Mismatches, kind, cardId, amount, localAmount,
                 reportingAmount, side, currencyId,
                 MismatchDecimals{ctx.Facts.AmountDecimals, ctx.Facts.LocalAmountDecimals});
}

}  // namespace devir
