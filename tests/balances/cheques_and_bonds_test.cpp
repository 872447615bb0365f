// Cheques and bonds carried into a target on small fixtures: which papers are still in play at
// the transfer date, the position and counterparty the target shows, the overdue limits, the
// instalments a bond pays, the movement run's update in place and a failing paper.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "balances/opening_balances.h"
#include "cards/card_copy.h"
#include "post/pruning.h"
#include "support/cards_fixture.h"
#include "tieout/tie_out.h"

namespace devir::test {
namespace {

using Rows = std::vector<std::string>;

constexpr db::Date kTransferDate{2026, 1, 1};

// Source IDs and the target IDs the link table gives them: accounts 1 (ALİ, a customer) and 2
// (SATICI, a supplier), bank account 1, cash box 1, currencies 1 (TL) and 2 (USD), group 1,
// branch 1 and authorisation code 1.
constexpr struct {
  LinkNo linkNo;
  int source, target;
} kLinks[] = {{LinkNo::kCurrentAccounts, 1, 61},
              {LinkNo::kCurrentAccounts, 2, 62},
              {LinkNo::kBankAccounts, 1, 81},
              {LinkNo::kCashBoxes, 1, 71},
              {LinkNo::kCurrencies, 1, 21},
              {LinkNo::kCurrencies, 2, 22},
              {LinkNo::kGroups, 1, 51},
              {LinkNo::kBranches, 1, 31},
              {LinkNo::kAuthorizationCodes, 1, 41}};

// The target draws its own IDs, far from the source's.
constexpr const char* kTargetGenerators = R"(
SET GENERATOR CSKART_ID_GEN TO 500;
SET GENERATOR CSB_HAREKET_ID_GEN TO 700;
SET GENERATOR ODEMETAHSILAT_ID_GEN TO 900;
)";

// One position move of a source paper.
struct Move {
  int position;
  const char* date;
  const char* kind;   // CARIBANKA
  int party;          // CARIBANKAID
  const char* name;   // CARIADI
  double amount = 0;  // 0: the paper's amount
};

struct Paper {
  char tip;
  const char* number;  // PORTFOYNO
  const char* due;
  std::vector<Move> moves;
  double amount = 100;
  int currency = 1;
};

constexpr Move In{10, "2025-03-01", "C", 1, "ALİ"};
constexpr Move ToClearing{20, "2025-04-01", "B", 1, "BANKA"};
constexpr Move ToCollateral{30, "2025-04-01", "B", 1, "BANKA"};
constexpr Move Endorsed{40, "2025-05-01", "C", 2, "SATICI"};
constexpr Move BackFromBank{70, "2025-06-01", "B", 1, "BANKA"};
constexpr Move Bounced{90, "2025-06-01", "B", 1, "BANKA"};
constexpr Move GivenOut{50, "2025-03-01", "C", 2, "SATICI"};

class ChequesAndBondsTest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    ctx.In.TransferDate = kTransferDate;
    TargetSql(kTargetGenerators);
    for (const auto& l : kLinks) ctx.Links.LinkAdd(l.linkNo, l.source, l.target);
    ctx.New.CommitRetaining();
  }

  // Writes a paper and its moves into `tr`; its own position is that of its last move.
  void Write(db::Transaction& tr, const Paper& p) {
    const int id = ++lastCard_;
    const int own = p.moves.empty() ? 0 : p.moves.back().position;
    tr.Execute(
        "INSERT INTO CSKART (ID, TIP, PORTFOYNO, POZISYON, VADETARIHI, TUTAR, TUTAR_YEREL, "
        "TUTAR_T_EDILEN, DOVIZID, CARIID, CARIADI, OZELGRUP1, SUBEID, YETKIKODID) VALUES "
        "(?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, 1, 1, 1)",
        {id, std::string(1, p.tip), p.number, own, db::Date::Parse(p.due), p.amount, p.amount,
         p.currency, p.tip >= '2' ? 2 : 1, p.tip >= '2' ? "SATICI" : "ALİ"});
    for (const Move& m : p.moves) {
      const double amount = m.amount > 0 ? m.amount : p.amount;
      tr.Execute(
          "INSERT INTO CSB_HAREKET (ID, CSKARTID, POZISYON, BORDROID, BORDROTARIHI, "
          "BORDROFISTIP, OWN_BOLUMID, OWN_FISTIP, TUTAR, KUR_YEREL, TUTAR_YEREL, "
          "TUTAR_T_EDILECEK, DOVIZID, GIRISHARID, CARIBANKA, CARIBANKAID, CARIADI, SUBEID, "
          "GIRISSUBEID, YETKIKODID) VALUES (?, ?, ?, ?, ?, ?, 13050, 201, ?, 1, ?, ?, ?, 3, ?, "
          "?, ?, 1, 1, 1)",
          {++lastMove_, id, m.position, 1000 + lastMove_, db::Date::Parse(m.date),
           m.position == 110 ? 360 : 201, amount, amount, m.position == 110 ? amount : 0.0,
           p.currency, m.kind, m.party, m.name});
    }
  }
  void AddPaper(const Paper& p) {
    Write(Source(), p);
    Source().CommitRetaining();
  }

  bool Run(char tip, int days = 1000, bool endorsed = true, int endorsedDays = 100,
           const OptionNode* row = nullptr) {
    const bool bond = tip == '1' || tip == '3';
    return bond ? TransferBonds(ctx, tip, row, days, true, endorsed, endorsedDays)
                : TransferCheques(ctx, tip, row, days, true, endorsed, endorsedDays);
  }

  // The target's papers: number, position, carried mark and date, account, currency, branch.
  Rows Cards() {
    return Committed(
        "SELECT PORTFOYNO, POZISYON, DEVIR, DEVIRTARIHI, CARIID, DOVIZID, SUBEID, YETKIKODID, "
        "OZELGRUP1 FROM CSKART ORDER BY ID");
  }
  // The position movements of the target's paper with that number.
  Rows Lines(const std::string& number) {
    return Committed(
        "SELECT H.POZISYON, H.BORDROID, H.BORDROFISTIP, H.BORDROTARIHI, H.CARIBANKA, "
        "H.CARIBANKAID, H.CARIADI, H.TUTAR, H.TUTAR_T_EDILECEK, H.DOVIZID, H.SUBEID FROM "
        "CSB_HAREKET H JOIN CSKART C ON C.ID = H.CSKARTID WHERE C.PORTFOYNO = '" +
        number + "' ORDER BY H.ID");
  }

  // The tie-out's differences in the papers' ledger, as "detail measure source target".
  Rows PaperDifferences(bool movementRun) {
    ctx.New.CommitRetaining();
    Source().CommitRetaining();
    TieOutSettings s;
    s.transferDate = kTransferDate;
    s.options.SetMovementRun(movementRun);
    Rows out;
    for (const TieOutDifference& d : TieOutDatabases(sourcePath, targetPath, s).differences)
      if (d.ledger == Ledger::kPapers)
        out.push_back(d.detail + " " + d.measure + " " + d.source.ToString() + " " +
                      d.target.ToString());
    return out;
  }

  int lastCard_ = 0, lastMove_ = 0;
};

