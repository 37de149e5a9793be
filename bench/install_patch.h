// The patch document of the installation benchmark: seeded, so every run builds the same one.
#pragma once

#include "model/base64.h"
#include "model/managed_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>
#include <zlib.h>

namespace zz::bench {

// xorshift64*: fast and the same on every machine, so every run builds the same document.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed ? seed : 1) {}
    uint64_t Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1DULL;
    }
    // 0 to n - 1.
    size_t Below(size_t n) { return size_t(Next() % n); }
    uint8_t Byte() { return uint8_t(Next() >> 56); }

private:
    uint64_t state_;
};

// Bytes that compress like a program file: code made of a limited instruction vocabulary with
// varying operands, tables of small numbers and addresses, string tables (8-bit and UTF-16),
// already-compressed resources and zero padding, in 4 KiB pages.
class BinaryMaker {
public:
    explicit BinaryMaker(Random& random) : random_(random) {
        for (auto& op : opcodes_) {
            op.assign(1 + random_.Below(4), '\0');
            for (char& c : op)
                c = char(random_.Byte());
        }
        for (auto& word : words_) {
            word.assign(3 + random_.Below(9), '\0');
            for (char& c : word)
                c = char('a' + random_.Below(26));
        }
    }

    std::string Make(size_t size) {
        std::string out;
        out.reserve(size + kPage);
        while (out.size() < size) {
            const size_t kind = random_.Below(100);
            const size_t end = out.size() + kPage;
            if (kind < 44)
                Code(out, end);
            else if (kind < 66)
                Table(out, end);
            else if (kind < 82)
                Strings(out, end);
            else if (kind < 90)
                Noise(out, end);
            else
                out.append(kPage, '\0');
            out.resize(end);
        }
        out.resize(size);
        return out;
    }

    // Lines of script source: words and identifiers of a small vocabulary.
    std::string Text(size_t size) {
        static const char* const keywords[] = {"proc ",      "set ",      "if {",    "} else {",
                                               "return ",    "foreach ",  "expr {",  "string ",
                                               "lappend ",   "dict get ", "incr ",   "variable ",
                                               "namespace ", "list ",     "switch ", "catch {"};
        std::string out;
        out.reserve(size + 256);
        int depth = 0;
        while (out.size() < size) {
            out.append(size_t(depth) * 4, ' ');
            out += keywords[random_.Below(16)];
            for (size_t n = 1 + random_.Below(4); n > 0; --n) {
                out += words_[random_.Below(words_.size())];
                out += random_.Below(3) == 0 ? " $" : " ";
            }
            if (random_.Below(4) == 0)
                out += std::to_string(random_.Below(10000));
            depth = std::clamp(depth + int(random_.Below(3)) - 1, 0, 5);
            out += "\n";
        }
        out.resize(size);
        return out;
    }

    // Bytes that do not compress: encoded or encrypted content.
    std::string Opaque(size_t size) {
        std::string out(size, '\0');
        for (char& c : out)
            c = char(random_.Byte());
        return out;
    }

private:
    static constexpr size_t kPage = 4096;

    void Code(std::string& out, size_t end) {
        while (out.size() < end) {
            out += opcodes_[random_.Below(opcodes_.size())];
            const size_t operand = random_.Below(8);
            if (operand < 3) {
                out += char(random_.Byte());
            } else if (operand < 5) {
                // a near address: two varying bytes, two fixed
                out += char(random_.Byte());
                out += char(random_.Byte());
                out += operand == 3 ? "\x00\x00" : "\xff\xff";
            }
        }
    }

    void Table(std::string& out, size_t end) {
        uint32_t address = 0x00401000u + uint32_t(random_.Below(0x10000)) * 16;
        while (out.size() < end) {
            const uint32_t record[4] = {uint32_t(random_.Below(512)), 0, address,
                                        uint32_t(random_.Below(4)) << 8};
            out.append(reinterpret_cast<const char*>(record), sizeof record);
            address += 16;
        }
    }

    void Strings(std::string& out, size_t end) {
        const bool wide = random_.Below(2) == 0;
        while (out.size() < end) {
            for (size_t n = 1 + random_.Below(3); n > 0; --n) {
                for (const char c : words_[random_.Below(words_.size())]) {
                    out += c;
                    if (wide)
                        out += '\0';
                }
                out += ' ';
            }
            out += '\0';
        }
    }

    void Noise(std::string& out, size_t end) {
        while (out.size() < end)
            out += char(random_.Byte());
    }

    Random& random_;
    std::vector<std::string> opcodes_ = std::vector<std::string>(160);
    std::vector<std::string> words_ = std::vector<std::string>(400);
};

