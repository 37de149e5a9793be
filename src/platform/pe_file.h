#pragma once

#include "platform/byte_reader.h"
#include "platform/resource_tree.h"

#include <vector>

// Reading the resource section of PE files (PE32 and PE32+). Writing is not supported.
namespace zz {

// Every resource of a PE file, found through the resource entry of its data directory;
// data addresses are mapped to file offsets through the section table, whichever section
// holds them. No resources when the directory entry is empty. Throws ExeFormatError for
// damaged headers or directories, NotExecutableError for MZ files that are not PE files.
std::vector<ResourceLeaf> ReadPeResources(const ByteReader& file);

} // namespace zz
