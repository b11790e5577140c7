/*
 * Builds the policy text by scanning the finished HTML for inline scripts, hashing each with
 * GnuTLS and listing the Base64 digests after that of the key handler.
 */
#include "server/PagePolicy.h"

#include <gnutls/crypto.h>

#include <cstdint>

namespace {

std::string Base64(const unsigned char* data, std::size_t size)
{
    static constexpr char Digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < size; i += 3) {
        const std::size_t n = size - i < 3 ? size - i : 3;
        // Up to three bytes fill 24 bits from the top: "Hi" gives 0x486900, digits 18, 6 and 36,
        // hence "SGk=".
        uint32_t v = uint32_t{data[i]} << 16;
        if (n > 1) v |= uint32_t{data[i + 1]} << 8;
        if (n > 2) v |= data[i + 2];
        out += Digits[(v >> 18) & 63];
        out += Digits[(v >> 12) & 63];
        out += n > 1 ? Digits[(v >> 6) & 63] : '=';
        out += n > 2 ? Digits[v & 63] : '=';
    }
    return out;
}

// The source expression of a script of this text: 'sha256-<digest>'.
std::string Digest(std::string_view script)
{
    unsigned char digest[32];
    // A failed hash adds no source, so that script stays blocked while the policy remains well
    // formed.
    if (gnutls_hash_fast(GNUTLS_DIG_SHA256, script.data(), script.size(), digest) != 0) return {};
    return " 'sha256-" + Base64(digest, sizeof digest) + "'";
}

}  // namespace

std::string PagePolicy(std::string_view html)
{
    // Browsers match a digest against an event handler attribute only when 'unsafe-hashes' is
    // present.
    static const std::string keyHandler = " 'unsafe-hashes'" + Digest(EditKeyHandler);
    std::string scripts = keyHandler;
    constexpr std::string_view open = "<script>", close = "</script>";
    for (std::size_t at = html.find(open); at != std::string_view::npos; at = html.find(open, at)) {
        at += open.size();
        const std::size_t end = html.find(close, at);
        if (end == std::string_view::npos) break;
        // The digest must cover exactly the text between the tags, whitespace included, or the
        // browser refuses the script.
        scripts += Digest(html.substr(at, end - at));
        at = end + close.size();
    }
    return "default-src 'none'; style-src 'unsafe-inline'; script-src" + scripts +
           "; form-action 'self'; frame-ancestors 'none'; base-uri 'none'";
}