// A file the installation writes: where, relative to the installation's root, and a check sum
// of its bytes.
struct ExpectedFile {
    std::string installPath;
    uLong crc;
    size_t size;
};

// One CDATA section of the document as the floor treats it: skipped (readme, ini changes) or
// decoded and written under floorPath.
struct Block {
    bool encoded;
    std::string floorPath;
};

struct Patch {
    std::string document;
    std::vector<ExpectedFile> files;
    std::vector<Block> blocks;
    size_t decodedBytes = 0;
    size_t templateCount = 0;
    // zlib level 9 on the first 8 MiB of each client file, before base64.
    size_t binarySample = 0;
    size_t binarySampleCompressed = 0;
};

inline std::string Crc32Hex(uLong crc) {
    char text[16];
    std::snprintf(text, sizeof text, "%08lx", crc);
    return text;
}

inline uLong Crc(std::string_view bytes) {
    return crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                 uInt(bytes.size()));
}

// The element of a managed file, in the writer's layout.
inline void AppendFile(Patch& patch, const char* tag, const std::string& name,
                       const char* overwrite, bool registered, const std::string& bytes,
                       const std::string& installPath, const std::string& floorPath,
                       bool close = true) {
    patch.document += "<" + std::string(tag) + "  name=\"" + name + "\" overwrite=\"" + overwrite +
                      "\" register=\"" + (registered ? "TRUE" : "FALSE") + "\" ><data><![CDATA[" +
                      Base64Encode(bytes) + "]]></data>";
    if (close)
        patch.document += "</" + std::string(tag) + ">";
    patch.files.push_back({installPath, Crc(bytes), bytes.size()});
    patch.blocks.push_back({true, floorPath});
    patch.decodedBytes += bytes.size();
}

// Printer commands with placeholders, different for every n.
inline std::string TemplateText(Random& random, size_t n) {
    std::string text = "^XA\r\n^CI28\r\n";
    const size_t lines = 12 + random.Below(40);
    for (size_t i = 0; i < lines; ++i) {
        static const char* const fields[] = {"%PATIENTNAME%", "%DOB%",      "%NHSNUMBER%",
                                             "%SPECIMENID%",  "%WARD%",     "%COLLECTED%",
                                             "%ADDRESS1%",    "%POSTCODE%", "%COPIES%"};
        text += "^FO" + std::to_string(20 + random.Below(400)) + "," + std::to_string(20 + 28 * i) +
                "^A0N," + std::to_string(20 + random.Below(20)) + ",24^FD" +
                fields[random.Below(9)] + "^FS\r\n";
    }
    text += "^FX template " + std::to_string(n) + "\r\n^PQ%COPIES%\r\n^XZ\r\n";
    return text;
}

