#pragma once

#include "frame/patch_signature.h"
#include "frame/payload.h"
#include "frame/switches.h"

#include <string>

// The installer's payload as stored, with the state of its signature. The payload is read
// from the file once, so that the bytes whose signature was checked are the bytes unpacked.
namespace zz {

struct StoredPayload {
    // The compressed document of an executable's payload resource.
    std::string Compressed;
    // The plain document file named by -xml instead (read when unpacked); such a file
    // carries no signature.
    std::string PlainFile;
    SignatureCheck Signature;
};

// The payload resource of a patch executable and its signature, checked against the trusted
// certificates at this moment. Throws "Resource XML not found" or the resource reader's
// errors; a damaged signature is an Invalid result, never an error.
StoredPayload ReadSignedPayload(const std::string& exePath);

// True when the command line holds -requiresigned (or /requiresigned): only a validly
// signed patch may then be installed.
bool RequiresSignedPatch(const CommandLine& commandLine);

// The installer's payload: the plain file of -xml when it has a value, else the running
// executable's own.
StoredPayload ReadInstallerStoredPayload(const CommandLine& commandLine);

// The patch document: the plain file read, or the payload decompressed (progress as
// ReadExecutablePayload reports it). Throws the reader's or zlib's error.
std::string UnpackPayload(StoredPayload&& payload, PayloadProgress& progress);

} // namespace zz
