// Stock opening balances: for each depot of the target one "DEVİR-" opening voucher (section
// 11002, type 10) dated on the transfer date, with one line per stock card holding what the
// corresponding source depot had on hand the day before, at the cost the stock cost calculation
// gives. In serial mode the serial numbers in stock travel with their lines. A repeated run
// replaces a card's earlier opening lines in a depot (STK_FIS_DEL22, installed by the run).
#include <atomic>
#include <climits>
#include <ctime>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "balances/opening_balances.h"
#include "balances/stock_cost.h"
#include "engine/draw_id.h"
#include "engine/old_data.h"
#include "engine/record_copier.h"
#include "engine/run_report.h"
#include "options/option_tree.h"
#include "shell/company_parameters.h"

namespace devir {
namespace {

constexpr int kStockVoucherSection = 11002;
constexpr int kStockSection = 11000;  // stock parameters: "006" switches serial numbers on
constexpr int16_t kOpeningType = 10;
constexpr int kVariantCardType = 7;  // a colour-size variant of an owner card
constexpr int kSerialRequired = 2;   // SERINOUSETIP: every unit carries a serial number

constexpr const char* kPart = "Stok Kartları";
constexpr const char* kInfo = "Bakiyeler Devrediliyor";
constexpr const char* kLabel = "Stok Bakiyeleri";

constexpr const char* kInsertHeader =
    "INSERT INTO STK_FIS  (ID, BOLUMID, TIP, FISNO, FISTAR, FISSAAT, SEVKTAR, SEVKSAAT, KDVDAHIL, "
    "CARIID, FATFISID, DOVIZUSETIP, VADESI, OTPLANID, DEPOID, CIKIS_DEPOID, STOKTOPLAM, "
    "HIZMETTOPLAM, KALEMISKTOPLAM, KALEMKDVTOPLAM, ISKORAN1, ISKTUTAR1, ISKORAN2, ISKTUTAR2, "
    "ARATOPLAM, FISKDVTUTARI, GENELTOPLAM, KUR_RAPOR, GENELTOPLAM_RAPOR, CARIADI, ADRESKODU, "
    "ADRES1, ADRES2, SEMT, ILCE, SEHIR, ULKE, POSTAKODU, BOLGEKODU, TELEFON1, TELEFON2, FAX, GSM, "
    "MAIL, URL, ENLEM, BOYLAM, VERGINO, VERGIDAIRESI, IPTAL, BASILDI, FATURALANDI, "
    "DOVIZLIHARCOUNT, OZELGRUP1, OZELGRUP2, OZELGRUP3, OZELGRUP4, OZELGRUP5, OZELALAN1, "
    "OZELALAN2, OZELALAN3, OZELALAN4, OZELALAN5, NOTLAR, PLASIYERID, ONODEMELISIPARIS, "
    "OTVTOPLAMI, MUHFISID, SUBEID, CIKIS_SUBEID, YETKIKODID, GENELGRUP1, GENELGRUP2 ) VALUES "
    "(:ID, :BOLUMID, :TIP, :FISNO, :FISTAR, :FISSAAT, :SEVKTAR, :SEVKSAAT, :KDVDAHIL, :CARIID, "
    ":FATFISID, :DOVIZUSETIP, :VADESI, :OTPLANID, :DEPOID, :CIKIS_DEPOID, :STOKTOPLAM, "
    ":HIZMETTOPLAM, :KALEMISKTOPLAM, :KALEMKDVTOPLAM, :ISKORAN1, :ISKTUTAR1, :ISKORAN2, "
    ":ISKTUTAR2, :ARATOPLAM, :FISKDVTUTARI, :GENELTOPLAM, :KUR_RAPOR, :GENELTOPLAM_RAPOR, "
    ":CARIADI, :ADRESKODU, :ADRES1, :ADRES2, :SEMT, :ILCE, :SEHIR, :ULKE, :POSTAKODU, "
    ":BOLGEKODU, :TELEFON1, :TELEFON2, :FAX, :GSM, :MAIL, :URL, :ENLEM, :BOYLAM, :VERGINO, "
    ":VERGIDAIRESI, :IPTAL, :BASILDI, :FATURALANDI, :DOVIZLIHARCOUNT, :OZELGRUP1, :OZELGRUP2, "
    ":OZELGRUP3, :OZELGRUP4, :OZELGRUP5, :OZELALAN1, :OZELALAN2, :OZELALAN3, :OZELALAN4, "
    ":OZELALAN5, :NOTLAR, :PLASIYERID, :ONODEMELISIPARIS, :OTVTOPLAMI, :MUHFISID, :SUBEID, "
    ":CIKIS_SUBEID, :YETKIKODID, :GENELGRUP1, :GENELGRUP2)";

constexpr const char* kInsertLine =
    "EXECUTE PROCEDURE STK_HAR_INSUPD(:INSUPD, :STKHARID, :BOLUMID, :FISTIP, :STKFISID, :FISTAR, "
    ":FISSAAT, :KDVDAHIL, :ISLEMTIPI, :FIYAT, :DFIYAT, :TUTAR, :DTUTAR, :KARTTIPI, :KARTID, "
    ":MIKTAR, :BIRIMID, :BIRIM1KATSAYI, :BIRIM2KATSAYI, :BIRIM3KATSAYI, :DOVIZID, :KUR_YEREL, "
    ":KDVORANI, :KDVTUTARI, :OTVMATRAHI, :OTVTUTARI, :OTVINDIRIMI, :KDVMATRAHI, :CARIID, "
    ":DEPOID, :ACIKLAMA, :KUR_RAPOR, :OWNER_STOK_ID, :OWNER_TREE_ID, :OTVID, :OTVHARID, "
    ":YETKIKODID, :SUBEID, :CIKIS_SUBEID)";

constexpr const char* kDeleteOpeningLines =
    "EXECUTE PROCEDURE STK_FIS_DEL22(:BOLUMID, :TIP, :KARTID, :DEPOID)";

// Every card with a running total in the source depot.
constexpr const char* kCardsOfDepot =
    "SELECT KARTID FROM STK_AYLIK WHERE STK_AYLIK.DEPOID=:DEPOID AND STK_AYLIK.YIL=0 AND "
    "STK_AYLIK.AY=0";

constexpr const char* kTargetCard =
    "SELECT STOK.ID, SERINOUSETIP, TIP, OWNER_STOK_ID, BR1.BIRIMID, BR1.KATSAYI, BR2.KATSAYI, "
    "BR3.KATSAYI FROM STOK LEFT JOIN STK_BIRIM BR1 ON (BR1.STOKID = STOK.ID) AND (BR1.SIRANO = 0) "
    "LEFT JOIN STK_BIRIM BR2 ON (BR2.STOKID = STOK.ID) AND (BR2.SIRANO = 1) LEFT JOIN STK_BIRIM "
    "BR3 ON (BR3.STOKID = STOK.ID) AND (BR3.SIRANO = 2) WHERE STOK.ID=:ID AND KARTTIPI = "
    ":KARTTIPI";

// The cards and depots of the opening lines the target holds before the step (a repeated run):
// read once; the step keeps the set as it deletes and writes lines.
constexpr const char* kEarlierOpeningLines =
    "SELECT DISTINCT KARTID, DEPOID FROM STK_FIS_HAR WHERE BOLUMID=11002 AND FISTIP=10";
// The opening voucher of a variant's owner: looked up by the owner, never through the index of
// all lines of a section, which would read every opening line for each card ("+0" keeps the
// optimizer off it). One of this run's vouchers only (their IDs follow those of earlier runs): a
// repeat run would otherwise put its variants' lines on the voucher of an earlier run.
constexpr const char* kOwnersOpeningVoucher =
    "SELECT FIRST 1 STKFISID FROM STK_FIS_HAR WHERE (BOLUMID+0=11002) AND (FISTIP+0=10) AND "
    "(OWNER_STOK_ID=:OWNER_STOK_ID) AND (STKFISID+0>=:FIRST_VOUCHER)";

// Serial numbers: the state and depot each serial number of a card had at the cut-off, as its
// latest link on a line dated on or before it left them (newest link first per serial number).
// Read from the card's serial numbers ("+0" keeps the optimizer from reading every link first).
constexpr const char* kSerialStatesAtCutOff =
    "SELECT SH.SERIID, SH.DURUM, SH.DEPOID FROM STK_SERI S "
    "JOIN STK_SERIHAR SH ON SH.SERIID = S.ID + 0 JOIN STK_FIS_HAR H ON H.ID = SH.FISHARID "
    "WHERE S.STOKID = :STOKID AND H.FISTAR <= :FISTAR AND H.IPTAL = 0 "
    "ORDER BY SH.SERIID, H.FISTAR DESC, H.FISSAAT DESC, H.ID DESC, SH.ID DESC";
// Sorted after the card's index found them, not by walking the primary key (see payroll.cpp).
constexpr const char* kSourceSerials = "Select * from Stk_Seri Where StokID=:STOKID ORDER BY ID+0";
constexpr const char* kSerialInTarget =
    "Select Count(*) From Stk_Seri Where StokID=:STOKID And SeriNo=:SERINO";
// Carried already in this run: linked to an opening line of the transfer date.
constexpr const char* kSerialCarried =
    "Select Count(*) From Stk_Seri Where StokID=:STOKID And SeriNo=:SERINO And (select "
    "Count(*) from stk_serihar, stk_fis_har where stk_serihar.SeriID = stk_seri.ID and "
    "stk_fis_har.ID = stk_serihar.fisharid and stk_fis_har.BOLUMID = 11002 and "
    "stk_fis_har.FISTIP = 10 and stk_fis_har.FISTAR >= :FISTAR) > 0";
// Links of the closed period; those of the new period's own documents stay.
constexpr const char* kDeleteEarlierSerialLinks =
    "Delete From Stk_SeriHar Where SeriID=:SERIID And FISHARID IN (SELECT ID FROM STK_FIS_HAR "
    "WHERE FISTAR < :FISTAR)";
constexpr const char* kInsertSerialLink =
    "INSERT INTO STK_SERIHAR  (ID, BOLUMID, FISID, FISHARID, SERIID, FATFISID, DEPOID, DURUM) "
    "VALUES (:ID, :BOLUMID, :FISID, :FISHARID, :SERIID, :FATFISID, :DEPOID, :DURUM)";

// The six option rows from "Eksi Bakiyeler" on, and serial mode.
struct StockBalanceSettings {
  bool negativesCarried = true;
  StockCostOptions cost;
  bool serialMode = false;
};

std::span<const OptionNode> SixRows(const OptionTree& tree, const OptionNode& first) {
  for (const OptionNode& top : tree.rows) {
    const std::vector<OptionNode>& rows = top.children;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (&rows[i] != &first) continue;
      if (i + 6 > rows.size())
        throw std::logic_error("stock balances: fewer than six option rows from " + first.caption);
      return {&rows[i], 6};
    }
  }
  throw std::logic_error("stock balances: the first option row is not a row of " + tree.name);
}

StockBalanceSettings ReadSettings(TransferContext& ctx, const OptionTree& tree,
                                  const OptionNode& firstRow) {
  const std::span<const OptionNode> rows = SixRows(tree, firstRow);
  auto is = [&](size_t i, std::string_view word) { return RowValue(rows[i]) == word; };
  StockBalanceSettings s;
  s.negativesCarried = is(0, words::kTransfer);
  s.cost.method = is(1, words::kAverageOnHand) ? kAverageMethod : kFifoMethod;
  s.cost.perDepot = is(2, words::kYes);
  s.cost.discounts = is(3, words::kInCost);
  s.cost.expenses = is(4, words::kInCost);
  s.cost.extraExpenses = is(5, words::kInCost);
  db::Transaction& parameters =
      ctx.Facts.MandatoryDone ? ctx.New.Transaction() : ctx.Old.Transaction();
  s.serialMode = ctx.In.Options.MovementRun() ||
                 ParamInt(ReadParameterSection(parameters, kStockSection), "006", 0) != 0;
  if (s.serialMode) s.cost.perDepot = true;
  return s;
}

db::Time TimeOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return db::Time::Of(local.tm_hour, local.tm_min, local.tm_sec);
}