// Partial collections around the transfer date (2026-01-01).
constexpr Move Cash25July{110, "2025-07-01", "K", 1, "KASA", 25};
constexpr Move Cash60December{110, "2025-12-10", "K", 1, "KASA", 60};
constexpr Move Cash40December{110, "2025-12-20", "K", 1, "KASA", 40};
constexpr Move Cash40January{110, "2026-01-10", "K", 1, "KASA", 40};
constexpr Move Cash10January{110, "2026-01-10", "K", 1, "KASA", 10};

// The report line that names a bond whose card does not say what is left of it.
bool NamesEmptyRemainder(const Rows& lines, int card, const std::string& number) {
  const std::string row = "Kalanı boş senet: CSKART " + std::to_string(card) + ", kart " + number;
  for (const std::string& l : lines)
    if (l.rfind(row, 0) == 0) return true;
  return false;
}

// The target row of a paper carried with the usual references: position `pos`.
std::string Card(const std::string& number, int pos, int account = 61) {
  return number + "|" + std::to_string(pos) + "|1|2026-01-01|" + std::to_string(account) +
         "|21|31|41|51";
}
// A line written for a paper: position, payroll, payroll type, counterparty and amount.
std::string Line(int pos, int bordro, int type, const std::string& kind, int party,
                 const std::string& name, const std::string& amount = "100.0000",
                 const std::string& toCollect = "0.0000") {
  return std::to_string(pos) + "|" + std::to_string(bordro) + "|" + std::to_string(type) +
         "|2026-01-01|" + kind + "|" + std::to_string(party) + "|" + name + "|" + amount + "|" +
         toCollect + "|21|31";
}

