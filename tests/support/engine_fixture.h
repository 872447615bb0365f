// A transfer context over two fresh company databases (source and target), copied from the
// template, with a reporter that records what a run would show.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/database.h"
#include "db/script.h"
#include "engine/transfer_context.h"
#include "shell/server_account.h"
#include "support/test_db.h"

namespace devir::test {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyTemplate("company.fdb", sourcePath);
    CopyTemplate("company.fdb", targetPath);
    ctx.Old.Connect(sourcePath, ServerAccount());
    ctx.New.Connect(targetPath, ServerAccount());
  }
  void TearDown() override { ctx.CloseConnections(); }

  db::Transaction& Source() { return ctx.Old.Transaction(); }
  db::Transaction& Target() { return ctx.New.Transaction(); }

  // Rows of a query as "a|b|c" lines, NULL as <null>.
  static std::vector<std::string> QueryRows(db::Transaction& tr, const std::string& sql) {
    std::vector<std::string> out;
    for (const auto& row : db::QueryAll(tr, sql)) {
      std::string line;
      for (size_t i = 0; i < row.size(); ++i) line += (i ? "|" : "") + row[i].Display();
      out.push_back(line);
    }
    return out;
  }
  static int Count(db::Transaction& tr, const std::string& sql) {
    return tr.QueryValue(sql).AsInt();
  }
  // What another attachment sees: the committed state.
  int CommittedCount(const std::string& path, const std::string& sql) {
    db::Attachment other = db::Attachment::Open(path, ServerAccount());
    db::Transaction tr(other);
    return tr.QueryValue(sql).AsInt();
  }

  TempDir dir;
  std::string sourcePath = dir.File("source.fdb");
  std::string targetPath = dir.File("target.fdb");
  RecordingReporter progress;
  TransferContext ctx{progress};
};

}  // namespace devir::test