struct TargetDepot {
  int id = -1;
  int branch = -1;  // SUBEID
};

struct TargetCard {
  int id = -1;
  int serialUse = 0;  // SERINOUSETIP
  int type = 0;       // TIP
  int owner = -1;     // OWNER_STOK_ID
  db::Value unit, factor1, factor2, factor3;
};

// A source card of a depot with its counterpart.
struct CarriedCard {
  int source = -1;
  TargetCard target;
};

// The work of one depot's voucher.
struct OpeningVoucher {
  int id = -1;
  TargetDepot depot;
  int sourceDepot = -1;
  db::Time time;
};

// What a step's costing is asked: each depot's source cards with a counterpart, depot by depot,
// with the options and the cut-off.
struct CostRequest {
  std::vector<int> depots;
  std::vector<std::vector<int>> cards;
  StockCostOptions options;
  db::Date cutOff;

  bool operator==(const CostRequest&) const = default;
};

std::vector<DepotStockCosts> CalculateCosts(StockCostCalculator& calculator,
                                            const CostRequest& request,
                                            const std::function<void()>& keepAlive) {
  std::vector<StockCostCalculator::DepotCards> asked;
  for (size_t i = 0; i < request.depots.size(); ++i)
    asked.push_back({request.depots[i], request.cards[i]});
  return calculator.CalculateDepots(asked, request.cutOff, request.options, keepAlive);
}