TEST_F(ChequesAndBondsTest, CustomerChequesStandInThePositionTheyHeldAtTheTransferDate) {
  struct Case {
    const char* what;
    Paper paper;
    int position;  // 0: not carried
    Rows lines;
  };
  const Case cases[] = {
      {"in the portfolio: with the customer it came from",
       {'0', "C1", "2026-02-01", {In}},
       10,
       {Line(10, -1, 0, "C", 61, "ALİ")}},
      {"at the bank for clearing: with the bank",
       {'0', "C2", "2026-02-01", {In, ToClearing}},
       20,
       {Line(20, -1, 0, "B", 81, "BANKA")}},
      {"at the bank as collateral",
       {'0', "C3", "2026-02-01", {In, ToCollateral}},
       30,
       {Line(30, -1, 0, "B", 81, "BANKA")}},
      {"endorsed: received, then endorsed to the supplier on payroll -2",
       {'0', "C4", "2025-12-01", {In, Endorsed}},
       40,
       {Line(10, -1, 0, "C", 61, "ALİ"), Line(40, -2, 0, "C", 62, "SATICI")}},
      {"back from the bank: in the portfolio again, as its last entry there",
       {'0', "C5", "2026-02-01", {In, ToClearing, BackFromBank}},
       10,
       {Line(10, -1, 0, "C", 61, "ALİ")}},
      {"bounced: in the portfolio again",
       {'0', "C6", "2026-02-01", {In, ToClearing, Bounced}},
       10,
       {Line(10, -1, 0, "C", 61, "ALİ")}},
      {"collected through clearing",
       {'0', "C7", "2026-02-01", {In, ToClearing, {130, "2025-05-01", "B", 1, "BANKA"}}},
       0,
       {}},
      {"returned to the customer",
       {'0', "C8", "2026-02-01", {In, {80, "2025-05-01", "C", 1, "ALİ"}}},
       0,
       {}},
      {"received only after the transfer date",
       {'0', "C9", "2026-03-01", {{10, "2026-01-05", "C", 1, "ALİ"}}},
       0,
       {}},
      {"sent to clearing after the transfer date: in the portfolio at the date",
       {'0', "C10", "2026-03-01", {In, {20, "2026-01-10", "B", 1, "BANKA"}}},
       10,
       {Line(10, -1, 0, "C", 61, "ALİ")}},
      {"back from the bank before the date and sent again after it: as returned, from the bank",
       {'0',
        "C11",
        "2026-03-01",
        {In, ToClearing, BackFromBank, {20, "2026-01-03", "B", 1, "BANKA"}}},
       70,
       {Line(70, -1, 0, "B", 81, "BANKA")}},
  };
  for (const Case& c : cases) AddPaper(c.paper);

  EXPECT_TRUE(Run('0'));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  EXPECT_EQ(ctx.Out.Warnings, Rows{});
  Rows expected;
  for (const Case& c : cases)
    if (c.position) expected.push_back(Card(c.paper.number, c.position));
  EXPECT_EQ(Cards(), expected);
  for (const Case& c : cases) EXPECT_EQ(Lines(c.paper.number), c.lines) << c.what;
  // Every carried paper is linked, with an audit row; the others are not.
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM LINKTABLE WHERE TBLNO = '170'"),
            Rows{std::to_string(expected.size())});
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM RECINFO WHERE TABLEID = 1019"),
            Rows{std::to_string(expected.size())});
  EXPECT_EQ(Committed("SELECT MIN(ID) FROM CSKART"), Rows{"501"});
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kChequesAndBonds, 1), 501);
}

