#pragma once

#include "scoped_env.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace zz::testing {

// Keeps the registry stores in dir while the object lives.
class ScopedRegistryDir {
public:
    explicit ScopedRegistryDir(const std::string& dir) : dir_(dir), env_(kVariable, dir) {}

    // The store file of a root, named as RegistryRootName gives it ("HKEY_CURRENT_USER").
    std::string StoreFile(const std::string& rootName) const {
        return dir_ + "/" + rootName + ".reg";
    }

    // The variable that overrides where the stores live.
    static constexpr const char* kVariable = "ZIZODUZ_REGISTRY_DIR";

private:
    std::string dir_;
    ScopedEnv env_;
};

// A test whose registry stores live in a temporary directory of their own.
class RegistryStoreTest : public ::testing::Test {
protected:
    TempDir dir_;
    ScopedRegistryDir registry_{dir_.Path()};

    std::string StoreFile(const char* rootName) const { return registry_.StoreFile(rootName); }
};

} // namespace zz::testing