// Every card with a running total in the source depot.
std::vector<int> CardsOfDepot(db::Statement& cardsOfDepot, int sourceDepot,
                              const std::function<bool(int)>& carried) {
  std::vector<int> cards;
  cardsOfDepot.Set("DEPOID", sourceDepot);
  db::Cursor q = cardsOfDepot.Open();
  while (q.Next()) {
    const int card = q[0].AsInt(-1);
    if (card >= 0 && carried(card)) cards.push_back(card);
  }
  return cards;
}

}  // namespace

std::string_view StockVoucherInsertSql() { return kInsertHeader; }
std::string_view SerialLinkInsertSql() { return kInsertSerialLink; }

// The costs of every card with a running total in each depot, worked out on an attachment of its
// own to the source, for a step that asks the same depots, options and cut-off and some of those
// cards (a card's costs do not depend on the other cards worked out with it).
class StockCostsAhead {
 public:
  StockCostsAhead(const Connection& source, std::vector<int> sourceDepots,
                  const StockCostOptions& options, const db::Date& cutOff) {
    done_.depots = std::move(sourceDepots);
    done_.options = options;
    done_.cutOff = cutOff;
    own_.Connect(source.Path(), source.Params());
    costs_ = std::async(std::launch::async, [this] {
      db::Transaction& tr = own_.Transaction();
      db::Statement cardsOfDepot(tr, kCardsOfDepot);
      for (const int depot : done_.depots)
        done_.cards.push_back(CardsOfDepot(cardsOfDepot, depot, [](int) { return true; }));
      StockCostCalculator calculator(tr);
      return CalculateCosts(calculator, done_, [this] {
        if (stopping_) throw Stopped();
      });
    });
  }
  StockCostsAhead(const StockCostsAhead&) = delete;
  StockCostsAhead& operator=(const StockCostsAhead&) = delete;
  ~StockCostsAhead() {
    stopping_ = true;
    if (costs_.valid()) costs_.wait();
  }

