// A cards run over two fresh company databases: the link table in place, the cards tree at its
// defaults, and helpers to load fixtures and to start the next run on the same target.
#pragma once

#include <initializer_list>
#include <string>

#include "db/script.h"
#include "engine/id_link_map.h"
#include "options/option_editing.h"
#include "shell/server_account.h"
#include "support/engine_fixture.h"

namespace devir::test {

// A pair the families before the one under test would have linked.
struct SeededLink {
  LinkNo linkNo;
  int sourceId, targetId;
};
inline void SeedLinks(TransferContext& ctx, std::initializer_list<SeededLink> links) {
  for (const SeededLink& l : links) ctx.Links.LinkAdd(l.linkNo, l.sourceId, l.targetId);
}

class CardsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ctx.In.CardsMode = true;
    ctx.In.TargetUser = "DEVIR";
    progress.keepStates = false;
    ctx.Links.CreateLinkTable();
  }

  void SourceSql(std::string_view script) { Load(Source(), script); }
  void TargetSql(std::string_view script) { Load(Target(), script); }

  // A row of the cards tree set as the user would ("Stok Kartları", "Aktarılmayacak").
  void SetOption(std::string_view caption, std::string_view value) {
    SetValueByPath(ctx.In.Options.Trees().cards, caption, value);
  }

  // Ends the run as the transfer run does (target committed, link table dropped, both databases
  // detached) and starts the next one on the same databases.
  void StartNextRun(bool repeat) {
    ctx.New.CommitRetaining();
    ctx.FreeDatasets();
    IdLinkMap::DropLinkTable(ctx.New);
    ctx.Old.Disconnect();
    ctx.Old.Connect(sourcePath, ServerAccount());
    ctx.New.Connect(targetPath, ServerAccount());
    ctx.Reset();
    ctx.Facts.MandatoryDone = repeat;
    ctx.Facts.LocalCurrencyId = -1;
    ctx.Links.CreateLinkTable();
  }

  // What the target holds once the run's work is committed.
  std::vector<std::string> Committed(const std::string& sql) {
    ctx.New.CommitRetaining();
    return QueryRows(Target(), sql);
  }

 private:
  static void Load(db::Transaction& tr, std::string_view script) {
    db::RunScript(tr, script);
    tr.CommitRetaining();
  }
};

}  // namespace devir::test
