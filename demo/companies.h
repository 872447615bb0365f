// The content of the demo's company databases (see companies.cpp).
#pragma once

#include <string>

#include "demo/generator.h"

namespace devir::demo {

// The company's own FIRMA row (with its period start) and its GDBINFO marks.
void WriteCompanyRow(Gen& g, const std::string& code, const std::string& name,
                     const std::string& transferMarks);
// A company at the end of its period: every family, a year of movements and January after it,
// totals and risks built from them.
void WriteClosingCompany(Gen& g);
// The new period of the company `source` describes, started with cards and users of its own.
void WriteNewPeriodCompany(Gen& g, const Refs& source);

}  // namespace devir::demo