  // The costs, when they cover `request`; nothing when not, or when their calculation failed:
  // the step then works them out itself (and meets a lasting failure there).
  std::optional<std::vector<DepotStockCosts>> Take(const CostRequest& request) {
    if (!costs_.valid()) return std::nullopt;
    try {
      std::vector<DepotStockCosts> costs = costs_.get();
      if (Covers(request)) return costs;
    } catch (const std::exception&) {
    }
    return std::nullopt;
  }

 private:
  struct Stopped : std::exception {};

  bool Covers(const CostRequest& r) const {
    if (r.depots != done_.depots || !(r.options == done_.options) || r.cutOff != done_.cutOff)
      return false;
    for (size_t i = 0; i < r.cards.size(); ++i) {
      const std::unordered_set<int> done(done_.cards[i].begin(), done_.cards[i].end());
      for (const int card : r.cards[i])
        if (!done.contains(card)) return false;
    }
    return true;
  }

  Connection own_;
  std::atomic<bool> stopping_{false};
  CostRequest done_;  // its cards are written by the work and read once it is done
  std::future<std::vector<DepotStockCosts>> costs_;
};

namespace {

class StockBalances {
 public:
  StockBalances(TransferContext& ctx, const StockBalanceSettings& settings, char cardType,
                StockCostsAhead* costsAhead)
      : ctx_(ctx),
        costsAhead_(costsAhead),
        copier_(ctx),
        settings_(settings),
        cardType_(1, cardType),
        cutOff_(ctx.In.TransferDate.AddDays(-1)),
        calculator_(ctx.Old.Transaction()) {}

