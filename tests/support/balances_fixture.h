// A cards run of the balance phases over two small company databases whose IDs differ: the
// cards' link rows are seeded as the card families would have left them, the run's decimals are
// those of the demo companies (2, 2, 6), and the transfer date is 1 January 2026.
#pragma once

#include <string>
#include <vector>

#include "engine/mismatch_list.h"
#include "support/cards_fixture.h"

namespace devir::test {

class BalancesTest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    ctx.In.TransferDate = {2026, 1, 1};
    ctx.Facts.AmountDecimals = 2;
    ctx.Facts.LocalAmountDecimals = 2;
    ctx.Facts.RateDecimals = 6;
  }

  // Link rows: {table number, source ID, target ID}.
  struct LinkRow {
    LinkNo linkNo;
    int source, target;
  };
  void Link(const std::vector<LinkRow>& rows) {
    for (const LinkRow& r : rows) ctx.Links.LinkAdd(r.linkNo, r.source, r.target);
    ctx.New.CommitRetaining();
  }

  // The mismatched-balance list as "kod|ad|idb|ybakiye|rpbakiye|tipi|Doviz" lines.
  std::vector<std::string> MismatchLines() const {
    std::vector<std::string> out;
    for (const MismatchRow& r : ctx.Out.Mismatches->Rows()) {
      std::string line;
      for (int i = 0; i < kMismatchFieldCount; ++i)
        line += (i ? "|" : "") + MismatchFieldText(r, i);
      out.push_back(line);
    }
    return out;
  }

  // CARI_AYLIK rebuilt from the source's current-account movements, as the suite keeps it.
  void RebuildSourceCariTotals() {
    SourceSql(R"(DELETE FROM CARI_AYLIK;
EXECUTE BLOCK AS
DECLARE B INTEGER; DECLARE T SMALLINT; DECLARE K INTEGER; DECLARE D DATE; DECLARE C INTEGER;
DECLARE A NUMERIC(15,4); DECLARE Y NUMERIC(15,4); DECLARE R NUMERIC(10,6); DECLARE S SMALLINT;
DECLARE BR INTEGER;
BEGIN
  FOR SELECT OWN_BOLUMID, FISTIPI, CARIID, ISLEMTARIHI, DOVIZID, TUTAR, YEREL_TUTAR, KUR_RAPOR,
      ISLEMTIPI, SUBEID FROM CARI_HAREKET INTO :B, :T, :K, :D, :C, :A, :Y, :R, :S, :BR DO
    EXECUTE PROCEDURE CARI_AYLIK_INSUPD(:B, :T, :K, :D, :C, :A, :Y, :R, :S, :BR);
END;)");
  }
};

}  // namespace devir::test
