// Word lists the demo builds its names, addresses and products from (UTF-8, all within code
// page 1254).
#pragma once

#include <array>
#include <string>

#include "demo/random.h"

namespace devir::demo::names {

// Pick draws from these arrays, so every list must stay non-empty.
inline constexpr std::array kFirst = {
    "AHMET",  "MEHMET",  "AYŞE",  "FATMA", "MUSTAFA", "EMİNE", "ALİ",   "HATİCE", "HÜSEYİN",
    "ZEYNEP", "İBRAHİM", "ELİF",  "HASAN", "ÖZLEM",   "MURAT", "ŞEYMA", "ÖMER",   "GÜLŞEN",
    "YUSUF",  "ÇİĞDEM",  "OSMAN", "İREM",  "KEMAL",   "DİLEK", "SELİM", "BÜŞRA"};
inline constexpr std::array kLast = {"YILMAZ",   "KAYA",   "DEMİR", "ŞAHİN",   "ÇELİK",  "YILDIZ",
                                     "YILDIRIM", "ÖZTÜRK", "AYDIN", "ÖZDEMİR", "ARSLAN", "DOĞAN",
                                     "KILIÇ",    "ASLAN",  "ÇETİN", "KARA",    "KOÇ",    "KURT",
                                     "ÖZKAN",    "ŞİMŞEK", "POLAT", "ERDOĞAN", "GÜNEŞ",  "AKIN"};
inline constexpr std::array kTrade = {
    "GIDA",    "TEKSTİL", "İNŞAAT",   "OTOMOTİV", "ELEKTRİK", "MOBİLYA", "KIRTASİYE", "HIRDAVAT",
    "BİLİŞİM", "TARIM",   "LOJİSTİK", "KİMYA",    "AMBALAJ",  "MAKİNE",  "ENERJİ",    "TURİZM"};
inline constexpr std::array kForm = {"LTD. ŞTİ.", "A.Ş.", "TİC. LTD. ŞTİ.", "SAN. VE TİC. A.Ş.",
                                     "KOLL. ŞTİ."};
inline constexpr std::array kCities = {"İSTANBUL", "ANKARA",  "İZMİR",      "BURSA",   "ANTALYA",
                                       "KONYA",    "ADANA",   "GAZİANTEP",  "KAYSERİ", "ESKİŞEHİR",
                                       "SAMSUN",   "TRABZON", "DİYARBAKIR", "ÇORUM"};
inline constexpr std::array kStreets = {"ATATÜRK CAD.",    "CUMHURİYET CAD.", "İSTİKLAL CAD.",
                                        "GAZİ BULVARI",    "İNÖNÜ CAD.",      "FEVZİ ÇAKMAK SK.",
                                        "MİTHATPAŞA CAD.", "GÜLLÜK SK.",      "ÇINAR SK."};
inline constexpr std::array kProducts = {
    "ÇAY",     "ŞEKER",  "UN",           "MAKARNA",  "PİRİNÇ", "ZEYTİNYAĞI", "DETERJAN",
    "ŞAMPUAN", "KALEM",  "DEFTER",       "VİDA",     "CIVATA", "KABLO",      "PRİZ",
    "AMPUL",   "GÖMLEK", "PANTOLON",     "AYAKKABI", "ÇANTA",  "HALI",       "SANDALYE",
    "MASA",    "DOLAP",  "BOYA",         "FIRÇA",    "MATKAP", "ÇEKİÇ",      "KÖMÜR",
    "SU",      "KAHVE",  "PEYNİR",       "YOĞURT",   "SÜT",    "BİSKÜVİ",    "ÇİKOLATA",
    "LASTİK",  "AKÜ",    "YAĞ FİLTRESİ", "TOHUM",    "GÜBRE"};
inline constexpr std::array kQualities = {"EKONOMİK", "STANDART", "LÜKS",  "PROFESYONEL", "MİNİ",
                                          "BÜYÜK",    "ORGANİK",  "İTHAL", "YERLİ"};
inline constexpr std::array kServices = {
    "NAKLİYE GİDERİ",  "MONTAJ HİZMETİ",   "DANIŞMANLIK",      "KİRA GİDERİ",   "ELEKTRİK GİDERİ",
    "TELEFON GİDERİ",  "KARGO GİDERİ",     "BAKIM ONARIM",     "REKLAM GİDERİ", "SİGORTA GİDERİ",
    "YAZILIM LİSANSI", "TEMİZLİK HİZMETİ", "GÜVENLİK HİZMETİ", "EĞİTİM HİZMETİ"};
inline constexpr std::array kBanks = {
    "ZİRAAT BANKASI", "İŞ BANKASI", "GARANTİ BBVA",   "YAPI KREDİ", "AKBANK",
    "HALKBANK",       "VAKIFBANK",  "QNB FİNANSBANK", "DENİZBANK",  "TEB"};
inline constexpr std::array kColours = {"KIRMIZI", "MAVİ", "SİYAH", "BEYAZ", "YEŞİL", "GRİ"};
inline constexpr std::array kSizes = {"S", "M", "L", "XL", "36", "38", "40", "42"};
inline constexpr std::array kFaults = {"AÇILMIYOR",      "EKRAN ARIZASI",     "ŞARJ ETMİYOR",
                                       "SES GELMİYOR",   "AŞIRI ISINMA",      "KIRIK KASA",
                                       "YAZILIM HATASI", "TUŞ TAKIMI ARIZASI"};

template <class List>
std::string Pick(Rng& rng, const List& list) {
  // Draws an index from 0 to size − 1 and returns the element as a new std::string.
  return list[static_cast<size_t>(rng.Between(0, static_cast<int>(list.size()) - 1))];
}

// The first `chars` characters of UTF-8 text.
inline std::string Cut(const std::string& text, size_t chars) {
  // `i` counts bytes and `n` counts characters.
  size_t i = 0;
  for (size_t n = 0; i < text.size() && n < chars; ++n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

// For example "AYŞE KAYA".
inline std::string Person(Rng& rng) { return Pick(rng, kFirst) + " " + Pick(rng, kLast); }

inline std::string Company(Rng& rng) {
  // A surname, a trade and a legal form, e.g. "KAYA GIDA A.Ş.".
  return Pick(rng, kLast) + " " + Pick(rng, kTrade) + " " + Pick(rng, kForm);
}

// A ten-digit number as text (tax numbers, phone numbers).
inline std::string Digits(Rng& rng, int n) {
  std::string s;
  // The length is `n`. Only the first digit is drawn from 1 to 9, so the result never starts with
  // 0, and n = 0 gives "".
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng.Between(i == 0 ? 1 : 0, 9));
  return s;
}

}  // namespace devir::demo::names
