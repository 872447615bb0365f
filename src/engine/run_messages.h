// The texts a transfer run shows: its checks' messages, the warning window, progress captions and
// end-of-run questions. Both front ends and the tests use these, so each text exists once.
#pragma once

#include <string>
#include <string_view>

namespace devir::run_text {

inline constexpr std::string_view kErrorCaption = "Hata";
inline constexpr std::string_view kWarningCaption = "Uyarı";

// Validation.
inline constexpr std::string_view kDateNotLater =
    "Yeni Firmanın Dönem Başı Tarihi Devredilecek Firmanınkinden Büyük Olmalıdır!";
inline constexpr std::string_view kCodeExists =
    "Bu koda ait bir firma tanımlanmış, kontrol edip yeniden deneyin!";
inline constexpr std::string_view kInUse =
    "Devir Yapabilmeniz İçin Seçtiğiniz Firma Kullanımda Olmamalıdır!";
// kInUse followed, on a line of its own, by the company it is about: "<code>: <path>".
std::string InUse(std::string_view code, std::string_view path);
inline constexpr std::string_view kWrongVersion =
    "Kullandığınız Devir Programı Sadece Sarvum Versiyon 4.0.5 İle Çalışır!";
inline constexpr std::string_view kRequiredVersion = "4.0.5";
inline constexpr std::string_view kUnbilledPrepaidOrders =
    "Faturalanmamış ön ödemeli sipariş kayıtlarınız bulunmuştur. Bu durumda aktarıma devam "
    "edilemez!";

// A movement run's code that cannot name a file beside the source (empty, holding a path, a
// quote, a control character, starting with "-" or ".", or a letter outside code page 1254) or
// cannot be registered (longer than FIRMA.KOD takes).
inline constexpr std::string_view kUnusableNewCompanyCode =
    "Yeni Çalışılacak Firma Kodu dosya adı olarak kullanılamaz!";
inline constexpr size_t kNewCompanyCodeMaxLength = 30;
inline constexpr std::string_view kNewCompanyCodeTooLong =
    "Yeni Çalışılacak Firma Kodu en fazla 30 karakter olabilir!";

// <folder> + " dizininde " + <label> + "na ait firma mevcut!"
std::string TargetFileExists(std::string_view folder, std::string_view newCompanyLabel);

// The copy of a movement run.
inline constexpr std::string_view kCopying = "Veri Tabanı Kopyalanıyor..";
inline constexpr std::string_view kCopyFailedPart = "Veri Tabanı Kopyalanamadı!";
inline constexpr std::string_view kCopied = "Veri Tabanı Kopyalandı";
// <source file> + " kopyalanamadı!" CR LF "Veri tabanı kullanımda olabilir!"
std::string CopyFailed(std::string_view sourceFile);
// <source file> + " kopyalanamadı!" CR LF <the cause>, for a copy that failed for a known cause
// other than the company being in use (no space left, a file that cannot be read or written).
std::string CopyFailedBecause(std::string_view sourceFile, std::string_view cause);
inline constexpr std::string_view kCopyMissing =
    "Hareket aktarımının yapılabilmesi için, devir programını devir yapılacak firmanın bulunduğu "
    "klasörü paylaşıma açmalısınız veya devir programını bilgisayardan çalıştırmalısınız!";
// "Sarvum.fdb de Yeni Çalışılacak Firma oluşturulamadı!" LF <id> " nolu ID ye ait kayıt mevcut
// olabilir!"
std::string RegistrationFailed(int newCompanyId);

// `devir recover` for a company as the user runs it in the shell the run was started from: the
// code, the user, the variable that holds the password and the company list, each quoted for
// the shell where needed.
std::string RecoverCommand(std::string_view code, std::string_view user,
                           std::string_view passwordVariable, std::string_view integration);
inline constexpr std::string_view kSourcePasswordVariable = "DEVIR_SOURCE_PASSWORD";
inline constexpr std::string_view kTargetPasswordVariable = "DEVIR_TARGET_PASSWORD";

// A company database still holding what a killed run left behind (a LINKTABLE, triggers the run
// switched off, its helper procedures, a file copy in backup mode): the run refuses it until the
// recovery commands given (one per line) ran.
std::string LeftByKilledRun(std::string_view recoverCommands);
// A movement run was killed after registering its company and before putting the finished copy
// in place: the company is listed, its file is still under the copy's name.
std::string NewCompanyNotInPlace(std::string_view recoverCommand);
// The copy of a killed movement run found under the name a copy has while it is made.
std::string LeftCopyRemoved(std::string_view file);

// A company database the run would have to write to is read-only (the source too: a run installs
// procedures there and updates cheque dates).
std::string ReadOnlyDatabase(std::string_view path);

// The company databases' own tables cannot take what the run would write there (a table it
// needs is missing, a column it cannot fill): one line per table or column, nothing written.
std::string ShapeRefused(std::string_view lines);

// The run stopped at the user's request ("İptal", Ctrl-C) after its clean-up.
inline constexpr std::string_view kStopped = "Devir işlemi kullanıcının isteğiyle durduruldu.";

// The warning window TfrmWarning.
inline constexpr std::string_view kWarningLabel = "Önemli :";
inline constexpr std::string_view kContinueButton = "Devam";
inline constexpr std::string_view kGiveUpButton = "Vazgeç";
inline constexpr std::string_view kWarningFirstBlock =
    "Devir işlemine başlamadan önce filtre seçenekleri doğru işaretlenmelidir.Lütfen yardım "
    "bölümünü okuyunuz. Filtrelerde gelen ön değerler, eski (devir yapılacak) firmadaki değerleri "
    "aynı şekilde yeni firmaya aktaracak şekildedir. \n"
    "\n"
    "-Kart bilgileri aktarılmadan kartlara ait bakiyeler ve hareketler aktarılamaz.\n"
    "-Kart ve bakiye bilgileri uygun kriterler varsa ikinci defa aktarılabilir.\n"
    "-Kart Üzerindeki Durumu Pasif olan kartlar ve bakiyeleri aktarılmayacak.\n"
    "-Devir işleminden sonra son durumu Portföye İade olan çekler/senetlerin son durumu Portföyde "
    "olarak değiştirilecek. Son durumu Firma Çeki/Senedi İade olan firma çek/senet kartlarının "
    "aktarımı yapılmayacaktır.\n"
    "-Devir tarihinden sonrasına ait hareketleriniz varsa Hareketler Aktarılsın ile aktarım "
    "yapmayı tercih ediniz. Aksi takdirde hareket aktarımı sonradan yapılamayacaktır. ";
inline constexpr std::string_view kWarningSecondBlock =
    "-Eğer personel modülü varsa ve yeni çalışılacak döneme, devirden önce girilmiş puantaj "
    "fişleri varsa bu puantaj fişleri Kümülatif Vergi Matrahı tutarının doğru çalışması için "
    "yeniden kayıt edilmelidir.\n"
    "-Hareket devrinde devir tarihinden öncesine ait irsaliyelerden devir tarihi sonrasına fatura "
    "edilenlerin yeni dönemdeki faturalarla olan bağlantısı koparılacaktır.";

// The end of a run.
inline constexpr std::string_view kCompleted = "Tamamlandı!  ";  // followed by the duration
inline constexpr std::string_view kCompletedInfo = ". . .";
inline constexpr std::string_view kReportCaption = "Devir Raporu";
inline constexpr std::string_view kCloseButton = "Kapat";
inline constexpr std::string_view kMaintenanceQuestion =
    "Devir işlemi tamamlandı!\nSilinen kayıtların temizlenmesi için dosya bakımı yapılsın mı?";

// Progress labels of steps built by the run and the dispatcher.
inline constexpr std::string_view kChequeMovementsLabel = "Çek / Senet Hareketleri";
inline constexpr std::string_view kInvoiceInstalmentsLabel = "Fatura Taksit Hareketleri";
inline constexpr std::string_view kCariInstalmentsLabel = "Cari Taksit Hareketleri";
inline constexpr std::string_view kPayrollNotCarried = "Personel Puantaj Bilgileri aktarılamadı!";

}  // namespace devir::run_text
