#include "frame/xml_scanner.h"

#include "frame/xml_decode.h"
#include "platform/text.h"

#include <algorithm>
#include <cstring>

namespace zz {

namespace {

// Nesting of entity references inside entity values; deeper ones are left unexpanded.
constexpr int kMaxEntityDepth = 32;
// Expansion beyond the text's own size that entities may produce.
constexpr size_t kExpansionAllowance = size_t(16) << 20;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameStart(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_' ||
           byte == ':' || byte >= 0x80;
}

// Characters that end the name of an entity reference before its semicolon.
bool IsReferenceStop(char c) {
    return IsSpace(c) || c == ';' || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'';
}

bool StartsWith(const char* p, const char* end, std::string_view prefix) {
    return size_t(end - p) >= prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
}

// The byte of a numeric character reference (digits after "&#"): the code's low 8 bits, or a
// space when the number cannot be read.
char NumericReference(std::string_view digits) {
    unsigned base = 10;
    if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
        base = 16;
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return ' ';
    // Unsigned arithmetic wraps modulo 2^32, which keeps the low 8 bits exact.
    uint32_t value = 0;
    for (const char c : digits) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return ' ';
        value = value * base + digit;
    }
    return char(value & 0xFF);
}

char PredefinedEntity(std::string_view name) {
    if (name == "lt")
        return '<';
    if (name == "gt")
        return '>';
    if (name == "amp")
        return '&';
    if (name == "apos")
        return '\'';
    if (name == "quot")
        return '"';
    return 0;
}

// Collects text content: leading and trailing white space dropped, inner runs made one space.
struct TextSink {
    std::string& out;
    bool pendingSpace = false;

    void Put(char c) {
        if (IsSpace(c)) {
            pendingSpace = true;
            return;
        }
        if (pendingSpace && !out.empty())
            out += ' ';
        pendingSpace = false;
        out += c;
    }
    void Literal(char c) { Put(c); }
    void Reference(char c) { Put(c); }
};

// Collects an attribute value: written tabs and line breaks become spaces, while those coming
// from character references are kept, so escaped values read back unchanged.
struct AttributeSink {
    std::string& out;

    void Literal(char c) { out += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c; }
    void Reference(char c) { out += c; }
};

// The value of the pseudo-attribute name in the body of an XML declaration, or none.
bool DeclarationValue(std::string_view body, std::string_view name, std::string_view& value) {
    size_t i = 0;
    while (i < body.size()) {
        while (i < body.size() && IsSpace(body[i]))
            ++i;
        const size_t nameBegin = i;
        while (i < body.size() && !IsSpace(body[i]) && body[i] != '=')
            ++i;
        const std::string_view found = body.substr(nameBegin, i - nameBegin);
        while (i < body.size() && IsSpace(body[i]))
            ++i;
        if (i >= body.size() || body[i] != '=')
            continue;
        ++i;
        while (i < body.size() && IsSpace(body[i]))
            ++i;
        if (i >= body.size() || (body[i] != '"' && body[i] != '\''))
            continue;
        const size_t close = body.find(body[i], i + 1);
        const size_t valueEnd = close == std::string_view::npos ? body.size() : close;
        if (found == name) {
            value = body.substr(i + 1, valueEnd - i - 1);
            return true;
        }
        i = valueEnd + 1;
    }
    return false;
}

} // namespace

XMLScanner::XMLScanner(std::span<char> text)
    : begin_(text.data()), end_(text.data() + text.size()), pos_(begin_),
      expansionBudget_(text.size() + kExpansionAllowance) {}