  void Run() {
    int depotCount = 0;
    try {
      depotCount = copier_.CountRows(ctx_.TargetLookupQuery, "DEPO", "1=1");
    } catch (const db::DbError& e) {
      NoteIgnoredError(ctx_, kLabel, e);  // nothing written yet
      return;
    }
    ctx_.StartStep(kPart, kInfo);
    ctx_.TargetLookupQuery.Open(kEarlierOpeningLines);
    while (ctx_.TargetLookupQuery.Next())
      openingLines_.insert(
          {ctx_.TargetLookupQuery[0].AsInt(INT_MIN), ctx_.TargetLookupQuery[1].AsInt(INT_MIN)});
    std::vector<DepotWork> depots;
    WorkQuery& q = ctx_.TargetInsertQuery;
    q.Open("Select * from Depo");
    while (q.Next()) depots.push_back({{q["ID"].AsInt(), q["SUBEID"].AsInt(-1)}});

    // The costs of every depot's cards, worked out together (one walk over the movement lines),
    // or taken from the work done ahead when it was asked the same.
    CostRequest request{.options = settings_.cost, .cutOff = cutOff_};
    db::Statement& cardsOfDepot = ctx_.SourceQuery.Prepare(kCardsOfDepot);
    for (DepotWork& d : depots) {
      d.sourceDepot = ctx_.Links.LinkSource(LinkNo::kDepots, d.depot.id);
      if (d.sourceDepot < 1) continue;
      d.sourceCards = CardsOfDepot(cardsOfDepot, d.sourceDepot, [this](int card) {
        return ctx_.Links.LinkTarget(LinkNo::kStockCards, card) >= 1;
      });
      request.depots.push_back(d.sourceDepot);
      request.cards.push_back(d.sourceCards);
    }
    std::optional<std::vector<DepotStockCosts>> ahead;
    if (costsAhead_) ahead = costsAhead_->Take(request);
    std::vector<DepotStockCosts> costs =
        ahead ? std::move(*ahead)
              : CalculateCosts(calculator_, request, [this] { ctx_.Progress.Report({}); });

    size_t costed = 0;
    for (size_t i = 0; i < depots.size(); ++i) {
      ctx_.Progress.ReportRow(static_cast<int>(i + 1), depotCount);
      if (depots[i].sourceDepot < 1) continue;
      Depot(depots[i], costs[costed]);
      costs[costed++] = {};
      ctx_.New.CommitRetaining();
    }
    ctx_.New.CommitRetaining();
    ctx_.TargetInsertQuery.Free();
    ctx_.TargetLookupQuery.Free();
  }

 private:
  struct DepotWork {
    TargetDepot depot;
    int sourceDepot = -1;
    std::vector<int> sourceCards;  // with a target card
  };

  // The source depot's cards (its running totals) that have a card in the target.
  void Depot(const DepotWork& work, const DepotStockCosts& costs) {
    OpeningVoucher v;
    v.depot = work.depot;
    v.time = TimeOfDay();
    v.sourceDepot = work.sourceDepot;
    v.id = copier_.NextId(ctx_.TargetInsertQuery, "STK_FIS_ID_GEN");
    if (firstVoucher_ < 0) firstVoucher_ = v.id;
    InsertHeader(v);

    // The cards that get a line: linked, and of the carried type in the target (a service card
    // with stock totals gets none).
    const std::vector<int>& sourceCards = work.sourceCards;
    for (size_t i = 0; i < sourceCards.size(); ++i) {
      // A depot may hold thousands of cards: the window stays alive meanwhile.
      if (i % 100 == 99) ctx_.Progress.Report({});
      CarriedCard c;
      c.source = sourceCards[i];
      const int targetCard = ctx_.Links.LinkTarget(LinkNo::kStockCards, c.source);
      if (!ReadTargetCard(targetCard, c.target)) continue;
      Card(v, c, costs);
    }
  }

