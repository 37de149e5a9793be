#include "platform/exe_resources.h"

#include "platform/elf_file.h"
#include "platform/exe_file.h"
#include "platform/text.h"

namespace zz {

namespace {

// The message for a file whose resources cannot be read.
std::string Unreadable(const std::string& path, const NotExecutableError& e) {
    if (e.Detail().empty())
        return Format("\"%s\" is not an executable file", path.c_str());
    return Format("\"%s\" is not a supported executable file: %s", path.c_str(),
                  e.Detail().c_str());
}

std::string Damaged(const std::string& path, const ExeFormatError& e) {
    return Format("\"%s\" is a damaged executable file: %s", path.c_str(), e.what());
}

// The resources of the ELF image with data replaced or added under (type, name, language).
std::string UpdatedElfImage(const std::string& image, const ResourceKey& type,
                            const ResourceKey& name, std::string data) {
    const ByteReader file(image, 0, "the file");
    std::vector<ResourceItem> items;
    for (const ResourceLeaf& leaf : ReadElfResources(file)) {
        if (CompareResourceKeys(leaf.type, type) == 0 &&
            CompareResourceKeys(leaf.name, name) == 0 && leaf.language == kLangNeutralSysDefault)
            continue;
        items.push_back({leaf.type, leaf.name, leaf.language, leaf.codePage,
                         image.substr(size_t(leaf.fileOffset), leaf.size)});
    }
    items.push_back({type, name, kLangNeutralSysDefault, 0, std::move(data)});
    return WithElfResourceSection(image, SerializeResourceTree(std::move(items)));
}

} // namespace

std::string ResourceName::Text() const {
    return IsId() ? Format("#%u", unsigned(Id())) : Name();
}

bool ResourceExists(const std::string& exePath, const ResourceName& type,
                    const ResourceName& name) {
    try {
        FileStream file(exePath, FileStream::Mode::Read);
        const std::vector<ResourceLeaf> leaves =
            ReadExecutableResources(ByteReader(file, "the file"));
        return FindResourceLeaf(leaves, ResourceKey::From(type), ResourceKey::From(name));
    } catch (const Exception&) {
        return false;
    }
}

std::unique_ptr<Stream> OpenResource(const std::string& exePath, const ResourceName& type,
                                     const ResourceName& name) {
    auto file = std::make_unique<FileStream>(exePath, FileStream::Mode::Read);
    std::vector<ResourceLeaf> leaves;
    try {
        leaves = ReadExecutableResources(ByteReader(*file, "the file"));
    } catch (const NotExecutableError& e) {
        throw Exception(Unreadable(exePath, e));
    } catch (const ExeFormatError& e) {
        throw Exception(Damaged(exePath, e));
    }
    const ResourceLeaf* leaf =
        FindResourceLeaf(leaves, ResourceKey::From(type), ResourceKey::From(name));
    if (!leaf)
        throw Exception(Format("Resource %s not found", name.Text().c_str()));
    return std::make_unique<SubStream>(std::move(file), leaf->fileOffset, leaf->size);
}

void UpdateResourceFromStream(const std::string& exePath, const ResourceName& type,
                              const ResourceName& name, Stream& data) {
    auto beginFailed = [&](const std::string& reason) {
        return Exception(Format("An error occurred while updating resource in %s : %s",
                                exePath.c_str(), reason.c_str()));
    };
    auto updateFailed = [&](const std::string& reason) {
        return Exception(
            Format("UpdateResource failed on %s : %s", exePath.c_str(), reason.c_str()));
    };
    data.Seek(0);
    std::string bytes = ReadRest(data);
    std::string image;
    try {
        image = ReadExecutableImage(exePath);
    } catch (const Exception& e) {
        throw beginFailed(e.what());
    }
    const ByteReader file(image, 0, "the file");
    switch (DetectExeFormat(file)) {
    case ExeFormat::Elf:
        break;
    case ExeFormat::Pe:
        throw beginFailed("writing resources into PE files is not supported");
    case ExeFormat::Other:
        throw beginFailed("not an executable file");
    }
    std::string updated;
    try {
        updated = UpdatedElfImage(image, ResourceKey::From(type), ResourceKey::From(name),
                                  std::move(bytes));
    } catch (const NotExecutableError& e) {
        throw beginFailed(e.what());
    } catch (const ExeFormatError& e) {
        throw beginFailed(std::string("damaged executable file: ") + e.what());
    } catch (const Exception& e) {
        throw updateFailed(e.what());
    }
    try {
        ReplaceExecutableImage(exePath, updated);
    } catch (const Exception& e) {
        throw updateFailed(e.what());
    }
}

} // namespace zz
