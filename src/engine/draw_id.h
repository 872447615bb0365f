// A generator's next value for a record written as part of a larger unit of work. Unlike
// RecordCopier::NextId it commits nothing, so that a failure rolls back the whole unit (a voucher
// with its lines, the cards since the last commit point) instead of leaving half of it; the
// generator itself moves on regardless, as generators stand outside transactions.
#pragma once

#include <string>
#include <string_view>

#include "engine/work_query.h"

namespace devir {

inline int DrawId(WorkQuery& ds, std::string_view generator) {
  ds.Open("SELECT GEN_ID(" + std::string(generator) + ", 1) FROM RDB$DATABASE");
  const int id = ds.Next() ? ds[0].AsInt() : 0;
  ds.Close();
  return id;
}

}  // namespace devir