  void InsertHeader(const OpeningVoucher& v) {
    db::Statement& s = ctx_.TargetInsertQuery.Prepare(kInsertHeader);
    s.ClearParameters();  // KUR_RAPOR and the address and contact columns stay NULL
    s.Set("ID", v.id).Set("BOLUMID", kStockVoucherSection).Set("TIP", kOpeningType);
    s.Set("FISNO", "DEVİR-" + std::to_string(v.id));
    s.Set("FISTAR", ctx_.In.TransferDate).Set("SEVKTAR", ctx_.In.TransferDate);
    s.Set("FISSAAT", v.time).Set("SEVKSAAT", v.time);
    for (const char* zero : {"KDVDAHIL", "DOVIZUSETIP", "IPTAL", "BASILDI", "FATURALANDI",
                             "DOVIZLIHARCOUNT", "ONODEMELISIPARIS"})
      s.Set(zero, 0);
    for (const char* amount : {"STOKTOPLAM", "HIZMETTOPLAM", "KALEMISKTOPLAM", "KALEMKDVTOPLAM",
                               "ISKORAN1", "ISKTUTAR1", "ISKORAN2", "ISKTUTAR2", "ARATOPLAM",
                               "FISKDVTUTARI", "GENELTOPLAM", "GENELTOPLAM_RAPOR", "OTVTOPLAMI"})
      s.Set(amount, db::Decimal{0, 4});
    for (const char* none : {"CARIID", "FATFISID", "OTPLANID", "CIKIS_DEPOID", "OZELGRUP1",
                             "OZELGRUP2", "OZELGRUP3", "OZELGRUP4", "OZELGRUP5", "PLASIYERID",
                             "MUHFISID", "CIKIS_SUBEID", "YETKIKODID", "GENELGRUP1", "GENELGRUP2"})
      s.Set(none, -1);
    for (const char* text :
         {"NOTLAR", "OZELALAN1", "OZELALAN2", "OZELALAN3", "OZELALAN4", "OZELALAN5"})
      s.Set(text, "");
    s.Set("DEPOID", v.depot.id).Set("SUBEID", v.depot.branch);
    ctx_.TargetInsertQuery.ExecutePrepared();
  }

  bool ReadTargetCard(int id, TargetCard& card) {
    const db::Value params[] = {id, cardType_};
    WorkQuery& q = ctx_.TargetLookupQuery;
    q.Open(kTargetCard, params);
    if (!q.Next()) return false;
    card.id = q[0].AsInt();
    card.serialUse = q[1].AsInt();
    card.type = q[2].AsInt();
    card.owner = q[3].AsInt(-1);
    card.unit = q[4];
    card.factor1 = q[5];
    card.factor2 = q[6];
    card.factor3 = q[7];
    q.Close();
    return true;
  }

  // The first value of a one-column query on the target, or NULL.
  db::Value FirstValue(const char* sql, std::span<const db::Value> params) {
    WorkQuery& q = ctx_.TargetLookupQuery;
    q.Open(sql, params);
    db::Value v;
    if (q.Next()) {
      v = q[0];
      q.Close();
    }
    return v;
  }

  void Card(const OpeningVoucher& v, const CarriedCard& carried, const DepotStockCosts& costs) {
    const int sourceCard = carried.source;
    const TargetCard& card = carried.target;
    const int targetCard = card.id;

    // Earlier opening lines of the card in this depot (a repeated run) give way to the new one.
    if (openingLines_.erase({targetCard, v.depot.id}) > 0) {
      const db::Value params[] = {kStockVoucherSection, kOpeningType, targetCard, v.depot.id};
      ctx_.TargetProc.Execute(kDeleteOpeningLines, params);
    }
    int voucher = v.id;
    if (card.type == kVariantCardType && card.owner > 0) {
      const db::Value owner[] = {card.owner, firstVoucher_};
      const int ownersVoucher = FirstValue(kOwnersOpeningVoucher, owner).AsInt(-1);
      if (ownersVoucher > 0) voucher = ownersVoucher;
    }
    const bool keepNonPositive =
        settings_.negativesCarried && (!settings_.serialMode || card.serialUse != kSerialRequired);

    for (const StockCostRow& row : costs.Rows(sourceCard, keepNonPositive)) {
      if (row.quantity == Fixed4() || (row.quantity < Fixed4() && !settings_.negativesCarried))
        continue;
      const int lineDepot =
          row.depotId != -1 ? ctx_.Links.LinkTarget(LinkNo::kDepots, row.depotId) : v.depot.id;
      const int line = InsertLine(v, voucher, card, row, lineDepot);
      openingLines_.insert({card.id, lineDepot});
      if (settings_.serialMode && cardType_ == "S")
        CarrySerials(voucher, line, sourceCard, card, row);
    }
  }

