// Cheques and bonds still in play at the transfer date. A paper (CSKART) moves through positions,
// each move a line of CSB_HAREKET. The papers alive at the transfer date and not overdue beyond
// the set number of days are copied into the target (cards run) or marked in place (movement
// run), and one or two position movements dated on the transfer date restate where each stands
// and with whom; the instalments a customer bond pays are written again (bond_instalments.cpp).
//
// Relies on the current-account, cash and bank cards being linked before (table numbers 60, 70,
// 80). A bond is chosen and restated by what was left to collect of it at the transfer date, its
// amount less its partial collections (position 110) before it, whatever its card's TUTAR_KALAN
// says now; the carried card is given what is left of it in the new period.
#include <initializer_list>
#include <optional>
#include <stdexcept>

#include "balances/opening_balances.h"
#include "balances/opening_vouchers.h"
#include "balances/portfolio.h"
#include "engine/draw_id.h"
#include "engine/old_data.h"
#include "engine/record_copier.h"
#include "engine/run_report.h"
#include "options/option_tree.h"

namespace devir {
namespace {

namespace position {
inline constexpr int kPortfolio = 10, kClearing = 20, kCollateral = 30, kEndorsed = 40,
                     kGivenOut = 50, kBackToPortfolio = 70, kDishonoured = 90,
                     kPartlyCollected = 110;
}

inline constexpr int kAuditTable = 1019;
inline constexpr int kCommitEvery = 300;
inline constexpr int kEndorsementPayroll = -2;  // BORDROID of the endorsement line
inline constexpr int kTransferPayroll = -1;     // BORDROID of every other line written here

// Every look-up of a paper's movements reads them through the paper's index: "BORDROTARIHI+0"
// keeps the optimizer from walking the date index over every movement before the transfer date
// for each paper (a run quadratic in the movements).
// The last movement of a paper before the transfer date: its position there and with whom.
constexpr const char* kLastMovementSql =
    "SELECT FIRST 1 POZISYON, ID, CARIBANKA, CARIBANKAID, CARIADI FROM CSB_HAREKET "
    "WHERE CSKARTID=:CSKARTID AND BORDROTARIHI+0<:BORDROTARIHI ORDER BY BORDROTARIHI DESC, ID DESC";
constexpr const char* kLastPositionSql =
    "SELECT FIRST 1 ID FROM CSB_HAREKET WHERE CSKARTID=:CSKARTID AND POZISYON=:POZISYON AND "
    "BORDROTARIHI+0<:BORDROTARIHI ORDER BY BORDROTARIHI DESC, ID DESC";
// The paper's latest return to the portfolio before the transfer date.
constexpr const char* kReturnedFromSql =
    "SELECT FIRST 1 CARIBANKA, CARIBANKAID, CARIADI FROM CSB_HAREKET WHERE (CSKARTID=:CSKARTID) "
    "AND (POZISYON=70) AND BORDROTARIHI+0<:BORDROTARIHI ORDER BY BORDROTARIHI DESC, ID DESC";
// What was collected of a bond before the transfer date, in its currency and in local money.
constexpr const char* kCollectedSql =
    "select Sum(Tutar) Tutar, Sum(Tutar_Yerel) Tutar_Yerel from csb_hareket where "
    "cskartID=:CSKARTID and bordrotarihi+0<:bordrotarihi and pozisyon=110";
// What was collected of it on and after the date: a movement run's copy keeps those lines.
constexpr const char* kCollectedLaterSql =
    "select Sum(Tutar) Tutar from csb_hareket where cskartID=:CSKARTID and "
    "bordrotarihi+0>=:bordrotarihi and pozisyon=110";
constexpr const char* kMovementSql = "Select * from CSB_HAREKET Where ID=:ID";
constexpr const char* kLaterMovementSql =
    "Select FIRST 1 ID from CSB_Hareket where CSKartID=:CSKARTID AND BORDROTARIHI+0>=:BORDROTARIHI";
constexpr const char* kUpdateChequeSql =
    "UPDATE CSKART SET DEVIR = :DEVIR,POZISYON = :POZISYON,DEVIRTARIHI = :DEVIRTARIHI WHERE (ID "
    "= :ID)";
constexpr const char* kUpdateBondSql =
    "UPDATE CSKART SET DEVIR = :DEVIR,POZISYON = :POZISYON,DEVIRTARIHI = :DEVIRTARIHI,"
    "TUTAR_T_EDILEN = :TUTAR_T_EDILEN WHERE (ID = :ID)";
// What is left to collect of a carried bond, written after its lines: the company database may
// count its collection line into TUTAR_KALAN (in a movement run beside the collections it sums,
// which the pruning then removes with the triggers off), or may leave TUTAR_KALAN to its programs.
constexpr const char* kKeepRemainingSql =
    "UPDATE CSKART SET TUTAR_KALAN = :TUTAR_KALAN WHERE ID = :ID";

std::string_view FamilyLabel(char kind) {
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

// One run of the routine over the papers of one kind.
struct Family {
  char kind;
  bool bond;
  bool customer;
  bool endorsed;            // endorsed papers are carried
  db::Date cutoff;          // due dates on or before it are overdue beyond the limit
  db::Date endorsedCutoff;  // the same for endorsed papers
  std::string label;
};

// One source paper while it is carried.
struct Paper {
  int sourceId = -1;
  int targetId = -1;
  int own = 0;             // the card's own position (its latest, also after the transfer date)
  int atDate = 0;          // its position at the transfer date (0: no movement before it)
  int lastMove = -1;       // the movement that put it there
  int written = 0;         // the position the target shows
  Counterparty lastParty;  // counterparty of that movement
  db::Decimal amount;
  // Bonds: the partial collections before the transfer date (NULL: none), in the paper's currency
  // and in local money, and what was left to collect at the date.
  db::Value collected, collectedLocal;
  db::Decimal leftAtDate;
  int branch = -1, authCode = -1;  // the card's values as valid in the target
  bool collectionLine = false;     // a line of its partial collections was written
};

bool OneOf(int v, std::initializer_list<int> set) {
  for (int s : set)
    if (s == v) return true;
  return false;
}

// Whether the paper is still in play at the transfer date and within its overdue limit.
bool Carried(const Family& f, const Paper& p, const db::Value& due) {
  const int q = p.atDate;
  bool inPlay;
  bool endorsedLimit = false;
  if (!f.customer) {
    inPlay = q == position::kGivenOut;
  } else {
    inPlay = OneOf(q, {position::kPortfolio, position::kClearing, position::kCollateral,
                       position::kBackToPortfolio, position::kDishonoured}) ||
             (q == position::kEndorsed && f.endorsed) ||
             (f.bond && q == position::kPartlyCollected && p.leftAtDate.units != 0);
    // A bond's endorsed limit follows its own position; a cheque's its position at the date.
    endorsedLimit = f.bond ? p.own == position::kEndorsed : q == position::kEndorsed;
  }
  if (!inPlay) return false;
  // A paper without a due date cannot be overdue.
  if (due.IsNull()) return true;
  return due.AsDate() > (endorsedLimit ? f.endorsedCutoff : f.cutoff);
}

int WrittenPosition(const Family& f, const Paper& p) {
  if (p.own == position::kBackToPortfolio || p.own == position::kDishonoured)
    return position::kPortfolio;
  if (f.bond && p.atDate == position::kPartlyCollected) return position::kPortfolio;
  return p.atDate;
}

class PortfolioCopy {
 public:
  // `insertSql` is the cards' INSERT, built over the source cursor.
  PortfolioCopy(TransferContext& ctx, const Family& family, std::string insertSql)
      : ctx_(ctx), copier_(ctx), f_(family), insertSql_(std::move(insertSql)) {}

  // Steps for the current row of SourceQuery; `write` allows inserting cards in a cards run.
  void Carry(bool write, int& instalmentCounter) {
    const WorkQuery& card = ctx_.SourceQuery;
    Paper p;
    p.sourceId = card["ID"].AsInt(-1);
    p.own = card["POZISYON"].AsInt(0);
    p.amount = card["TUTAR"].AsDecimal();
    ReadPositionAtDate(p);
    p.leftAtDate = p.amount;
    // What was collected of a bond decides whether a partly collected one is in play; any other
    // needs it only once it is carried.
    const bool partly = f_.bond && p.atDate == position::kPartlyCollected;
    if (partly) ReadCollected(p);
    if (!Carried(f_, p, card["VADETARIHI"])) return;
    if (f_.bond && !partly) ReadCollected(p);
    p.written = WrittenPosition(f_, p);
    p.branch = ctx_.Links.LinkTarget(LinkNo::kBranches, card["SUBEID"].AsInt(-1));
    p.authCode = ctx_.Links.LinkTarget(LinkNo::kAuthorizationCodes, card["YETKIKODID"].AsInt(-1));

    if (ctx_.In.CardsMode) {
      const db::Value key[] = {card["TIP"], card["PORTFOYNO"]};
      p.targetId = copier_.LookupId(ctx_.TargetLookupQuery, "CSKART",
                                    "TIP=:TIP AND PORTFOYNO=:PORTFOYNO", "ID", key);
      // A paper the target already holds, or one not to be written, gets nothing more.
      if (p.targetId >= 0 || !write) return;
      p.targetId = InsertCard(p);
    } else {
      p.targetId = p.sourceId;
    }

    if (f_.bond)
      BondInstalments(ctx_, f_.label, p.sourceId, p.targetId, card["VADETARIHI"],
                      instalmentCounter);
    WritePositionMovements(p);
    ctx_.Links.LinkAdd(LinkNo::kChequesAndBonds, p.sourceId, p.targetId);
    if (!ctx_.In.CardsMode) MarkInPlace(p);
    if (f_.bond) KeepRemaining(p);
  }

 private:
  void ReadPositionAtDate(Paper& p) {
    const db::Value params[] = {p.sourceId, ctx_.In.TransferDate};
    WorkQuery& q = ctx_.SourceCountQuery;
    q.Open(kLastMovementSql, params);
    if (q.Next()) {
      p.atDate = q[0].AsInt(0);
      p.lastMove = q[1].AsInt(-1);
      p.lastParty = {q[3].AsInt(-1), q[4].AsString(), FirstLetter(q[2].AsString())};
    }
    q.Close();
  }

  static std::string FirstLetter(const std::string& kind) { return kind.substr(0, 1); }

  void ReadCollected(Paper& p) {
    const db::Value params[] = {p.sourceId, ctx_.In.TransferDate};
    WorkQuery& q = ctx_.SourceCountQuery;
    q.Open(kCollectedSql, params);
    if (q.Next()) {
      p.collected = q[0];
      p.collectedLocal = q[1];
    }
    q.Close();
    p.leftAtDate = Minus(p.amount, p.collected.AsDecimal());
  }

  int InsertCard(const Paper& p) {
    const WorkQuery& card = ctx_.SourceQuery;
    WorkQuery& insert = ctx_.TargetInsertQuery;
    insert.Prepare(insertSql_);
    RecordCopier::CopyFieldValues(card, insert, true);
    const int id = DrawId(ctx_.TargetLookupQuery, "CSKART_ID_GEN");
    db::Statement& s = insert.Statement();
    s.Set("ID", id);
    s.Set("DEVIR", 1);
    s.Set("POZISYON", p.written);
    s.Set("DEVIRTARIHI", ctx_.In.TransferDate);
    s.Set("CARIID", ctx_.Links.LinkTarget(LinkNo::kCurrentAccounts, card["CARIID"].AsInt(-1)));
    s.Set("DOVIZID", ctx_.Links.LinkTarget(LinkNo::kCurrencies, card["DOVIZID"].AsInt(-1)));
    s.Set("OZELGRUP1", ctx_.Links.LinkTarget(LinkNo::kGroups, card["OZELGRUP1"].AsInt(-1)));
    s.Set("OZELGRUP2", ctx_.Links.LinkTarget(LinkNo::kGroups, card["OZELGRUP2"].AsInt(-1)));
    s.Set("SUBEID", p.branch);
    s.Set("YETKIKODID", p.authCode);
    insert.ExecutePrepared();
    ctx_.New.CountWritten(std::string(f_.label) + " (CSKART)");
    copier_.WriteRecInfo(ctx_.TargetLookupQuery, kAuditTable, id);
    return id;
  }

  int LastPositionMovement(int card, int pos) {
    const db::Value params[] = {card, pos, ctx_.In.TransferDate};
    WorkQuery& q = ctx_.SourceCountQuery;
    q.Open(kLastPositionSql, params);
    const int id = q.Next() ? q[0].AsInt(-1) : -1;
    q.Close();
    return id;
  }

  void WritePositionMovements(Paper& p) {
    const bool endorsedPaper =
        f_.bond ? p.written == position::kEndorsed : p.atDate == position::kEndorsed;
    if (endorsedPaper) {
      // Received into the portfolio, then endorsed: both lines keep their own counterparty.
      CopyPositionMovement(p, kTransferPayroll,
                           LastPositionMovement(p.sourceId, position::kPortfolio),
                           position::kPortfolio, std::nullopt);
      CopyPositionMovement(p, kEndorsementPayroll, p.lastMove, p.atDate, std::nullopt);
    } else {
      const Counterparty party = PartyAtDate(p);
      if (p.written != p.atDate && p.written == position::kPortfolio)
        CopyPositionMovement(p, kTransferPayroll,
                             LastPositionMovement(p.sourceId, position::kPortfolio),
                             position::kPortfolio, party);
      else
        CopyPositionMovement(p, kTransferPayroll, p.lastMove, p.written, party);
    }
    if (f_.bond && p.collected.AsDecimal().units != 0)
      p.collectionLine =
          CopyPartialCollection(p, LastPositionMovement(p.sourceId, position::kPartlyCollected));
  }

  // With whom a paper stands in the position written: the bank of its last move for clearing
  // or collateral, whoever it was returned from for a return to the portfolio, else the account
  // it was received from (or given to).
  Counterparty PartyAtDate(const Paper& p) {
    const WorkQuery& card = ctx_.SourceQuery;
    Counterparty party;
    if (p.written == position::kClearing || p.written == position::kCollateral)
      party = p.lastMove >= 0 ? p.lastParty : Counterparty{};
    else
      party = {card["CARIID"].AsInt(-1), card["CARIADI"].AsString(), "C"};
    if (p.written == position::kBackToPortfolio) {
      const db::Value params[] = {p.sourceId, ctx_.In.TransferDate};
      WorkQuery& q = ctx_.SourceCountQuery;
      q.Open(kReturnedFromSql, params);
      if (q.Next()) party = {q[1].AsInt(-1), q[2].AsString(), q[0].AsString()};
      q.Close();
    }
    return party;
  }

  // Opens the source movement on SourceDetailQuery and prepares its copy; false when there is
  // none.
  bool PrepareCopy(int movementId) {
    if (movementId < 0) return false;
    const db::Value params[] = {movementId};
    WorkQuery& from = ctx_.SourceDetailQuery;
    from.Open(kMovementSql, params);
    if (!from.Next()) return false;
    if (movementInsertSql_.empty())
      movementInsertSql_ = RecordCopier(ctx_).InsertSqlFor(from, "CSB_HAREKET");
    ctx_.TargetDetailQuery.Prepare(movementInsertSql_);
    RecordCopier::CopyFieldValues(from, ctx_.TargetDetailQuery, true);
    return true;
  }

  // Columns every line written here sets alike.
  void SetCommon(db::Statement& s, const Paper& p, int bordroId, int pos) {
    const WorkQuery& from = ctx_.SourceDetailQuery;
    s.Set("ID", DrawId(ctx_.TargetLookupQuery, "CSB_HAREKET_ID_GEN"));
    s.Set("BORDROID", bordroId);
    s.Set("BORDROTARIHI", ctx_.In.TransferDate);
    s.Set("CSKARTID", p.targetId);
    s.Set("POZISYON", pos);
    s.Set("DOVIZID", ctx_.Links.LinkTarget(LinkNo::kCurrencies, from["DOVIZID"].AsInt(-1)));
    s.Set("GIRISHARID", -1);
    s.Set("GIRISSUBEID", -1);
    s.Set("SUBEID", p.branch);
    s.Set("YETKIKODID", p.authCode);
  }

  void SetCounterparty(db::Statement& s, const Counterparty& party) {
    s.Set("CARIADI", party.name);
    s.Set("CARIBANKA", party.kind);
    s.Set("CARIBANKAID", TranslateCounterparty(ctx_, party.kind, party.id));
  }

  Counterparty OwnParty() const {
    const WorkQuery& from = ctx_.SourceDetailQuery;
    return {from["CARIBANKAID"].AsInt(-1), from["CARIADI"].AsString(),
            from["CARIBANKA"].AsString()};
  }

  // A copy of source movement `movementId` restating the paper at `pos` on the transfer date,
  // with `party` or, when none is given, the movement's own counterparty.
  void CopyPositionMovement(const Paper& p, int bordroId, int movementId, int pos,
                            const std::optional<Counterparty>& party) {
    if (!PrepareCopy(movementId)) return;
    db::Statement& s = ctx_.TargetDetailQuery.Statement();
    SetCommon(s, p, bordroId, pos);
    s.Set("OWN_BOLUMID", -1);
    s.Set("OWN_FISTIP", -1);
    s.Set("BORDROFISTIP", f_.bond ? 205 : 0);
    s.Set("TUTAR_T_EDILECEK", db::Decimal{0, 4});
    SetCounterparty(s, party ? *party : OwnParty());
    ExecuteMovement();
  }

  // The partial collections of a bond before the transfer date as one line of their sum, on
  // the counterparty of the last of them; false when there is none.
  bool CopyPartialCollection(const Paper& p, int movementId) {
    if (!PrepareCopy(movementId)) return false;
    db::Statement& s = ctx_.TargetDetailQuery.Statement();
    SetCommon(s, p, kTransferPayroll, position::kPartlyCollected);
    s.Set("BORDROFISTIP", 360);
    s.Set("TUTAR_T_EDILECEK", p.collected);
    s.Set("TUTAR", p.collected);
    s.Set("TUTAR_YEREL", p.collectedLocal);
    SetCounterparty(s, OwnParty());
    ExecuteMovement();
    return true;
  }

  // Writes the movement PrepareCopy prepared and closes its source.
  void ExecuteMovement() {
    ctx_.TargetDetailQuery.ExecutePrepared();
    ctx_.New.CountWritten(f_.label + " (CSB_HAREKET)");
    ctx_.SourceDetailQuery.Close();
  }

  // Movement run: the paper stays under its own ID, marked as carried; a paper that moved on
  // after the transfer date keeps its latest position.
  void MarkInPlace(const Paper& p) {
    const db::Value params[] = {p.sourceId, ctx_.In.TransferDate};
    WorkQuery& q = ctx_.SourceCountQuery;
    q.Open(kLaterMovementSql, params);
    const bool later = q.Next();
    q.Close();
    db::Statement& s = ctx_.TargetInsertQuery.Prepare(f_.bond ? kUpdateBondSql : kUpdateChequeSql);
    s.Set("DEVIR", 1);
    s.Set("POZISYON", later ? p.own : p.written);
    s.Set("DEVIRTARIHI", ctx_.In.TransferDate);
    if (f_.bond) s.Set("TUTAR_T_EDILEN", ctx_.SourceQuery["TUTAR_T_EDILEN"]);
    s.Set("ID", p.sourceId);
    ctx_.TargetInsertQuery.ExecutePrepared();
  }

  // What is left to collect of a carried bond. A cards run restates it at the transfer date. A
  // movement run's copy keeps the collections on and after the date beside the one line of those
  // before it: the card's own figure, or, where the card has none (an old database), the amount
  // less every dated collection. Written only where the line or the missing figure changes it.
  void KeepRemaining(const Paper& p) {
    db::Value left;
    if (ctx_.In.CardsMode) {
      left = p.leftAtDate;
    } else if (!ctx_.SourceQuery["TUTAR_KALAN"].IsNull()) {
      if (!p.collectionLine) return;
      left = ctx_.SourceQuery["TUTAR_KALAN"];
    } else {
      const db::Value params[] = {p.sourceId, ctx_.In.TransferDate};
      WorkQuery& q = ctx_.SourceCountQuery;
      q.Open(kCollectedLaterSql, params);
      const db::Decimal later = q.Next() ? q[0].AsDecimal() : db::Decimal{};
      q.Close();
      left = Minus(p.leftAtDate, later);
    }
    db::Statement& keep = ctx_.TargetInsertQuery.Prepare(kKeepRemainingSql);
    keep.Set("TUTAR_KALAN", left);
    keep.Set("ID", p.targetId);
    ctx_.TargetInsertQuery.ExecutePrepared();
  }

  TransferContext& ctx_;
  RecordCopier copier_;
  const Family& f_;
  const std::string insertSql_;
  std::string movementInsertSql_;  // of the position movements, built over the first one read
};

bool TransferPortfolio(TransferContext& ctx, char kind, const OptionNode* cardRow, int dayCount,
                       bool commit, bool endorsed, int endorsedDayCount) {
  if (kind < '0' || kind > '3')
    throw std::logic_error("no cheque or bond kind " + std::string(1, kind));
  RecordCopier copier(ctx);
  Family f;
  f.kind = kind;
  f.bond = kind == '1' || kind == '3';
  f.customer = kind == '0' || kind == '1';
  f.endorsed = f.customer && endorsed;
  f.cutoff = ctx.In.TransferDate.AddDays(-dayCount);
  f.endorsedCutoff = ctx.In.TransferDate.AddDays(-endorsedDayCount);
  f.label = std::string(FamilyLabel(kind));

  const std::string where = std::string("TIP='") + kind + "'";
  ReportNulls(ctx, NullPhase::kCheques);
  ctx.RowCount = copier.CountRows(ctx.SourceCountQuery, "CSKART", where);
  if (ctx.RowCount < 1) return true;
  copier.OpenTable(ctx.SourceQuery, "CSKART", where);
  // What is left to collect is written once the paper's lines are (KeepRemaining).
  ctx.SourceQuery.Statement().MarkReadOnly("TUTAR_KALAN");
  PortfolioCopy portfolio(ctx, f, copier.InsertSqlFor(ctx.SourceQuery, "CSKART"));

  // Customer bonds that pay instalments are written whatever their row says.
  const OptionNode* row = kind == '1' && ctx.Facts.InstallmentBondsFound ? nullptr : cardRow;
  TriggerSwitch triggers(ctx.Out.Warnings);
  const bool write = copier.OptionOn(ctx.TargetLookupQuery, "CSKART", row, false, triggers);
  ctx.StartStep(f.label, write ? "Kartlar Devrediliyor" : "Karşılıkları bulunuyor");

  int instalmentCounter = 0;
  if (f.bond)
    instalmentCounter = static_cast<int>(
        ctx.TargetLookupQuery.Execute("SELECT MAX(ID) FROM ODEMETAHSILAT WHERE ID > 0")[0].AsInt64(
            0));

  bool ok = true;
  try {
    int number = 0;
    while (ctx.SourceQuery.Next()) {
      ++number;
      ctx.Progress.ReportRow(number, ctx.RowCount);
      portfolio.Carry(write, instalmentCounter);
      if (commit && number % kCommitEvery == 0 && ctx.New.TransactionActive())
        ctx.New.CommitRetaining();
    }
  } catch (const std::runtime_error& e) {
    NoteIgnoredError(ctx, f.label, e);
    ok = false;
  }
  ctx.SourceQuery.Close();
  // A pass that only matches writes nothing; it still says when it failed.
  if (write || !ok) copier.FinishTable(ctx.TargetInsertQuery, f.label, write && commit, ok);
  if (triggers.Holding()) copier.RestoreTriggers(ctx.TargetLookupQuery, triggers);
  return ok;
}

}  // namespace

int TranslateCounterparty(TransferContext& ctx, std::string_view kind, int sourceId) {
  const char letter = kind.empty() ? ' ' : kind.front();
  return ctx.Links.LinkTarget(letter == 'B'   ? LinkNo::kBankAccounts
                              : letter == 'C' ? LinkNo::kCurrentAccounts
                                              : LinkNo::kCashBoxes,
                              sourceId);
}

bool TransferCheques(TransferContext& ctx, char kind, const OptionNode* cardRow, int dayCount,
                     bool commit, bool endorsed, int endorsedDayCount) {
  return TransferPortfolio(ctx, kind, cardRow, dayCount, commit, endorsed, endorsedDayCount);
}

bool TransferBonds(TransferContext& ctx, char kind, const OptionNode* cardRow, int dayCount,
                   bool commit, bool endorsed, int endorsedDayCount) {
  return TransferPortfolio(ctx, kind, cardRow, dayCount, commit, endorsed, endorsedDayCount);
}

}  // namespace devir