TEST_F(ChequesAndBondsTest, PapersOverdueBeyondTheirLimitStayBehind) {
  // Due dates relative to 2026-01-01; day counts 1000, endorsed 100.
  struct Case {
    const char* what;
    Paper paper;
    bool endorsedCarried;  // the "Ciro Edilmiş ... Kartları" row
    bool carried;
  };
  const Case cases[] = {
      {"in the portfolio, 999 days overdue", {'0', "P999", "2023-04-08", {In}}, true, true},
      {"in the portfolio, 1000 days overdue", {'0', "P1000", "2023-04-07", {In}}, true, false},
      {"in the portfolio, 1001 days overdue", {'0', "P1001", "2023-04-06", {In}}, true, false},
      {"at the bank, 1001 days overdue",
       {'0', "B1001", "2023-04-06", {In, ToClearing}},
       true,
       false},
      {"endorsed, 99 days overdue", {'0', "E99", "2025-09-24", {In, Endorsed}}, true, true},
      {"endorsed, 101 days overdue", {'0', "E101", "2025-09-22", {In, Endorsed}}, true, false},
      {"endorsed, not overdue, endorsed papers not carried",
       {'0', "E0", "2026-02-01", {In, Endorsed}},
       false,
       false},
      {"company cheque given out, 999 days overdue",
       {'2', "F999", "2023-04-08", {GivenOut}},
       true,
       true},
      {"company cheque given out, 1001 days overdue",
       {'2', "F1001", "2023-04-06", {GivenOut}},
       true,
       false},
      {"bond in the portfolio, 1001 days overdue", {'1', "S1001", "2023-04-06", {In}}, true, false},
      {"endorsed bond, 101 days overdue",
       {'1', "SE101", "2025-09-22", {In, Endorsed}},
       true,
       false},
      {"endorsed bond, 99 days overdue", {'1', "SE99", "2025-09-24", {In, Endorsed}}, true, true},
      {"endorsed bond, endorsed papers not carried",
       {'1', "SE0", "2026-02-01", {In, Endorsed}},
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartNextRun(true);
    TargetSql("DELETE FROM CSB_HAREKET; DELETE FROM CSKART;");
    Source().Execute("DELETE FROM CSB_HAREKET");
    Source().Execute("DELETE FROM CSKART");
    for (const auto& l : kLinks) ctx.Links.LinkAdd(l.linkNo, l.source, l.target);
    AddPaper(c.paper);
    EXPECT_TRUE(Run(c.paper.tip, 1000, c.endorsedCarried, 100));
    EXPECT_EQ(Committed("SELECT PORTFOYNO FROM CSKART"), c.carried ? Rows{c.paper.number} : Rows{});
  }
}

TEST_F(ChequesAndBondsTest, CompanyPapersAreCarriedOnlyWhileGivenOut) {
  AddPaper({'2', "F1", "2026-02-01", {GivenOut}, 250});
  AddPaper({'2', "F2", "2026-02-01", {GivenOut, {60, "2025-04-01", "C", 2, "SATICI"}}});
  AddPaper({'2', "F3", "2026-02-01", {GivenOut, {160, "2025-04-01", "B", 1, "BANKA"}}});
  AddPaper({'3', "FS1", "2026-02-01", {GivenOut}, 75});
  EXPECT_TRUE(Run('2'));
  EXPECT_TRUE(Run('3'));
  EXPECT_EQ(Cards(), (Rows{Card("F1", 50, 62), Card("FS1", 50, 62)}));
  EXPECT_EQ(Lines("F1"), Rows{Line(50, -1, 0, "C", 62, "SATICI", "250.0000")});
  EXPECT_EQ(Lines("FS1"), Rows{Line(50, -1, 205, "C", 62, "SATICI", "75.0000")});
}

TEST_F(ChequesAndBondsTest, PartlyCollectedBondsCarryWhatWasCollectedAsOneLine) {
  const Move cash25{110, "2025-07-01", "K", 1, "KASA", 25};
  const Move cash35{110, "2025-08-01", "K", 1, "KASA", 35};
  AddPaper({'1', "S1", "2026-03-01", {In, cash25, cash35}});  // 40 left
  AddPaper(
      {'1', "S2", "2026-03-01", {In, cash25, cash35, {110, "2025-09-01", "K", 1, "KASA", 40}}});
  AddPaper({'1', "S3", "2026-03-01", {In, ToClearing}});
  AddPaper({'1', "S4", "2026-03-01", {In, Endorsed}});
  EXPECT_TRUE(Run('1'));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  // S2 is collected in full; S1 is in the portfolio with 40 still to collect.
  EXPECT_EQ(Cards(), (Rows{Card("S1", 10), Card("S3", 20), Card("S4", 40)}));
  EXPECT_EQ(Lines("S1"), (Rows{Line(10, -1, 205, "C", 61, "ALİ"),
                               Line(110, -1, 360, "K", 71, "KASA", "60.0000", "60.0000")}));
  EXPECT_EQ(Committed("SELECT TUTAR_KALAN FROM CSKART WHERE PORTFOYNO = 'S1'"), Rows{"40.0000"});
  EXPECT_EQ(Lines("S3"), Rows{Line(20, -1, 205, "B", 81, "BANKA")});
  EXPECT_EQ(Lines("S4"),
            (Rows{Line(10, -1, 205, "C", 61, "ALİ"), Line(40, -2, 205, "C", 62, "SATICI")}));
}

// A bond stands in the new period with what was left to collect of it at the transfer date:
// collections after the date neither keep it out nor count, and an old card without TUTAR_KALAN
// has it worked out from its collections. The target's own triggers that keep TUTAR_KALAN are
// gone here: the run writes the remainder itself.
TEST_F(ChequesAndBondsTest, BondsAreCarriedByWhatWasLeftToCollectAtTheDate) {
  TargetSql("DROP TRIGGER CSKART_KALAN_BI; DROP TRIGGER CSB_HAREKET_AIUD;");
  struct Case {
    const char* what;
    Paper paper;
    bool emptyRemainder;  // the source card's TUTAR_KALAN is NULL
    Rows lines;           // none: not carried
    const char* left;     // the target's TUTAR_KALAN
  };
  const Case cases[] = {
      {"40 left at the date, collected in full after it",
       {'1', "S1", "2026-03-01", {In, Cash60December, Cash40January}},
       false,
       {Line(10, -1, 205, "C", 61, "ALİ"),
        Line(110, -1, 360, "K", 71, "KASA", "60.0000", "60.0000")},
       "40.0000"},
      {"collected on both sides of the date",
       {'1', "S2", "2026-03-01", {In, Cash25July, Cash10January}},
       false,
       {Line(10, -1, 205, "C", 61, "ALİ"),
        Line(110, -1, 360, "K", 71, "KASA", "25.0000", "25.0000")},
       "75.0000"},
      {"collected only after the date",
       {'1', "S3", "2026-03-01", {In, Cash10January}},
       false,
       {Line(10, -1, 205, "C", 61, "ALİ")},
       "100.0000"},
      {"collected in full before the date",
       {'1', "S4", "2026-03-01", {In, Cash60December, Cash40December}},
       false,
       {},
       nullptr},
      {"without TUTAR_KALAN, partly collected",
       {'1', "S5", "2026-03-01", {In, Cash25July}},
       true,
       {Line(10, -1, 205, "C", 61, "ALİ"),
        Line(110, -1, 360, "K", 71, "KASA", "25.0000", "25.0000")},
       "75.0000"},
      {"without TUTAR_KALAN, collected in full",
       {'1', "S6", "2026-03-01", {In, Cash60December, Cash40December}},
       true,
       {},
       nullptr},
  };
  for (const Case& c : cases) {
    AddPaper(c.paper);
    if (c.emptyRemainder)
      Source().Execute("UPDATE CSKART SET TUTAR_KALAN = NULL WHERE ID = ?", {lastCard_});
  }
  Source().CommitRetaining();

  EXPECT_TRUE(Run('1'));
  EXPECT_TRUE(NamesEmptyRemainder(ctx.Out.ReportLines, 5, "S5"))
      << ::testing::PrintToString(ctx.Out.ReportLines);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Lines(c.paper.number), c.lines);
    EXPECT_EQ(Committed(std::string("SELECT TUTAR_KALAN FROM CSKART WHERE PORTFOYNO = '") +
                        c.paper.number + "'"),
              c.left ? Rows{c.left} : Rows{});
  }
  // The tie-out counts the same papers and what is left of them.
  EXPECT_EQ(PaperDifferences(false), Rows{});
}

