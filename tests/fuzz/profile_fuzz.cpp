// Feeds arbitrary profile texts and entries to the profile reader and writer and checks that a
// write reads back as it would from a fresh file and leaves every other entry alone, and that the
// editor of many writes agrees with the one-entry functions.
#include "platform/profile.h"
#include "platform/text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Takes a piece of up to maxLength bytes, its length chosen by the next input byte.
std::string_view Take(std::string_view& input, size_t maxLength) {
    if (input.empty())
        return {};
    const size_t length =
        std::min<size_t>(static_cast<unsigned char>(input[0]) % maxLength, input.size() - 1);
    const std::string_view piece = input.substr(1, length);
    input.remove_prefix(1 + length);
    return piece;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view section = Take(input, 12);
    const std::string_view key = Take(input, 12);
    const std::string_view value = Take(input, 24);
    const std::string_view otherSection = Take(input, 12);
    const std::string_view otherKey = Take(input, 12);
    const std::string_view text = input;

    const std::string otherBefore = zz::ReadProfileText(text, otherSection, otherKey, "\x01");
    zz::ReadProfileText(text, section, key, value);
    const auto written = zz::WriteProfileText(text, section, key, value);
    // The editor of many writes gives the same text and reads.
    zz::ProfileEditor editor{std::string(text)};
    if (editor.Write(section, key, value) != written.has_value() ||
        editor.Text() != written.value_or(std::string(text)) ||
        editor.Find(otherSection, otherKey) !=
            zz::FindProfileText(editor.Text(), otherSection, otherKey))
        abort();
    if (!written)
        return 0;
    const auto fresh = zz::WriteProfileText("", section, key, value);
    if (!fresh)
        abort(); // refusal depends on the entry alone
    if (zz::ReadProfileText(*written, section, key, "\x01") !=
        zz::ReadProfileText(*fresh, section, key, "\x01"))
        abort();
    const bool sameEntry = zz::SameText(zz::Trim(section), zz::Trim(otherSection)) &&
                           zz::SameText(zz::Trim(key), zz::Trim(otherKey));
    if (!sameEntry && zz::ReadProfileText(*written, otherSection, otherKey, "\x01") != otherBefore)
        abort();
    return 0;
}
