/*
 * Converts text between UTF-8 and WINDOWS-1254 with iconv. Each thread keeps one converter per
 * direction, so no descriptor is shared. Pure ASCII input is returned as it is. Other input gets a
 * descriptor reset and is converted in one call. Any failure becomes a runtime_error that gives
 * the failing byte position.
 */
#include "db/charset.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace devir::db {
namespace {

// One iconv descriptor per direction and thread; iconv_t is not thread-safe.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)), from_(from) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::string operator()(std::string_view in) {
    bool ascii = true;
    for (unsigned char c : in) {
      if (c >= 0x80) {
        ascii = false;
        break;
      }
    }
    if (ascii) return std::string(in);  // both encodings agree below 0x80
    // Resetting the descriptor clears any conversion state that an earlier call left behind.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // Each input byte gives at most four output bytes, so one call always has room. For 3 input
    // bytes the buffer is 16.
    std::string out(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
      // The position is 1-based. A failure on the first byte leaves srcLeft equal to in.size(),
      // which reports byte 1.
      const size_t at = in.size() - srcLeft;
      // The text itself is not quoted: it may be a password.
      throw std::runtime_error(
          std::string("text cannot be converted from ") + from_ + " at byte " +
          std::to_string(at + 1) + " of " + std::to_string(in.size()) +
          (errno == EILSEQ ? " (a character WIN1254 does not have)" : " (incomplete character)"));
    }
    out.resize(out.size() - dstLeft);
    return out;
  }

 private:
  iconv_t cd_;
  const char* from_;
};

}  // namespace

std::string Utf8ToWin1254(std::string_view utf8) {
  thread_local Converter c("WINDOWS-1254", "UTF-8");
  return c(utf8);
}

std::string Win1254ToUtf8(std::string_view bytes) {
  thread_local Converter c("UTF-8", "WINDOWS-1254");
  return c(bytes);
}

}  // namespace devir::db
