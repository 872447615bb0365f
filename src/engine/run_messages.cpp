/*
 * Builds the run's messages that carry a value (a folder, file, code, path or id), joining fixed
 * Turkish texts with their arguments, and the `devir recover` command line that LeftByKilledRun
 * and NewCompanyNotInPlace quote. RecoverCommand passes the code, user and company list through
 * ShellWord so the line can be pasted into a POSIX shell; the password variable's name is appended
 * as given. CopyFailed, CopyFailedBecause and InUse break lines with CR LF, the others with LF.
 */
#include "engine/run_messages.h"

namespace devir::run_text {

std::string TargetFileExists(std::string_view folder, std::string_view newCompanyLabel) {
  // The suffix is appended with no space, so it joins the label's last word.
  return std::string(folder) + " dizininde " + std::string(newCompanyLabel) +
         "na ait firma mevcut!";
}

std::string CopyFailed(std::string_view sourceFile) {
  return std::string(sourceFile) + " kopyalanamadı!\r\nVeri tabanı kullanımda olabilir!";
}

std::string InUse(std::string_view code, std::string_view path) {
  return std::string(kInUse) + "\r\n" + std::string(code) + ": " + std::string(path);
}

std::string CopyFailedBecause(std::string_view sourceFile, std::string_view cause) {
  return std::string(sourceFile) + " kopyalanamadı!\r\n" + std::string(cause);
}

std::string RegistrationFailed(int newCompanyId) {
  return "Sarvum.fdb de Yeni Çalışılacak Firma oluşturulamadı!\n" + std::to_string(newCompanyId) +
         " nolu ID ye ait kayıt mevcut olabilir!";
}

namespace {

// Quoted for a POSIX shell when it holds anything but plain word characters.
std::string ShellWord(std::string_view word) {
  // Plain means non-empty with every character in this set. For example "A1-2" stays as it is, "my
  // co" becomes 'my co' and "it's" becomes 'it'\''s'.
  const bool plain = !word.empty() && word.find_first_not_of(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789_./:=@%+,-") == std::string_view::npos;
  // A word starting with "-" takes the quoting path even when all its characters are plain. An
  // empty word comes out as '' and so still stays a separate, empty argument.
  if (plain && word.front() != '-') return std::string(word);
  std::string quoted = "'";
  for (const char c : word) {
    // Closes the quoted run, adds an escaped quote and reopens the run, since a single quote
    // cannot appear inside single quotes.
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

}  // namespace

std::string RecoverCommand(std::string_view code, std::string_view user,
                           std::string_view passwordVariable, std::string_view integration) {
  std::string command = "devir recover " + ShellWord(code) + " --user " + ShellWord(user);
  // An empty variable name leaves the option out. For example ("A1", "admin",
  // "DEVIR_SOURCE_PASSWORD", "") gives "devir recover A1 --user admin --password-env
  // DEVIR_SOURCE_PASSWORD".
  if (!passwordVariable.empty()) command += " --password-env " + std::string(passwordVariable);
  if (!integration.empty()) command += " --integration " + ShellWord(integration);
  return command;
}

std::string LeftByKilledRun(std::string_view recoverCommand) {
  // The two-space indent goes before the first command only; any further lines keep whatever the
  // caller put in them.
  return "Seçtiğiniz firmanın veri tabanında yarıda kalmış bir devir işleminden kalanlar var "
         "(LINKTABLE, kapatılmış tetikleyiciler, yardımcı prosedürler veya yedekleme kilidi). "
         "Devirden önce şu komutu çalıştırın:\n  " +
         std::string(recoverCommand);
}

std::string NewCompanyNotInPlace(std::string_view recoverCommand) {
  return "Bu koda ait firma yarıda kalmış bir devirde kaydedildi, veri tabanı dosyası henüz "
         "yerine konmadı. Tamamlamak için şu komutu çalıştırın:\n  " +
         std::string(recoverCommand);
}

std::string ReadOnlyDatabase(std::string_view path) {
  return "Seçtiğiniz firmanın veri tabanı salt okunur; devir bu veri tabanına yazmak zorundadır: " +
         std::string(path);
}

std::string ShapeRefused(std::string_view lines) {
  return "Firma veri tabanlarının tabloları devrin yazacaklarını alamıyor; hiçbir şey "
         "yazılmadı. Tabloyu düzeltin veya ilgili satırı Aktarılmayacak seçin:\n" +
         std::string(lines);
}

std::string LeftCopyRemoved(std::string_view file) {
  return "Yarıda kalmış bir devirden kalan kopya silindi: " + std::string(file);
}

}  // namespace devir::run_text