TEST_F(ChequesAndBondsTest, ABondsOpenInstalmentsAreWrittenAgainAndClosedByTheBond) {
  AddPaper({'1', "S1", "2026-03-15", {In}, 100});
  // Instalments of a debit note of account 1: 50 TL, and 70 USD of which 20 is closed by the
  // bond already; a third one is paid in full.
  SourceSql(R"(
INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, OWN_FISTIP, CARIID, FISID, FISHARID, TARIH, BA, TUTAR, DOVIZID, KUR_YEREL, TUTAR_YEREL, TUTAR_RAPOR, ISROUND, TAKSITNO, TAKSITCSKARTID, SUBEID) VALUES (1, 13100, 1, 1, 9, 9, '2026-01-20', 0, 50, 1, 1, 50, 1.6, 0, 1, 1, 1);
INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, OWN_FISTIP, CARIID, FISID, FISHARID, TARIH, BA, TUTAR, DOVIZID, KUR_YEREL, TUTAR_YEREL, TUTAR_RAPOR, ISROUND, TAKSITNO, TAKSITCSKARTID, SUBEID) VALUES (2, 13100, 1, 1, 9, 9, '2026-02-20', 0, 70, 2, 32.123456, 2248.64, 70, 0, 2, 1, 1);
INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, OWN_FISTIP, CARIID, FISID, FISHARID, TARIH, BA, TUTAR, DOVIZID, KUR_YEREL, TAKSITNO, TAKSITCSKARTID, SUBEID) VALUES (3, 13100, 1, 1, 9, 9, '2026-03-20', 0, 30, 1, 1, 3, 1, 1);
INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, CARIID, TARIH, BA, TUTAR, TAKSITNO, OWNERID, SUBOWNERID) VALUES (4, 13050, 1, '2025-03-01', 2, 20, -2, 2, 99);
INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, CARIID, TARIH, BA, TUTAR, TAKSITNO, OWNERID, SUBOWNERID) VALUES (5, 13050, 1, '2025-03-01', 2, 30, -2, 3, 99);
)");
  TargetSql("INSERT INTO ODEMETAHSILAT (ID, CARIID, BA, TUTAR) VALUES (40, 61, 0, 5);");
  EXPECT_TRUE(Run('1'));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  // m = 40 (the largest item ID of the target): the items' lines are -43 and -46; the bond's
  // item is drawn after the first one (ID 902) and stands as line -903.
  EXPECT_EQ(
      Committed("SELECT ID, BA, CARIID, DOVIZID, FISHARID, FISID, OWN_BOLUMID, OWN_FISTIP, "
                "OWNERID, SUBOWNERID, TAKSITNO, TAKSITCSKARTID, TARIH, TUTAR, KUR_YEREL, "
                "TUTAR_YEREL, TUTAR_RAPOR, ODENENTUTAR, KALANTUTAR, SUBEID, ISROUND FROM "
                "ODEMETAHSILAT WHERE ID > 900 ORDER BY ID"),
      (Rows{"901|0|61|21|-43|-1|13100|1|-1|-1|1|501|2026-01-20|50.0000|1.000000|50.0000|1.6000|"
            "50.0000|0.0000|31|0",
            "902|1|61|22|-903|-1|13050|210|-1|-1|-1|501|2026-03-15|100.0000|32.123456|"
            "3212.3456|100.0000|100.0000|0.0000|31|0",
            "903|2|61|21|-1|-1|13100|1|901|902|-1|501|2026-01-20|50.0000|1.000000|50.0000|"
            "1.6000|0.0000|0.0000|31|-1",
            "904|0|61|22|-46|-1|13100|1|-1|-1|2|501|2026-02-20|50.0000|32.123456|1606.1728|"
            "50.0000|50.0000|0.0000|31|0",
            "905|2|61|22|-1|-1|13100|1|904|902|-1|501|2026-02-20|50.0000|32.123456|1606.1728|"
            "50.0000|0.0000|0.0000|31|-1"}));
}

