#include "platform/locale_time.h"

#include "platform/text.h"

#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace zz {

std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return local;
}

std::string CharsetToCp1252(std::string_view text, std::string_view charset) {
    const iconv_t converter = ::iconv_open("UTF-8", std::string(charset).c_str());
    if (converter == iconv_t(-1)) {
        std::string result(text);
        for (char& c : result)
            if (static_cast<unsigned char>(c) >= 0x80)
                c = kUnknownChar;
        return result;
    }
    std::string utf8;
    std::string input(text);
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[256];
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t done = ::iconv(converter, &in, &inLeft, &out, &outLeft);
        utf8.append(buffer, size_t(out - buffer));
        if (done == size_t(-1) && errno != E2BIG) {
            // An invalid byte: mark it and go on with the next one.
            utf8 += Cp1252ToUtf8(std::string(1, kUnknownChar));
            ++in;
            --inLeft;
        }
    }
    ::iconv_close(converter);
    return Utf8ToCp1252(utf8);
}

std::array<std::string, 12> AbbreviatedMonthNames(std::string_view localeName) {
    // A locale object of its own rather than setlocale: the process-wide locale stays as it
    // is for every other thread and library.
    locale_t locale = ::newlocale(LC_TIME_MASK | LC_CTYPE_MASK, std::string(localeName).c_str(),
                                  locale_t(nullptr));
    if (!locale)
        locale = ::newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "C", locale_t(nullptr));
    const std::string charset = ::nl_langinfo_l(CODESET, locale);
    std::array<std::string, 12> names;
    for (int month = 0; month < 12; ++month)
        names[size_t(month)] = CharsetToCp1252(::nl_langinfo_l(ABMON_1 + month, locale), charset);
    ::freelocale(locale);
    return names;
}

} // namespace zz