bool XMLScanner::Next(XMLPart& part) {
    while (pos_ < end_) {
        if (!AtMarkup(pos_)) {
            const Iter stop = FindMarkup(pos_);
            part.text.clear();
            NormaliseText(pos_, stop, part.text);
            pos_ = stop;
            // white space alone between tags makes no part
            if (part.text.empty())
                continue;
            part.kind = XMLPartKind::Text;
            part.name.clear();
            part.attributes.clear();
            part.unterminated = false;
            return true;
        }
        const char next = pos_[1];
        if (next == '/') {
            ScanEndTag(part);
            return true;
        }
        if (next == '?') {
            ScanProcessingInstruction();
            continue;
        }
        if (next == '!') {
            if (StartsWith(pos_, end_, "<!--")) {
                pos_ = SkipPast(pos_ + 4, "-->");
            } else if (StartsWith(pos_, end_, "<![CDATA[")) {
                ScanCData(part);
                return true;
            } else if (StartsWith(pos_, end_, "<!DOCTYPE")) {
                ScanDocType();
            } else {
                const void* close = std::memchr(pos_, '>', size_t(end_ - pos_));
                pos_ = close ? static_cast<Iter>(close) + 1 : end_;
            }
            continue;
        }
        ScanStartTag(part);
        return true;
    }
    return false;
}

// A '<' that cannot open markup (as in "a < b") is taken as text.
bool XMLScanner::AtMarkup(Iter p) const {
    if (*p != '<' || p + 1 >= end_)
        return false;
    const char next = p[1];
    return next == '/' || next == '!' || next == '?' || IsNameStart(next);
}

XMLScanner::Iter XMLScanner::FindMarkup(Iter p) const {
    for (;;) {
        const void* hit = std::memchr(p, '<', size_t(end_ - p));
        if (!hit)
            return end_;
        const Iter q = static_cast<Iter>(hit);
        if (AtMarkup(q))
            return q;
        p = q + 1;
    }
}

// Position after the terminator, or the end of the text when it is missing.
XMLScanner::Iter XMLScanner::SkipPast(Iter p, std::string_view terminator) const {
    const std::string_view rest(p, size_t(end_ - p));
    const size_t at = rest.find(terminator);
    return at == std::string_view::npos ? end_ : p + at + terminator.size();
}

XMLScanner::Iter XMLScanner::SkipQuoted(Iter p) const {
    const void* close = std::memchr(p + 1, *p, size_t(end_ - p - 1));
    return close ? static_cast<Iter>(close) + 1 : end_;
}

// Skips a markup declaration up to its '>', stepping over quoted literals.
XMLScanner::Iter XMLScanner::SkipDeclaration(Iter p) const {
    while (p < end_) {
        if (*p == '"' || *p == '\'')
            p = SkipQuoted(p);
        else if (*p++ == '>')
            return p;
    }
    return end_;
}

void XMLScanner::ScanStartTag(XMLPart& part) {
    declarationAllowed_ = false;
    Iter p = pos_ + 1;
    const Iter nameBegin = p;
    while (p < end_ && !IsSpace(*p) && *p != '/' && *p != '>')
        ++p;
    part.kind = XMLPartKind::StartTag;
    part.name = DecodeName(nameBegin, p);
    part.attributes.clear();
    part.text.clear();
    part.unterminated = false;
    for (;;) {
        while (p < end_ && IsSpace(*p))
            ++p;
        if (p >= end_) {
            part.unterminated = true;
            break;
        }
        if (*p == '>') {
            ++p;
            break;
        }
        if (*p == '/') {
            if (p + 1 < end_ && p[1] == '>') {
                part.kind = XMLPartKind::EmptyElementTag;
                p += 2;
                break;
            }
            ++p;
            continue;
        }
        const Iter attrBegin = p;
        while (p < end_ && !IsSpace(*p) && *p != '=' && *p != '>' && *p != '/')
            ++p;
        const Iter attrEnd = p;
        while (p < end_ && IsSpace(*p))
            ++p;
        Iter valueBegin = p;
        Iter valueEnd = p;
        if (p < end_ && *p == '=') {
            ++p;
            while (p < end_ && IsSpace(*p))
                ++p;
            if (p < end_ && (*p == '"' || *p == '\'')) {
                valueBegin = p + 1;
                const void* close = std::memchr(valueBegin, *p, size_t(end_ - valueBegin));
                valueEnd = close ? static_cast<Iter>(close) : end_;
                p = close ? valueEnd + 1 : end_;
            } else {
                // unquoted value, tolerated up to white space or the tag's end
                valueBegin = p;
                while (p < end_ && !IsSpace(*p) && *p != '>' &&
                       !(*p == '/' && p + 1 < end_ && p[1] == '>'))
                    ++p;
                valueEnd = p;
            }
        }
        if (attrEnd == attrBegin)
            continue;
        XMLAttribute& attribute = part.attributes.emplace_back();
        attribute.name = DecodeName(attrBegin, attrEnd);
        AttributeValue(valueBegin, valueEnd, attribute.value);
    }
    pos_ = p;
}

