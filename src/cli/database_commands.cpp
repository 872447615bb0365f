// Creating empty databases from the built-in schema.
#include <filesystem>
#include <iostream>

#include "cli/commands.h"
#include "shell/schema.h"

namespace devir::cli {

const char kCreateCompanyUsage[] =
    "usage: devir create-company FILE\nCreates an empty company database of the suite's schema.\n";
const char kCreateIntegrationUsage[] =
    "usage: devir create-integration FILE\nCreates an empty integration database (the company "
    "list).\n";
const char kMakeTemplatesUsage[] =
    "usage: devir make-templates DIR\nWrites the template databases the tests copy.\n";

namespace {

// Shared by both create commands. It needs exactly one argument and refuses a file that already
// exists with status 2 rather than overwriting it. It then closes the created attachment at once
// and returns 0.
int CreateWith(const Args& args, const char* what, const char* usage,
               db::Attachment (*create)(const std::string&)) {
  if (args.size() != 1) {
    std::cerr << usage;
    return 2;
  }
  if (std::filesystem::exists(args[0])) {
    std::cerr << "devir: " << args[0] << " already exists; not overwritten\n";
    return 2;
  }
  create(args[0]).Close();
  std::cout << "created " << what << " database " << args[0] << "\n";
  return 0;
}

}  // namespace

// Status 2 for a wrong argument count or an existing file, 0 once created; database errors
// propagate to main.
int CreateCompany(const Args& args) {
  return CreateWith(args, "company", kCreateCompanyUsage, CreateCompanyDatabase);
}

int CreateIntegration(const Args& args) {
  return CreateWith(args, "integration", kCreateIntegrationUsage, CreateIntegrationDatabase);
}

// Fresh template databases for the tests, which copy them instead of loading the schema anew.
int MakeTemplates(const Args& args) {
  if (args.size() != 1) {
    std::cerr << kMakeTemplatesUsage;
    return 2;
  }
  const std::filesystem::path dir = args[0];
  std::filesystem::create_directories(dir);
  // Unlike create-company, existing templates are removed first so that each run rebuilds both
  // files; create_directories makes a missing folder and its parents.
  for (const char* name : {"company.fdb", "integration.fdb"}) std::filesystem::remove(dir / name);
  // Each database is closed before the next is made, so no attachment is open when the command
  // returns.
  CreateCompanyDatabase((dir / "company.fdb").string()).Close();
  CreateIntegrationDatabase((dir / "integration.fdb").string()).Close();
  std::cout << "templates in " << dir.string() << "\n";
  return 0;
}

}  // namespace devir::cli
