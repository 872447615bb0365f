// A transfer context over two fresh company databases (source and target), copied from the
// template, with a reporter that records what a run would show.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/database.h"
#include "db/script.h"
#include "engine/transfer_context.h"
#include "support/test_db.h"

namespace devir::test {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    copyTemplate("company.fdb", sourcePath);
    copyTemplate("company.fdb", targetPath);
    ctx.Old.Connect(sourcePath);
    ctx.New.Connect(targetPath);
  }
  void TearDown() override { ctx.CloseConnections(); }

  db::Transaction& source() { return ctx.Old.Transaction(); }
  db::Transaction& target() { return ctx.New.Transaction(); }

  // Rows of a query as "a|b|c" lines, NULL as <null>.
  static std::vector<std::string> rows(db::Transaction& tr, const std::string& sql) {
    std::vector<std::string> out;
    for (const auto& row : db::queryAll(tr, sql)) {
      std::string line;
      for (size_t i = 0; i < row.size(); ++i) line += (i ? "|" : "") + row[i].display();
      out.push_back(line);
    }
    return out;
  }
  static int count(db::Transaction& tr, const std::string& sql) {
    return tr.queryValue(sql).asInt();
  }
  // What another attachment sees: the committed state.
  int committedCount(const std::string& path, const std::string& sql) {
    db::Attachment other = db::Attachment::open(path);
    db::Transaction tr(other);
    return tr.queryValue(sql).asInt();
  }

  TempDir dir;
  std::string sourcePath = dir.file("source.fdb");
  std::string targetPath = dir.file("target.fdb");
  RecordingReporter progress;
  TransferContext ctx{progress};
};

}  // namespace devir::test