// The patch document: sizes scale with targetBytes (the uncompressed document's size), the
// numbers of files do not.
inline Patch MakePatch(size_t targetBytes) {
    Random random(20240312);
    BinaryMaker maker(random);
    Patch patch;
    patch.document.reserve(targetBytes + targetBytes / 16);
    // base64 with CR LF every 76 characters: 4/3 x 78/76 of the decoded size
    const double decodedTarget = double(targetBytes) / (4.0 / 3.0 * 78.0 / 76.0);

    patch.document = "<?xml version=\"1.0\"?>\r\n<orvento updateovdata=\"TRUE\" "
                     "updatescripts=\"TRUE\" updatetemplates=\"TRUE\" showreadme=\"TRUE\" "
                     "updateclient=\"TRUE\" updateshortcuts=\"TRUE\" >";
    patch.document += "<readme><![CDATA[Orvento client update (benchmark patch)\r\n\r\n"
                      "Close Orvento on every workstation before you continue.]]></readme>";
    patch.blocks.push_back({false, ""});
    std::string ini = "[Orvento]\r\n";
    for (int i = 0; i < 20; ++i)
        ini += "Setting" + std::to_string(i) + "=" + std::to_string(random.Below(1000)) + "\r\n";
    ini += "[Printing]\r\nDarknessOffset=2\r\nLabelCopies=1\r\n";
    patch.document += "<ovdata><ovmainini><![CDATA[" + ini + "]]></ovmainini></ovdata>";
    patch.blocks.push_back({false, ""});

    // Ten folders of six templates: the main folder and nine numbered ones.
    patch.document += "<template_folders deleteallbeforeupdate=\"FALSE\">";
    for (int folder = 0; folder < 10; ++folder) {
        const std::string name = folder == 0 ? "(main)" : "Labels " + std::to_string(folder);
        patch.document += "<folder name=\"" + name + "\" installmode=\"" +
                          (folder % 2 ? "overwrite" : "") +
                          "\" desiredposition=\"\" readonly=\"FALSE\">";
        for (int t = 0; t < 6; ++t) {
            const size_t n = patch.templateCount++;
            const std::string templateName = "Label " + std::to_string(n);
            const std::string text = TemplateText(random, n);
            patch.document += "<template name=\"" + templateName + "\"><![CDATA[" +
                              EncodeTemplateData(text) + "]]></template>";
            patch.blocks.push_back({true, "labels/" + name + "/" + templateName + ".txt"});
            patch.decodedBytes += text.size();
        }
        patch.document += "</folder>";
    }
    // The builder always writes the prompt folder, empty here.
    patch.document += "<folder name=\"\" installmode=\"prompt\" desiredposition=\"\" "
                      "readonly=\"FALSE\"></folder></template_folders>";

    // Scripts: encoded content, one template and one data file each.
    patch.document += "<scripts>";
    const size_t scriptSize = size_t(decodedTarget * 0.025 / 40);
    for (int s = 0; s < 40; ++s) {
        const std::string name = "script" + std::to_string(s);
        AppendFile(patch, "script", name, "always", false, maker.Opaque(scriptSize),
                   "ovdata/scripts/" + name + ".tcl.enc", "scripts/" + name + ".tcl.enc", false);
        AppendFile(patch, "scriptdata", "known.txt", "not_if_exists", false,
                   maker.Text(200 + random.Below(800)),
                   "ovdata/scripts/data/" + name + "/known.txt",
                   "scripts/data/" + name + "/known.txt");
        AppendFile(patch, "scripttemplate", "report.txt", "always", false,
                   maker.Text(500 + random.Below(2000)),
                   "ovdata/scripts/templates/" + name + "/report.txt",
                   "scripts/templates/" + name + "/report.txt");
        patch.document += "</script>";
    }
    patch.document += "</scripts>";

    // The script library: 400 files in 16 folders, mostly source text, some binaries.
    patch.document += "<scriptlib replaceall=\"FALSE\">";
    const double libraryMean = decodedTarget * 0.17 / 400;
    for (int f = 0; f < 400; ++f) {
        const bool binary = f % 5 == 4;
        const std::string folder = "pkg" + std::to_string(f % 16);
        const std::string name = "file" + std::to_string(f) + (binary ? ".dll" : ".tcl");
        // sizes from a tenth to about twice the mean
        const size_t size = size_t(libraryMean * (0.1 + double(random.Below(1900)) / 1000.0));
        AppendFile(patch, "file", folder + "\\" + name, "always", false,
                   binary ? maker.Make(size) : maker.Text(size),
                   "ovdata/scripts/lib/" + folder + "/" + name,
                   "scripts/lib/" + folder + "/" + name);
    }
    patch.document += "</scriptlib>";

    // Client files: four large programs and a small help file.
    patch.document += "<client>";
    const struct {
        const char* name;
        double share;
        bool registered;
    } clients[] = {{"ovclient.exe", 0.28, false},
                   {"ovlabels.dll", 0.22, false},
                   {"ovreports.dll", 0.18, false},
                   {"ovutil.dll", 0.11, true},
                   {"help\\ovclient.chm", 0.01, false}};
    for (const auto& client : clients) {
        std::string nativeName = client.name;
        std::replace(nativeName.begin(), nativeName.end(), '\\', '/');
        const std::string bytes = maker.Make(size_t(decodedTarget * client.share));
        const size_t sample = std::min<size_t>(bytes.size(), 8 << 20);
        uLongf compressedSize = compressBound(uLong(sample));
        std::string compressed(compressedSize, '\0');
        compress2(reinterpret_cast<Bytef*>(compressed.data()), &compressedSize,
                  reinterpret_cast<const Bytef*>(bytes.data()), uLong(sample), 9);
        patch.binarySample += sample;
        patch.binarySampleCompressed += compressedSize;
        AppendFile(patch, "file", std::string(kClientDirPlaceholder) + "\\" + client.name, "always",
                   client.registered, bytes, "client/" + nativeName, "client/" + nativeName);
    }
    patch.document += "</client>";

    patch.document += "<shortcuts><add>%PROGRAMS%\\Orvento client,ovclient.exe</add>"
                      "<add>%PROGRAMS%\\Orvento reports,ovreports.dll</add></shortcuts>";
    patch.document += "</orvento>";
    return patch;
}

} // namespace zz::bench