TEST_F(ChequesAndBondsTest, APaperTheTargetHoldsGetsNothingAndARepeatRunAddsNothing) {
  AddPaper({'0', "C1", "2026-02-01", {In}});
  AddPaper({'0', "C2", "2026-02-01", {In, ToClearing}});
  TargetSql(
      "INSERT INTO CSKART (ID, TIP, PORTFOYNO, POZISYON, TUTAR) VALUES (5, '0', 'C1', 10, 1);");
  EXPECT_TRUE(Run('0'));
  EXPECT_EQ(Committed("SELECT ID, PORTFOYNO, DEVIR FROM CSKART ORDER BY ID"),
            (Rows{"5|C1|0", "501|C2|1"}));
  EXPECT_EQ(Lines("C1"), Rows{});
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kChequesAndBonds, 1), -1);

  const Rows before = Committed("SELECT COUNT(*) FROM CSB_HAREKET");
  StartNextRun(true);
  for (const auto& l : kLinks) ctx.Links.LinkAdd(l.linkNo, l.source, l.target);
  EXPECT_TRUE(Run('0'));
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM CSKART"), Rows{"2"});
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM CSB_HAREKET"), before);
}

TEST_F(ChequesAndBondsTest, ARowNotToBeCarriedWritesNothing) {
  AddPaper({'0', "C1", "2026-02-01", {In}});
  SetOption("Müşteri Çek Kartları", "Aktarılmayacak");
  EXPECT_TRUE(Run('0', 1000, true, 100, CardOption(ctx, "Müşteri Çek Kartları")));
  EXPECT_EQ(Cards(), Rows{});
  EXPECT_EQ(progress.State().info, "Karşılıkları bulunuyor");
  // Unless customer bonds pay instalments.
  AddPaper({'1', "S1", "2026-02-01", {In}});
  SetOption("Müşteri Senet Kartları", "Aktarılmayacak");
  ctx.Facts.InstallmentBondsFound = true;
  EXPECT_TRUE(Run('1', 1000, true, 100, CardOption(ctx, "Müşteri Senet Kartları")));
  EXPECT_EQ(Cards(), Rows{Card("S1", 10)});
}