  int InsertLine(const OpeningVoucher& v, int voucher, const TargetCard& card,
                 const StockCostRow& row, int lineDepot) {
    const bool input = row.quantity > Fixed4();
    const db::Decimal zero{0, 4};
    db::Statement& s = ctx_.TargetProc.Prepare(kInsertLine);
    s.Set("INSUPD", 1).Set("STKHARID", -1);
    s.Set("BOLUMID", kStockVoucherSection).Set("FISTIP", kOpeningType).Set("STKFISID", voucher);
    s.Set("FISTAR", ctx_.In.TransferDate).Set("FISSAAT", v.time).Set("KDVDAHIL", 0);
    s.Set("ISLEMTIPI", input ? 0 : 1);
    const db::Value price = input ? row.priceLocal.ToDecimal() : zero;
    const db::Value cost = input ? row.costLocal.ToDecimal() : zero;
    s.Set("FIYAT", price).Set("DFIYAT", price).Set("TUTAR", cost).Set("DTUTAR", cost);
    s.Set("KARTTIPI", cardType_).Set("KARTID", card.id);
    s.Set("MIKTAR", (input ? row.quantity : -row.quantity).ToDecimal());
    s.Set("BIRIMID", card.unit).Set("BIRIM1KATSAYI", card.factor1);
    s.Set("BIRIM2KATSAYI", card.factor2).Set("BIRIM3KATSAYI", card.factor3);
    s.Set("DOVIZID", ctx_.Facts.LocalCurrencyId).Set("KUR_YEREL", db::Decimal{1000000, 6});
    for (const char* none : {"KDVORANI", "KDVTUTARI", "OTVMATRAHI", "OTVTUTARI", "OTVINDIRIMI"})
      s.Set(none, zero);
    s.Set("KDVMATRAHI", row.costLocal.ToDecimal());
    s.Set("CARIID", 0).Set("DEPOID", lineDepot).Set("ACIKLAMA", "");
    s.Set("KUR_RAPOR", ReportRate(row));
    const bool variant = card.type == kVariantCardType;
    s.Set("OWNER_STOK_ID", variant ? card.owner : -1).Set("OWNER_TREE_ID", variant ? 0 : -1);
    s.Set("OTVID", -1).Set("OTVHARID", -1).Set("YETKIKODID", -1);
    s.Set("SUBEID", v.depot.branch).Set("CIKIS_SUBEID", v.depot.branch);
    const int line = ctx_.TargetProc.ExecutePrepared().at(0).AsInt();
    ctx_.New.CountWritten("Stok Bakiyeleri (STK_FIS_HAR)");
    return line;
  }

  // SafeRatio(PRICE_REPORT, PRICE_LOCAL): local per reporting unit, 0 without a reporting price.
  // A rate the column cannot hold (a reporting price near 0) is written as 0 too.
  static db::Value ReportRate(const StockCostRow& row) {
    if (row.priceReport <= Fixed4()) return db::Decimal{0, 6};
    const __int128 micros = (__int128{row.priceLocal.Units()} * 2000000 + row.priceReport.Units()) /
                            (2 * __int128{row.priceReport.Units()});  // half up, both positive
    if (row.priceLocal < Fixed4() || micros >= 10000000000) return db::Decimal{0, 6};
    return db::Decimal{static_cast<int64_t>(micros), 6};
  }

  // The serial numbers the source depot held at the cut-off go with the line, up to its quantity.
  void CarrySerials(int voucher, int line, int sourceCard, const TargetCard& card,
                    const StockCostRow& row) {
    if (row.quantity <= Fixed4()) return;
    std::map<int, int> inStock;  // serial ID -> state at the cut-off (0 in stock, 2 returned)
    {
      const db::Value params[] = {sourceCard, cutOff_};
      WorkQuery& q = ctx_.SourceDetailQuery;
      q.Open(kSerialStatesAtCutOff, params);
      int last = -1;
      while (q.Next()) {
        const int serial = q[0].AsInt();
        if (serial == last) continue;  // an older link
        last = serial;
        const int state = q[1].AsInt(-1);
        if ((state == 0 || state == 2) && q[2].AsInt(-1) == row.depotId) inStock[serial] = state;
      }
    }
    if (inStock.empty()) return;

    const db::Value params[] = {sourceCard};
    WorkQuery& serials = ctx_.SourceCountQuery;
    serials.Open(kSourceSerials, params);
    const int depot = ctx_.Links.LinkTarget(LinkNo::kDepots, row.depotId);
    int carried = 0;
    const auto reading = serials.Read();
    while (Fixed4::FromInt(carried) < row.quantity && serials.Next()) {
      const auto state = inStock.find(serials["ID"].AsInt());
      if (state == inStock.end()) continue;
      const std::string serial = serials["SERINO"].AsString();
      try {
        if (CarrySerial(serials, serial, state->second, voucher, line, card, depot)) ++carried;
      } catch (const std::exception& e) {
        NoteIgnoredError(ctx_, "STK_SERI " + serial, e);
      }
    }
    serials.Close();
  }