void XMLScanner::ScanEndTag(XMLPart& part) {
    Iter p = pos_ + 2;
    const Iter nameBegin = p;
    while (p < end_ && !IsSpace(*p) && *p != '>')
        ++p;
    part.kind = XMLPartKind::EndTag;
    part.name = DecodeName(nameBegin, p);
    part.attributes.clear();
    part.text.clear();
    const void* close = std::memchr(p, '>', size_t(end_ - p));
    part.unterminated = close == nullptr;
    pos_ = close ? static_cast<Iter>(close) + 1 : end_;
}

void XMLScanner::ScanCData(XMLPart& part) {
    const Iter begin = pos_ + 9;
    Iter end = end_;
    // Base64 holds no ']', so this is one memchr per section.
    for (Iter p = begin;;) {
        const void* hit = std::memchr(p, ']', size_t(end_ - p));
        if (!hit)
            break;
        const Iter q = static_cast<Iter>(hit);
        if (end_ - q >= 3 && q[1] == ']' && q[2] == '>') {
            end = q;
            break;
        }
        p = q + 1;
    }
    part.kind = XMLPartKind::CData;
    part.name.clear();
    part.attributes.clear();
    part.text.clear();
    char* const data = begin_ + (begin - begin_);
    size_t size = size_t(end - begin);
    if (utf8_ && !IsAsciiText(data, size))
        size = DecodeUtf8InPlace(data, size);
    part.data = std::string_view(data, size);
    // an unterminated section runs to the end of the text
    part.unterminated = end == end_;
    pos_ = end == end_ ? end_ : end + 3;
}

void XMLScanner::ScanProcessingInstruction() {
    const std::string_view rest(pos_ + 2, size_t(end_ - pos_ - 2));
    const size_t close = rest.find("?>");
    const std::string_view body = rest.substr(0, close);
    pos_ = close == std::string_view::npos ? end_ : pos_ + 2 + close + 2;
    if (!declarationAllowed_ || body.size() < 3 || body.substr(0, 3) != "xml" ||
        (body.size() > 3 && !IsSpace(body[3])))
        return;
    declarationAllowed_ = false;
    std::string_view encoding;
    // only a declared UTF-8 (or none) is decoded; other encodings are taken byte for byte
    utf8_ = !DeclarationValue(body.substr(3), "encoding", encoding) ||
            SameText(Trim(encoding), "UTF-8");
}

void XMLScanner::ScanDocType() {
    Iter p = pos_ + 9;
    while (p < end_) {
        const char c = *p;
        if (c == '"' || c == '\'') {
            p = SkipQuoted(p);
        } else if (c == '>') {
            pos_ = p + 1;
            return;
        } else if (c != '[') {
            ++p;
        } else {
            // the internal subset, whose entity declarations we keep
            ++p;
            while (p < end_ && *p != ']') {
                if (StartsWith(p, end_, "<!--"))
                    p = SkipPast(p + 4, "-->");
                else if (StartsWith(p, end_, "<?"))
                    p = SkipPast(p + 2, "?>");
                else if (StartsWith(p, end_, "<!ENTITY"))
                    p = ScanEntityDeclaration(p + 8);
                else if (*p == '<')
                    p = SkipDeclaration(p + 1);
                else
                    ++p;
            }
            if (p < end_)
                ++p;
        }
    }
    pos_ = end_;
}