TEST_F(ChequesAndBondsTest, AFailingPaperStopsTheFamilyAndLeavesNothingHalfWritten) {
  AddPaper({'0', "C1", "2026-02-01", {In}});
  AddPaper({'0', "C2", "2026-02-01", {In, Endorsed}});
  AddPaper({'0', "C3", "2026-02-01", {In}});
  // The target refuses the endorsement line.
  TargetSql(R"(
CREATE EXCEPTION NO_ENDORSEMENT 'Ciro satırı kabul edilmedi';
CREATE TRIGGER CSB_NO_ENDORSEMENT FOR CSB_HAREKET ACTIVE BEFORE INSERT POSITION 5 AS
BEGIN
  IF (NEW.BORDROID = -2) THEN EXCEPTION NO_ENDORSEMENT;
END;
)");
  EXPECT_FALSE(Run('0'));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{"Müşteri Çek Kartları tanımları aktarılamadı!"});
  ASSERT_EQ(ctx.Out.Warnings.size(), 1u);
  EXPECT_NE(ctx.Out.Warnings[0].find("Müşteri Çek Kartları: "), std::string::npos);
  EXPECT_NE(ctx.Out.Warnings[0].find("NO_ENDORSEMENT"), std::string::npos) << ctx.Out.Warnings[0];
  EXPECT_EQ(Cards(), Rows{});
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM CSB_HAREKET"), Rows{"0"});
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM LINKTABLE WHERE TBLNO = '170'"), Rows{"0"});
}

// A movement run: the target is the source's copy, its papers keep their IDs.
class ChequesInPlaceTest : public ChequesAndBondsTest {
 protected:
  void SetUp() override {
    ChequesAndBondsTest::SetUp();
    ctx.In.CardsMode = false;
  }
  void Both(const Paper& p) {
    const int card = lastCard_, move = lastMove_;
    AddPaper(p);
    lastCard_ = card;
    lastMove_ = move;
    Write(Target(), p);
    Target().CommitRetaining();
  }
};

