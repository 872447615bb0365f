#include "engine/run_messages.h"

namespace devir::run_text {

std::string TargetFileExists(std::string_view folder, std::string_view newCompanyLabel) {
  return std::string(folder) + " dizininde " + std::string(newCompanyLabel) +
         "na ait firma mevcut!";
}

std::string CopyFailed(std::string_view sourceFile) {
  return std::string(sourceFile) + " kopyalanamadı!\r\nVeri tabanı kullanımda olabilir!";
}

std::string RegistrationFailed(int newCompanyId) {
  return "Sarvum.fdb de Yeni Çalışılacak Firma oluşturulamadı!\n" + std::to_string(newCompanyId) +
         " nolu ID ye ait kayıt mevcut olabilir!";
}

std::string LeftByKilledRun(std::string_view companyCode) {
  return "Seçtiğiniz firmanın veri tabanında yarıda kalmış bir devir işleminden kalanlar var "
         "(LINKTABLE, kapatılmış tetikleyiciler veya yedekleme kilidi). Devirden önce \"devir "
         "recover " +
         std::string(companyCode) + "\" komutunu çalıştırın!";
}

}  // namespace devir::run_text