// Keeps an internal general entity; parameter and external entities are not expanded.
XMLScanner::Iter XMLScanner::ScanEntityDeclaration(Iter p) {
    while (p < end_ && IsSpace(*p))
        ++p;
    bool parameter = false;
    if (p < end_ && *p == '%') {
        parameter = true;
        ++p;
        while (p < end_ && IsSpace(*p))
            ++p;
    }
    const Iter nameBegin = p;
    while (p < end_ && !IsSpace(*p) && *p != '"' && *p != '\'' && *p != '>')
        ++p;
    const Iter nameEnd = p;
    while (p < end_ && IsSpace(*p))
        ++p;
    if (p < end_ && (*p == '"' || *p == '\'')) {
        const Iter valueBegin = p + 1;
        const void* close = std::memchr(valueBegin, *p, size_t(end_ - valueBegin));
        const Iter valueEnd = close ? static_cast<Iter>(close) : end_;
        p = close ? valueEnd + 1 : end_;
        if (!parameter && nameEnd > nameBegin) {
            std::string value(valueBegin, valueEnd);
            if (utf8_)
                value.resize(DecodeUtf8InPlace(value.data(), value.size()));
            // the first declaration of a name is the binding one
            entities_.try_emplace(DecodeName(nameBegin, nameEnd), std::move(value));
        }
    }
    return SkipDeclaration(p);
}

std::string XMLScanner::DecodeName(Iter begin, Iter end) const {
    std::string name(begin, end);
    if (utf8_)
        name.resize(DecodeUtf8InPlace(name.data(), name.size()));
    return name;
}

void XMLScanner::NormaliseText(Iter begin, Iter end, std::string& out) {
    TextSink sink{out};
    Expand(begin, end, utf8_, sink, 0);
}

void XMLScanner::AttributeValue(Iter begin, Iter end, std::string& out) {
    AttributeSink sink{out};
    Expand(begin, end, utf8_, sink, 0);
}

// Feeds a range to the sink with references replaced; decode is false for entity values,
// which were decoded when declared.
template <class Sink>
void XMLScanner::Expand(Iter p, Iter end, bool decode, Sink& sink, int depth) {
    while (p < end) {
        const char c = *p;
        if (c == '&') {
            p = ExpandReference(p, end, decode, sink, depth);
        } else if (decode && static_cast<unsigned char>(c) >= 0x80) {
            size_t used;
            sink.Literal(DecodeUtf8Char(p, end, used));
            p += used;
        } else {
            sink.Literal(c);
            ++p;
        }
    }
}

template <class Sink>
XMLScanner::Iter XMLScanner::ExpandReference(Iter amp, Iter end, bool decode, Sink& sink,
                                             int depth) {
    Iter q = amp + 1;
    while (q < end && !IsReferenceStop(*q))
        ++q;
    // an ampersand that starts no reference stays as written
    if (q == end || *q != ';' || q == amp + 1) {
        sink.Literal('&');
        return amp + 1;
    }
    const std::string_view body(amp + 1, size_t(q - amp - 1));
    if (body[0] == '#') {
        sink.Reference(NumericReference(body.substr(1)));
        return q + 1;
    }
    if (const char c = PredefinedEntity(body)) {
        sink.Literal(c);
        return q + 1;
    }
    const std::string name = decode ? DecodeName(body.data(), q) : std::string(body);
    const auto entity = entities_.find(name);
    const bool recursive =
        entity != entities_.end() &&
        std::find(expanding_.begin(), expanding_.end(), &entity->second) != expanding_.end();
    if (entity != entities_.end() && !recursive && depth < kMaxEntityDepth) {
        const size_t cost = std::max<size_t>(entity->second.size(), 1);
        // past the budget, references to declared entities give nothing
        if (cost <= expansionBudget_) {
            expansionBudget_ -= cost;
            expanding_.push_back(&entity->second);
            const std::string& value = entity->second;
            Expand(value.data(), value.data() + value.size(), false, sink, depth + 1);
            expanding_.pop_back();
        }
        return q + 1;
    }
    // neither predefined nor declared (nor expandable): the bare name
    for (const char c : name)
        sink.Literal(c);
    return q + 1;
}

} // namespace zz
