// Creating empty databases from the built-in schema.
#include <filesystem>
#include <iostream>

#include "cli/commands.h"
#include "shell/schema.h"

namespace devir::cli {
namespace {

int createWith(const Args& args, const char* what,
               db::Attachment (*create)(const std::string&)) {
  if (args.size() != 1) {
    std::cerr << "usage: devir create-" << what << " FILE\n";
    return 2;
  }
  if (std::filesystem::exists(args[0])) {
    std::cerr << "devir: " << args[0] << " already exists; not overwritten\n";
    return 2;
  }
  create(args[0]).close();
  std::cout << "created " << what << " database " << args[0] << "\n";
  return 0;
}

}  // namespace

int createCompany(const Args& args) { return createWith(args, "company", createCompanyDatabase); }

int createIntegration(const Args& args) {
  return createWith(args, "integration", createIntegrationDatabase);
}

// Fresh template databases for the tests, which copy them instead of loading the schema anew.
int makeTemplates(const Args& args) {
  if (args.size() != 1) {
    std::cerr << "usage: devir make-templates DIR\n";
    return 2;
  }
  const std::filesystem::path dir = args[0];
  std::filesystem::create_directories(dir);
  for (const char* name : {"company.fdb", "integration.fdb"}) std::filesystem::remove(dir / name);
  createCompanyDatabase((dir / "company.fdb").string()).close();
  createIntegrationDatabase((dir / "integration.fdb").string()).close();
  std::cout << "templates in " << dir.string() << "\n";
  return 0;
}

}  // namespace devir::cli
