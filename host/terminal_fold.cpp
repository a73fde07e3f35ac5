#include "host/terminal_fold.h"

namespace host {

namespace {

// U+00C0 .. U+017F (Latin-1 Supplement letters and Latin Extended-A), one character each:
// the plain letter, or '.' where the character is dropped.
constexpr char32_t kBase = 0x00C0;
constexpr const char kLatin[] =
    // U+00C0  À Á Â Ã Ä Å Æ Ç È É Ê Ë Ì Í Î Ï
    "AAAAAA.CEEEEIIII"
    // U+00D0  Ð Ñ Ò Ó Ô Õ Ö × Ø Ù Ú Û Ü Ý Þ ß
    "DNOOOOO.OUUUUY.."
    // U+00E0  à á â ã ä å æ ç è é ê ë ì í î ï
    "aaaaaa.ceeeeiiii"
    // U+00F0  ð ñ ò ó ô õ ö ÷ ø ù ú û ü ý þ ÿ
    "dnooooo.ouuuuy.y"
    // U+0100  Ā ā Ă ă Ą ą Ć ć Ĉ ĉ Ċ ċ Č č Ď ď
    "AaAaAaCcCcCcCcDd"
    // U+0110  Đ đ Ē ē Ĕ ĕ Ė ė Ę ę Ě ě Ĝ ĝ Ğ ğ
    "DdEeEeEeEeEeGgGg"
    // U+0120  Ġ ġ Ģ ģ Ĥ ĥ Ħ ħ Ĩ ĩ Ī ī Ĭ ĭ Į į
    "GgGgHhHhIiIiIiIi"
    // U+0130  İ ı Ĳ ĳ Ĵ ĵ Ķ ķ ĸ Ĺ ĺ Ļ ļ Ľ ľ Ŀ
    "Ii..JjKk.LlLlLlL"
    // U+0140  ŀ Ł ł Ń ń Ņ ņ Ň ň ŉ Ŋ ŋ Ō ō Ŏ ŏ
    "lLlNnNnNn...OoOo"
    // U+0150  Ő ő Œ œ Ŕ ŕ Ŗ ŗ Ř ř Ś ś Ŝ ŝ Ş ş
    "Oo..RrRrRrSsSsSs"
    // U+0160  Š š Ţ ţ Ť ť Ŧ ŧ Ũ ũ Ū ū Ŭ ŭ Ů ů
    "SsTtTtTtUuUuUuUu"
    // U+0170  Ű ű Ų ų Ŵ ŵ Ŷ ŷ Ÿ Ź ź Ż ż Ž ž ſ
    "UuUuWwYyYZzZzZzs";

static_assert(sizeof kLatin - 1 == 0x180 - 0xC0, "one entry per character of U+00C0..U+017F");

}  // namespace

char fold_to_ascii(char32_t ch) {
    if (ch >= 0x20 && ch <= 0x7E) return static_cast<char>(ch);
    if (ch >= kBase && ch < kBase + sizeof kLatin - 1) {
        const char plain = kLatin[ch - kBase];
        return plain == '.' ? '\0' : plain;
    }
    return 0;
}

}  // namespace host