TEST_F(ChequesInPlaceTest, PapersAreMarkedInPlaceWithTheirPositionAtTheDate) {
  Both({'0', "C1", "2026-02-01", {In, ToClearing, BackFromBank}});                 // 1
  Both({'0', "C2", "2026-03-01", {In, {20, "2026-01-10", "B", 1, "BANKA"}}});      // 2: moved on
  Both({'0', "C3", "2026-02-01", {In, {120, "2025-05-01", "K", 1, "KASA"}}});      // 3: collected
  Both({'1', "S1", "2026-03-01", {In, {110, "2025-07-01", "K", 1, "KASA", 30}}});  // 4
  EXPECT_TRUE(Run('0'));
  EXPECT_TRUE(Run('1'));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  // IDs and references stay; a paper moved on after the date keeps its latest position.
  EXPECT_EQ(Committed("SELECT ID, POZISYON, DEVIR, DEVIRTARIHI, CARIID, TUTAR_T_EDILEN FROM "
                      "CSKART ORDER BY ID"),
            (Rows{"1|10|1|2026-01-01|1|0.0000", "2|20|1|2026-01-01|1|0.0000",
                  "3|120|0|<null>|1|0.0000", "4|10|1|2026-01-01|1|0.0000"}));
  EXPECT_EQ(Committed("SELECT CSKARTID, POZISYON, BORDROID, BORDROFISTIP, CARIBANKA, "
                      "CARIBANKAID, TUTAR, SUBEID FROM CSB_HAREKET WHERE BORDROTARIHI = "
                      "'2026-01-01' ORDER BY ID"),
            (Rows{"1|10|-1|0|C|1|100.0000|1", "2|10|-1|0|C|1|100.0000|1",
                  "4|10|-1|205|C|1|100.0000|1", "4|110|-1|360|K|1|30.0000|1"}));
  EXPECT_EQ(Committed("SELECT MIN(ID) FROM CSB_HAREKET WHERE BORDROTARIHI = '2026-01-01'"),
            Rows{"701"});
}

// What is left to collect of a bond once the copy is pruned: every collection is still there,
// those before the date as the one line written for them. A bond is carried by what was left of
// it at the date; one whose card does not say what is left has it worked out.
TEST_F(ChequesInPlaceTest, APartlyCollectedBondKeepsWhatIsLeftToCollectThroughThePruning) {
  const Move cash35{110, "2025-08-01", "K", 1, "KASA", 35};
  Both({'1', "S1", "2026-03-01", {In, Cash25July, cash35}});              // 1: 40 left
  Both({'1', "S2", "2026-03-01", {In, Cash25July, Cash10January}});       // 2: 65 left, 10 later
  Both({'1', "S3", "2026-03-01", {In, Cash10January}});                   // 3: collected later
  Both({'1', "S4", "2026-03-01", {In}});                                  // 4
  Both({'1', "S5", "2026-03-01", {In, Cash60December, Cash40January}});   // 5: 40 left at the date
  Both({'1', "S6", "2026-03-01", {In, Cash60December, Cash40December}});  // 6: collected in full
  Both({'1', "S7", "2026-03-01", {In, Cash25July, Cash10January}});       // 7: as 2, without
  for (db::Transaction* tr : {&Source(), &Target()}) {                    // TUTAR_KALAN
    tr->Execute("UPDATE CSKART SET TUTAR_KALAN = NULL WHERE ID = 7");
    tr->CommitRetaining();
  }
  EXPECT_TRUE(Run('1'));
  PruneMovements(ctx);
  EXPECT_EQ(ctx.Out.ReportLines.size(), 1u);
  EXPECT_TRUE(NamesEmptyRemainder(ctx.Out.ReportLines, 7, "S7"))
      << ::testing::PrintToString(ctx.Out.ReportLines);
  EXPECT_EQ(
      Committed("SELECT C.ID, C.DEVIR, C.TUTAR_KALAN, (SELECT SUM(H.TUTAR) FROM CSB_HAREKET "
                "H WHERE H.CSKARTID = C.ID AND H.POZISYON = 110) FROM CSKART C ORDER BY C.ID"),
      (Rows{"1|1|40.0000|60.0000", "2|1|65.0000|35.0000", "3|1|90.0000|10.0000",
            "4|1|100.0000|<null>", "5|1|0.0000|100.0000", "7|1|65.0000|35.0000"}));
  EXPECT_EQ(PaperDifferences(true), Rows{});
}

}  // namespace
}  // namespace devir::test
