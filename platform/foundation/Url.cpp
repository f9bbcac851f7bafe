/*
 * Parses, resolves and escapes URLs. Url::parse() cuts the text with UrlParts::split() and then
 * takes one of two ways: an opaque URL such as "mailto:a@b" is kept nearly as written, while the
 * others go through libcurl and are read back by fromCurl(). resolve() handles the references that
 * need no path merging itself and leaves the rest to libcurl. The percent functions work on bytes
 * in UTF-8 or GB 18030, with ICU converting between the two, and idnaToAscii() gives the ASCII
 * form of a host name.
 */
#include "foundation/Url.h"

#include <curl/curl.h>
#include <unicode/ucnv.h>
#include <unicode/uidna.h>
#include <unicode/ustring.h>

#include <memory>

#include "foundation/CurlLibrary.h"
#include "foundation/Text.h"

namespace qvb::fnd {

namespace {

struct CurlUrlDeleter {
  void operator()(CURLU* h) const { curl().url_cleanup(h); }
};
using CurlUrlHandle = std::unique_ptr<CURLU, CurlUrlDeleter>;

// Schemes outside libcurl's own list (myapp, weixin, itms-apps) are URLs too.
constexpr unsigned kSetFlags = CURLU_NON_SUPPORT_SCHEME;

// Length of the scheme at the start of `text` when it is followed by ":", else 0.
size_t schemeLength(std::string_view text) {
  // A scheme starts with a letter, and a character outside its alphabet ends the search: "a/b:c"
  // has none, while "host:80" reads as the scheme "host".
  if (text.empty() || !isAsciiAlpha(text[0])) return 0;
  for (size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == ':') return i;
    if (!isAsciiAlpha(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

// The characters libcurl refuses in a URL; the opaque form refuses them too.
bool hasJunk(std::string_view text) {
  // The bytes are taken as unsigned so that UTF-8 bytes from 0x80 up pass; as negative values they
  // would count as below 0x20.
  for (unsigned char c : text)
    if (c <= 0x20 || c == 0x7f) return true;
  return false;
}

std::string getPart(CURLU* h, CURLUPart part) {
  char* out = nullptr;
  // libcurl reports a part the URL lacks as an error, so a missing part and an empty one both come
  // back as "". The string is libcurl's allocation, hence the copy and the free.
  if (curl().url_get(h, part, &out, 0) != CURLUE_OK || out == nullptr) return {};
  std::string s(out);
  curl().free(out);
  return s;
}

std::string utf16ToUtf8(const std::u16string& units) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  // The first pass only measures, and ICU reports the missing room as an overflow error. The
  // status is cleared before the second pass because ICU functions do nothing when entered with a
  // failure. A buffer of the exact length brings only a warning about the missing terminator,
  // which U_FAILURE does not count.
  u_strToUTF8(nullptr, 0, &length, units.data(), int32_t(units.size()), &status);
  std::string out(size_t(length), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), length, nullptr, units.data(), int32_t(units.size()), &status);
  return U_FAILURE(status) ? std::string() : out;
}

struct ConverterDeleter {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

// UTF-8 text to GB 18030 bytes; ill-formed UTF-8 becomes U+FFFD.
std::string toGb18030(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = ucnv_convert("GB18030", "UTF-8", nullptr, 0, utf8.data(), int32_t(utf8.size()), &status);
  // Overflow is the expected outcome of measuring; any other failure ends here.
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
  std::string out(size_t(length), '\0');
  status = U_ZERO_ERROR;
  ucnv_convert("GB18030", "UTF-8", out.data(), length, utf8.data(), int32_t(utf8.size()), &status);
  return U_FAILURE(status) ? std::string() : out;
}

// GB 18030 bytes to UTF-8; nullopt on any byte sequence that is not GB 18030.
std::optional<std::string> fromGb18030Strict(std::string_view bytes) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterDeleter> cnv(ucnv_open("GB18030", &status));
  if (U_FAILURE(status)) return std::nullopt;
  // ICU would otherwise put a substitute character in place of bad bytes; with this callback the
  // conversion fails instead.
  ucnv_setToUCallBack(cnv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  int32_t length = ucnv_toUChars(cnv.get(), nullptr, 0, bytes.data(), int32_t(bytes.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  std::u16string units(size_t(length), u'\0');
  status = U_ZERO_ERROR;
  ucnv_resetToUnicode(cnv.get());
  ucnv_toUChars(cnv.get(), units.data(), length, bytes.data(), int32_t(bytes.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  return utf16ToUtf8(units);
}

}  // namespace

UrlParts UrlParts::split(std::string_view text) {
  UrlParts parts;
  std::string_view rest = text;
  if (size_t n = schemeLength(rest); n > 0) {
    parts.scheme = rest.substr(0, n);
    rest.remove_prefix(n + 1);
  }
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    rest.remove_prefix(authority.size());
    parts.authority = authority;
    // The last "@" divides, so "a@b@c" has user-info "a@b" and host "c".
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
      parts.userInfo = authority.substr(0, at);
      authority.remove_prefix(at + 1);
    }
    parts.host = authority;
    if (!authority.empty() && authority[0] == '[') {
      // The colons of an IPv6 literal are not the port's.
      size_t close = authority.find(']');
      if (close != std::string_view::npos && close + 1 < authority.size() && authority[close + 1] == ':') {
        parts.host = authority.substr(0, close + 1);
        parts.port = authority.substr(close + 2);
      }
    } else if (size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
      parts.host = authority.substr(0, colon);
      parts.port = authority.substr(colon + 1);
    }
  }
  parts.path = rest.substr(0, rest.find_first_of("?#"));
  rest.remove_prefix(parts.path.size());
  if (!rest.empty() && rest[0] == '?') {
    size_t hash = rest.find('#');
    // Stops before the "#": in "?b#c" the hash is at 2, so one character is taken.
    parts.query = rest.substr(1, hash == std::string_view::npos ? std::string_view::npos : hash - 1);
    rest.remove_prefix(hash == std::string_view::npos ? rest.size() : hash);
  }
  if (!rest.empty()) parts.fragment = rest.substr(1);
  return parts;
}

std::optional<Url> Url::parse(std::string_view text) {
  if (hasJunk(text)) return std::nullopt;
  UrlParts parts = UrlParts::split(text);
  if (parts.scheme.empty()) return std::nullopt;

  if (!parts.authority && (parts.path.empty() || parts.path[0] != '/')) {
    // Opaque: "scheme:rest" with no authority.
    Url url;
    url.opaque_ = true;
    url.scheme_ = asciiLowercase(parts.scheme);
    url.path_ = parts.path;
    url.query_ = parts.query.value_or(std::string_view());
    url.fragment_ = parts.fragment.value_or(std::string_view());
    // Only the scheme changes: "MAILTO:A@b" becomes "mailto:A@b".
    url.absolute_ = url.scheme_ + ":" + std::string(text.substr(parts.scheme.size() + 1));
    return url;
  }

  CurlUrlHandle h(curl().url());
  if (!h) return std::nullopt;
  // libcurl needs a terminated string, which a view does not promise. hasJunk() has already
  // refused a zero byte, so the copy cannot be cut short.
  std::string copy(text);
  if (curl().url_set(h.get(), CURLUPART_URL, copy.c_str(), kSetFlags) != CURLUE_OK) return std::nullopt;
  return fromCurl(h.get());
}

std::string Url::schemeOf(std::string_view text) { return asciiLowercase(UrlParts::split(text).scheme); }

// Reads the parts from a handle the caller still owns and frees.
std::optional<Url> Url::fromCurl(void* handle) {
  auto* h = static_cast<CURLU*>(handle);
  Url url;
  // libcurl 7.88 writes "file:///" back as "file://(nil)" unless the path was
  // asked for first; the order may change once the build needs a libcurl
  // that writes it right on its own (UrlTest checks it).
  url.path_ = getPart(h, CURLUPART_PATH);
  url.absolute_ = getPart(h, CURLUPART_URL);
  if (url.absolute_.empty()) return std::nullopt;
  url.scheme_ = getPart(h, CURLUPART_SCHEME);
  url.user_ = getPart(h, CURLUPART_USER);
  url.host_ = getPart(h, CURLUPART_HOST);
  // Web engines end the host at a "\" as at a "/"; libcurl took it for
  // user-info, so the two would name different hosts.
  if (url.user_.find('\\') != std::string::npos ||
      getPart(h, CURLUPART_PASSWORD).find('\\') != std::string::npos)
    return std::nullopt;
  url.query_ = getPart(h, CURLUPART_QUERY);
  url.fragment_ = getPart(h, CURLUPART_FRAGMENT);
  if (std::string port = getPart(h, CURLUPART_PORT); !port.empty()) url.port_ = std::stoi(port);
  return url;
}

std::optional<Url> Url::resolve(std::string_view reference) const {
  if (hasJunk(reference)) return std::nullopt;
  if (!UrlParts::split(reference).scheme.empty()) return parse(reference);
  // There is no path hierarchy in an opaque base to resolve against.
  if (opaque_) return std::nullopt;
  if (reference.empty()) {
    // An empty reference is the base without its fragment.
    std::string base = absolute_.substr(0, absolute_.find('#'));
    return parse(base);
  }
  if (reference[0] == '#') {
    // libcurl would treat a fragment-only reference as a path.
    std::string base = absolute_.substr(0, absolute_.find('#'));
    return parse(base + std::string(reference));
  }
  CurlUrlHandle h(curl().url());
  if (!h) return std::nullopt;
  if (curl().url_set(h.get(), CURLUPART_URL, absolute_.c_str(), kSetFlags) != CURLUE_OK) return std::nullopt;
  std::string copy(reference);
  // Setting a URL on a handle that already holds one makes libcurl resolve it against the first,
  // so the base has to be set before.
  if (curl().url_set(h.get(), CURLUPART_URL, copy.c_str(), kSetFlags) != CURLUE_OK) return std::nullopt;
  return fromCurl(h.get());
}

UrlCharacterSet UrlCharacterSet::alphanumericsAnd(std::string_view extra) {
  UrlCharacterSet set;
  for (int c = 0; c < 128; ++c)
    if (isAsciiAlpha(char(c)) || isAsciiDigit(char(c))) set.bits_.set(size_t(c));
  // Bytes of a non-ASCII character in `extra` are passed over, so they do not enter the set.
  for (unsigned char c : extra)
    if (c < 128) set.bits_.set(c);
  return set;
}

// The encoding decides which bytes are escaped: U+4E2D becomes "%E4%B8%AD" in UTF-8 and "%D6%D0"
// in GB 18030.
std::string percentEncode(std::string_view text, const UrlCharacterSet& allowed, TextEncoding encoding) {
  std::string bytes = encoding == TextEncoding::Gb18030 ? toGb18030(text) : std::string(text);
  std::string out;
  out.reserve(bytes.size() * 3);
  for (unsigned char c : bytes) {
    if (allowed.contains(c)) {
      out += char(c);
    } else {
      out += '%';
      out += hexDigitUpper(c >> 4);
      // hexDigitUpper() masks the low four bits itself, so the whole byte can be passed.
      out += hexDigitUpper(c);
    }
  }
  return out;
}

std::optional<std::string> percentDecode(std::string_view text, TextEncoding encoding) {
  // The plain characters are UTF-8; bring them into the target encoding first so
  // that escaped and plain bytes form one byte sequence.
  if (!isValidUtf8(text)) return std::nullopt;
  std::string source = encoding == TextEncoding::Gb18030 ? toGb18030(text) : std::string(text);
  std::string bytes;
  bytes.reserve(source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    // Looking for "%" byte by byte also works in GB 18030, whose multi-byte characters contain no
    // byte below 0x30.
    if (source[i] != '%') {
      bytes += source[i];
      continue;
    }
    // Both digits must be there: "%4" at the end fails, "%41" passes.
    if (i + 2 >= source.size()) return std::nullopt;
    int hi = hexDigitValue(source[i + 1]), lo = hexDigitValue(source[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes += char(hi * 16 + lo);
    i += 2;
  }
  // Checked only once all bytes are joined, since one character may be spread over several
  // escapes. The result is UTF-8 in either case.
  if (encoding == TextEncoding::Gb18030) return fromGb18030Strict(bytes);
  if (!isValidUtf8(bytes)) return std::nullopt;
  return bytes;
}

std::optional<std::string> idnaToAscii(std::string_view host) {
  UErrorCode status = U_ZERO_ERROR;
  // Nontransitional processing keeps characters such as the German sharp s, encoding them instead
  // of mapping them to "ss".
  UIDNA* idna = uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI, &status);
  if (U_FAILURE(status)) return std::nullopt;
  std::unique_ptr<UIDNA, void (*)(UIDNA*)> owner(idna, uidna_close);
  std::string out(host.size() * 4 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    int32_t length = uidna_nameToASCII_UTF8(idna, host.data(), static_cast<int32_t>(host.size()), out.data(),
                                            static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      // ICU has reported the full length, so the second attempt has room for the name and its
      // terminator; the resize below drops the spare bytes.
      out.assign(static_cast<size_t>(length) + 1, '\0');
      continue;
    }
    // Faults in the name itself, such as a bad label, are reported in info.errors while the status
    // stays a success, so both need testing.
    if (U_FAILURE(status) || info.errors != 0) return std::nullopt;
    out.resize(static_cast<size_t>(length));
    return out;
  }
  return std::nullopt;
}

}  // namespace qvb::fnd
