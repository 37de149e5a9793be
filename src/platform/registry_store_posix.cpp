#include "platform/registry_store.h"

#include "platform/error.h"
#include "platform/files.h"
#include "platform/reg_file.h"
#include "platform/system_info.h"
#include "platform/text.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Each root is a registry export file; see reg_file.h for the format.
namespace zz {

namespace {

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string HomeDirectory() {
    std::string home = EnvironmentValue("HOME");
    if (!home.empty())
        return home;
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        return found->pw_dir;
    return "/";
}

std::string StoreDirectory(RegistryRoot root) {
    const std::string override = EnvironmentValue("ZIZODUZ_REGISTRY_DIR");
    if (!override.empty())
        return override;
    if (root != RegistryRoot::CurrentUser)
        return "/etc/zizoduz";
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    const std::string config = EnvironmentValue("XDG_CONFIG_HOME");
    if (config.starts_with('/'))
        return config + "/zizoduz";
    return HomeDirectory() + "/.config/zizoduz";
}

std::string FullKeyPath(RegistryRoot root, std::string_view keyPath) {
    std::string path = RegistryRootName(root);
    if (!keyPath.empty())
        path += "\\" + Cp1252ToUtf8(keyPath);
    return path;
}

enum class ReadOutcome { Read, Missing, Denied };

// Not the file layer's ReadWholeFile: a missing store is an empty root, a denied one is none.
ReadOutcome ReadStoreFile(const std::string& path, std::string& bytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return ReadOutcome::Missing;
        if (errno == EACCES || errno == EPERM)
            return ReadOutcome::Denied;
        throw Exception(Format("Cannot open file %s : %s", Utf8ToCp1252(path).c_str(),
                               SystemErrorText(errno).c_str()));
    }
    char buffer[65536];
    while (true) {
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            close(fd);
            throw Exception(Format("Cannot read file %s : %s", Utf8ToCp1252(path).c_str(),
                                   SystemErrorText(error).c_str()));
        }
        bytes.append(buffer, size_t(count));
    }
    close(fd);
    return ReadOutcome::Read;
}

// The root as its file holds it now; nothing when the file may not be read.
std::optional<RegFile> LoadStore(RegistryRoot root, const std::string& path) {
    std::string bytes;
    switch (ReadStoreFile(path, bytes)) {
    case ReadOutcome::Missing:
        return RegFile{};
    case ReadOutcome::Denied:
        return std::nullopt;
    case ReadOutcome::Read:
        break;
    }
    return RegFile::Parse(bytes, Utf8ToCp1252(path), RegistryRootName(root));
}

// Writes the store whole through the file layer's atomic write, so that a reader sees the old
// or the new store, never a part of one; a store reached through a symbolic link is written
// where the link points, keeping the link. Returns 0 or the errno of the failed step.
int WriteFileAtomically(const std::string& path, std::string_view bytes) {
    try {
        WriteWholeFile(Utf8ToCp1252(path), bytes);
        return 0;
    } catch (const Exception&) {
        return errno != 0 ? errno : EIO;
    }
}

} // namespace

std::string RegistryStorePath(RegistryRoot root) {
    return StoreDirectory(root) + "/" + RegistryRootName(root) + ".reg";
}

bool RegistryKeyExists(RegistryRoot root, std::string_view keyPath) {
    if (keyPath.empty())
        return true;
    const std::string path = FullKeyPath(root, keyPath);
    if (!RegFile::IsValidKeyPath(path))
        return false;
    const std::optional<RegFile> store = LoadStore(root, RegistryStorePath(root));
    return store && store->KeyExists(path);
}

std::optional<RegistryValue> QueryRegistryValue(RegistryRoot root, std::string_view keyPath,
                                                std::string_view valueName) {
    const std::string path = FullKeyPath(root, keyPath);
    if (!RegFile::IsValidKeyPath(path))
        return std::nullopt;
    const std::optional<RegFile> store = LoadStore(root, RegistryStorePath(root));
    if (!store)
        return std::nullopt;
    const RegistryValue* value = store->FindValue(path, Cp1252ToUtf8(valueName));
    if (value == nullptr)
        return std::nullopt;
    return *value;
}

struct RegistryKeyWriter::State {
    std::string storePath;
    std::string keyPath;
    // The lock is a separate file: the store itself is replaced by every save, and a lock on
    // a replaced file would guard nothing.
    int lockFd = -1;
    RegFile store;

    ~State() {
        if (lockFd >= 0)
            close(lockFd);
    }
    int Save() const { return WriteFileAtomically(storePath, store.Serialize()); }
};

RegistryKeyWriter::RegistryKeyWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
RegistryKeyWriter::~RegistryKeyWriter() = default;

std::unique_ptr<RegistryKeyWriter> RegistryKeyWriter::Open(RegistryRoot root,
                                                           std::string_view keyPath) {
    auto state = std::make_unique<State>();
    state->keyPath = FullKeyPath(root, keyPath);
    if (!RegFile::IsValidKeyPath(state->keyPath))
        return nullptr;
    state->storePath = RegistryStorePath(root);
    std::error_code ignored;
    std::filesystem::create_directories(StoreDirectory(root), ignored);
    state->lockFd = open((state->storePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (state->lockFd < 0)
        return nullptr;
    while (flock(state->lockFd, LOCK_EX) != 0)
        if (errno != EINTR)
            return nullptr;
    // Read only now, under the lock, so that no other writer's save can be overwritten.
    std::optional<RegFile> store = LoadStore(root, state->storePath);
    if (!store)
        return nullptr;
    state->store = std::move(*store);
    if (state->store.CreateKey(state->keyPath) && state->Save() != 0)
        return nullptr;
    return std::unique_ptr<RegistryKeyWriter>(new RegistryKeyWriter(std::move(state)));
}

void RegistryKeyWriter::SetValue(std::string_view valueName, const RegistryValue& value) {
    const std::string name = Cp1252ToUtf8(valueName);
    if (!RegFile::IsValidValueName(name))
        throw Exception(Format("Failed to set data for '%s' : %s", std::string(valueName).c_str(),
                               "a value name cannot hold a line break"));
    state_->store.SetValue(state_->keyPath, name, value);
    if (const int error = state_->Save(); error != 0)
        throw Exception(Format("Failed to set data for '%s' : %s", std::string(valueName).c_str(),
                               SystemErrorText(error).c_str()));
}

void RegistryKeyWriter::DeleteValue(std::string_view valueName) {
    if (!state_->store.DeleteValue(state_->keyPath, Cp1252ToUtf8(valueName)))
        return;
    if (const int error = state_->Save(); error != 0)
        throw Exception(Format("Failed to delete value '%s' : %s", std::string(valueName).c_str(),
                               SystemErrorText(error).c_str()));
}

} // namespace zz
