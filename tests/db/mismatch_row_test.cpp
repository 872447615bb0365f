// Rows of the mismatched-balance list as the balance phases add them from a source database.
#include <gtest/gtest.h>

#include <optional>

#include "db/database.h"
#include "db/script.h"
#include "engine/mismatch_list.h"
#include "shell/server_account.h"
#include "support/test_db.h"

namespace devir {
namespace {

// Checks AddMismatchRow, which appends to a MismatchList one row for a card of the given kind and
// id, with the card's code and name and the currency's symbol read through the open transaction,
// and with its three amounts rounded. SetUp copies the company template and inserts currency 901
// and cards 11, 12 and 13, one of each kind. The tests pin down the list's rules: one row per card
// and currency, kept with the first call's values; nothing added for a missing card; an empty
// symbol for an unknown currency; and std::invalid_argument for an unknown kind.
class MismatchRowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::CopyTemplate("company.fdb", dir_.File("source.fdb"));
    att_ = db::Attachment::Open(dir_.File("source.fdb"), ServerAccount());
    tr_.emplace(att_);
    db::RunScript(*tr_, R"(
      INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (901, 'USD', 'Amerikan Doları');
      INSERT INTO CARI (ID, KOD, ADI) VALUES (11, 'C-001', 'Işık Gıda Ltd');
      INSERT INTO KASA (ID, KOD, ADI) VALUES (12, 'K-01', 'Merkez Kasa');
      INSERT INTO BANKA_HESAP (ID, HESNO, BANKAADI) VALUES (13, '1234-567', 'Çınar Bankası');
    )");
    // CommitRetaining commits the inserted rows while keeping the same transaction open, and every
    // test then passes that transaction to AddMismatchRow.
    tr_->CommitRetaining();
  }

  test::TempDir dir_;
  db::Attachment att_;
  std::optional<db::Transaction> tr_;
  MismatchList list_;
  // The first value is the decimals for idb and rpbakiye, the second for ybakiye, as the rounding
  // test traces: 12.125 becomes 12.13 and 1234.5 becomes 1235.
  MismatchDecimals decimals_{2, 0};
};

TEST_F(MismatchRowTest, EachKindReadsItsCardAndTheCurrencySymbol) {
  struct Case {
    char kind;
    int id;
    const char* kod;
    const char* ad;
  } cases[] = {{kMismatchCari, 11, "C-001", "Işık Gıda Ltd"},
               {kMismatchKasa, 12, "K-01", "Merkez Kasa"},
               // A bank account shows its account number as code and the bank as name.
               {kMismatchBanka, 13, "1234-567", "Çınar Bankası"}};
  for (const Case& c : cases) {
    // Cleared for each case, so the size check sees only this card's row.
    list_.Clear();
    AddMismatchRow(*tr_, list_, c.kind, c.id, 1, 2, 3, 0, 901, decimals_);
    ASSERT_EQ(list_.size(), 1u) << c.kind;
    EXPECT_EQ(list_.Rows()[0].kod, c.kod);
    EXPECT_EQ(list_.Rows()[0].ad, c.ad);
    EXPECT_EQ(list_.Rows()[0].Doviz, "USD");
  }
}

TEST_F(MismatchRowTest, AmountsRoundedToTheRunsDecimalsAndSideNamed) {
  // Side 0 names the row BORÇ, and the next call passes 1 and gets ALACAK.
  AddMismatchRow(*tr_, list_, kMismatchCari, 11, 12.125, 1234.5, -12.125, 0, 901, decimals_);
  AddMismatchRow(*tr_, list_, kMismatchKasa, 12, 1, 1, 1, 1, 901, decimals_);
  ASSERT_EQ(list_.size(), 2u);
  const MismatchRow& debit = list_.Rows()[0];
  EXPECT_DOUBLE_EQ(debit.idb, 12.13);
  EXPECT_DOUBLE_EQ(debit.ybakiye, 1235);  // local amounts to their own decimals
  EXPECT_DOUBLE_EQ(debit.rpbakiye, -12.13);
  EXPECT_EQ(debit.tipi, "BORÇ");
  EXPECT_EQ(list_.Rows()[1].tipi, "ALACAK");
}

TEST_F(MismatchRowTest, OneRowPerCardAndCurrency) {
  // The open items of an account each come with the account's balance in their currency.
  for (int item = 0; item < 3; ++item)
    AddMismatchRow(*tr_, list_, kMismatchCari, 11, 100 + item, 5, 5, item % 2, 901, decimals_);
  // Currency -1 differs from 901, so the same card gets a second row.
  AddMismatchRow(*tr_, list_, kMismatchCari, 11, 7, 7, 7, 0, -1, decimals_);   // other currency
  AddMismatchRow(*tr_, list_, kMismatchKasa, 12, 7, 7, 7, 0, 901, decimals_);  // other card
  ASSERT_EQ(list_.size(), 3u);
  // The first of the three calls for card 11 in 901 set this row: idb 100 and side 0.
  EXPECT_DOUBLE_EQ(list_.Rows()[0].idb, 100);
  EXPECT_EQ(list_.Rows()[0].tipi, "BORÇ");
  // A new run lists them again.
  list_.Clear();
  AddMismatchRow(*tr_, list_, kMismatchCari, 11, 1, 1, 1, 0, 901, decimals_);
  EXPECT_EQ(list_.size(), 1u);
}

TEST_F(MismatchRowTest, MissingCardAddsNothingAndUnknownCurrencyHasNoSymbol) {
  AddMismatchRow(*tr_, list_, kMismatchKasa, 999, 1, 1, 1, 0, 901, decimals_);
  EXPECT_TRUE(list_.empty());
  // Currency -1 has no DOVIZ row, yet the card still adds a row, only with an empty symbol.
  AddMismatchRow(*tr_, list_, kMismatchKasa, 12, 1, 1, 1, 0, -1, decimals_);
  ASSERT_EQ(list_.size(), 1u);
  EXPECT_EQ(list_.Rows()[0].Doviz, "");
  EXPECT_THROW(AddMismatchRow(*tr_, list_, 'X', 12, 1, 1, 1, 0, 901, decimals_),
               std::invalid_argument);
}

}  // namespace
}  // namespace devir