  // One serial number; false when it is skipped.
  bool CarrySerial(const WorkQuery& source, const std::string& serial, int state, int voucher,
                   int line, const TargetCard& card, int depot) {
    const db::Value key[] = {card.id, serial};
    WorkQuery& lookup = ctx_.TargetLookupQuery;
    int serialId = -1;
    if (lookup.Execute(kSerialInTarget, key).at(0).AsInt() == 0) {
      serialId = DrawId(lookup, "STK_SERI_ID_GEN");
      WorkQuery& insert = ctx_.TargetDetailQuery;
      db::Statement& s = insert.Prepare(RecordCopier(ctx_).InsertSqlFor(source, "STK_SERI"));
      RecordCopier::CopyFieldValues(source, insert, true);
      s.Set("ID", serialId).Set("STOKID", card.id).Set("DURUM", state);
      s.Set("GIRISDEPOID", depot).Set("CIKISDEPOID", depot);
      s.Set("OZELGRUP1", ctx_.Links.LinkTarget(LinkNo::kGroups, source["OZELGRUP1"].AsInt(-1)));
      s.Set("OZELGRUP2", ctx_.Links.LinkTarget(LinkNo::kGroups, source["OZELGRUP2"].AsInt(-1)));
      insert.ExecutePrepared();
    } else {
      const db::Value carriedKey[] = {card.id, serial, ctx_.In.TransferDate};
      if (lookup.Execute(kSerialCarried, carriedKey).at(0).AsInt() != 0) return false;
      const db::Value byCard[] = {card.id, serial};
      serialId =
          copier_.LookupId(lookup, "STK_SERI", "STOKID=:STOKID AND SERINO=:SERINO", "ID", byCard);
      if (serialId < 1) return false;
      const db::Value earlier[] = {serialId, ctx_.In.TransferDate};
      lookup.Execute(kDeleteEarlierSerialLinks, earlier);
    }
    // Drawn without a commit: the serial numbers are committed with their depot's voucher.
    const int linkId = DrawId(lookup, "GEN_STK_SERIHAR_ID");
    const db::Value link[] = {linkId, kStockVoucherSection, voucher, line, serialId, -1, depot,
                              state};
    ctx_.TargetDetailQuery.Execute(kInsertSerialLink, link);
    return true;
  }

  TransferContext& ctx_;
  StockCostsAhead* costsAhead_;
  RecordCopier copier_;
  const StockBalanceSettings settings_;
  const std::string cardType_;
  const db::Date cutOff_;
  StockCostCalculator calculator_;
  std::set<std::pair<int, int>> openingLines_;  // target card and depot with an opening line
  int firstVoucher_ = -1;                       // the first opening voucher of this run
};

}  // namespace

void TransferStockBalances(TransferContext& ctx, const OptionTree& tree, const OptionNode& firstRow,
                           char cardType, StockCostsAhead* costsAhead) {
  ReportNulls(ctx, NullPhase::kStock);
  StockBalances(ctx, ReadSettings(ctx, tree, firstRow), cardType, costsAhead).Run();
}

std::shared_ptr<StockCostsAhead> StartStockCostsAhead(TransferContext& ctx, const OptionTree& tree,
                                                      const OptionNode& firstRow) {
  try {
    // The source depots of the target's depots, in the order the step reads them.
    std::vector<int> depots;
    for (const auto& row : db::QueryAll(ctx.New.Transaction(), "Select ID from Depo")) {
      const int depot = ctx.Links.LinkSource(LinkNo::kDepots, row[0].AsInt(-1));
      if (depot >= 1) depots.push_back(depot);
    }
    return std::make_shared<StockCostsAhead>(ctx.Old, std::move(depots),
                                             ReadSettings(ctx, tree, firstRow).cost,
                                             ctx.In.TransferDate.AddDays(-1));
  } catch (const std::runtime_error&) {
    return nullptr;  // the stock openings work the costs out themselves
  }
}

}  // namespace devir
