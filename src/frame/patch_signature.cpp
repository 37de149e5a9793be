#include "frame/patch_signature.h"

#include "platform/dir_listing.h"
#include "platform/environment.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "platform/text.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <climits>
#include <memory>

namespace zz {

namespace {

template <auto Free> struct Freer {
    template <class T> void operator()(T* object) const { Free(object); }
};
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Freer<CMS_ContentInfo_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Freer<X509_STORE_free>>;
using StoreCtxPtr = std::unique_ptr<X509_STORE_CTX, Freer<X509_STORE_CTX_free>>;
using Asn1TimePtr = std::unique_ptr<ASN1_TIME, Freer<ASN1_TIME_free>>;
using Utf8StringPtr = std::unique_ptr<ASN1_UTF8STRING, Freer<ASN1_UTF8STRING_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, Freer<EVP_MD_CTX_free>>;
using BioPtr = std::unique_ptr<BIO, Freer<BIO_free>>;

struct CertStackFree {
    void operator()(STACK_OF(X509) * certs) const { sk_X509_pop_free(certs, X509_free); }
};
using CertStackPtr = std::unique_ptr<STACK_OF(X509), CertStackFree>;

// What a failed check says, once the signature has been looked at.
struct Refusal {
    std::string reason;
};

// A text from a certificate or signature made safe for one log line: control characters
// would let a signer's name start log lines of its own.
std::string OneLine(std::string_view utf8) {
    std::string text = Utf8ToCp1252(utf8);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return text;
}

std::string StringText(const ASN1_STRING* string) {
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, string);
    if (length < 0)
        return {};
    std::string text(reinterpret_cast<const char*>(utf8), size_t(length));
    OPENSSL_free(utf8);
    return OneLine(text);
}

// The certificate's common name, or its whole subject when it has none.
std::string CommonName(X509* certificate) {
    const X509_NAME* subject = X509_get_subject_name(certificate);
    const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (index >= 0)
        return StringText(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
    const BioPtr bio(BIO_new(BIO_s_mem()));
    X509_NAME_print_ex(bio.get(), subject, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return OneLine(std::string_view(data, size_t(size)));
}

std::time_t ToTimeT(const ASN1_TIME* time) {
    const Asn1TimePtr epoch(ASN1_TIME_set(nullptr, 0));
    int days = 0, seconds = 0;
    if (!epoch || !ASN1_TIME_diff(&days, &seconds, epoch.get(), time))
        throw Refusal{"the signing time in the signature is damaged"};
    return std::time_t(days) * 86400 + seconds;
}

std::time_t SigningTime(CMS_SignerInfo* signer) {
    const int index = CMS_signed_get_attr_by_NID(signer, NID_pkcs9_signingTime, -1);
    if (index < 0)
        throw Refusal{"the signature does not record its signing time"};
    const ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(CMS_signed_get_attr(signer, index), 0);
    if (value == nullptr ||
        (value->type != V_ASN1_UTCTIME && value->type != V_ASN1_GENERALIZEDTIME))
        throw Refusal{"the signing time in the signature is damaged"};
    return ToTimeT(value->value.utctime);
}

// The description an unsigned content-hints attribute carries ("" when none):
// SEQUENCE { contentDescription UTF8String OPTIONAL, contentType OBJECT IDENTIFIER }.
std::string Description(CMS_SignerInfo* signer) {
    const int index = CMS_unsigned_get_attr_by_NID(signer, NID_id_smime_aa_contentHint, -1);
    if (index < 0)
        return {};
    const ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(CMS_unsigned_get_attr(signer, index), 0);
    if (value == nullptr || value->type != V_ASN1_SEQUENCE)
        return {};
    const unsigned char* p = ASN1_STRING_get0_data(value->value.sequence);
    long length = 0;
    int tag = 0, tagClass = 0;
    if (ASN1_get_object(&p, &length, &tag, &tagClass, ASN1_STRING_length(value->value.sequence)) &
            0x80 ||
        tag != V_ASN1_SEQUENCE)
        return {};
    const Utf8StringPtr text(d2i_ASN1_UTF8STRING(nullptr, &p, length));
    return text ? StringText(text.get()) : std::string();
}

// The payload's digest against the one the signature recorded.
void CheckContentDigest(CMS_SignerInfo* signer, std::string_view content) {
    X509_ALGOR* digestAlgorithm = nullptr;
    CMS_SignerInfo_get0_algs(signer, nullptr, nullptr, &digestAlgorithm, nullptr);
    const ASN1_OBJECT* algorithm = nullptr;
    X509_ALGOR_get0(&algorithm, nullptr, nullptr, digestAlgorithm);
    const EVP_MD* md = algorithm ? EVP_get_digestbyobj(algorithm) : nullptr;
    if (md == nullptr)
        throw Refusal{"the signature uses an unknown digest"};
    const ASN1_OCTET_STRING* recorded =
        static_cast<const ASN1_OCTET_STRING*>(CMS_signed_get0_data_by_OBJ(
            signer, OBJ_nid2obj(NID_pkcs9_messageDigest), -3, V_ASN1_OCTET_STRING));
    if (recorded == nullptr)
        throw Refusal{"the signature is damaged"};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    const MdCtxPtr context(EVP_MD_CTX_new());
    if (!context || !EVP_DigestInit_ex(context.get(), md, nullptr) ||
        !EVP_DigestUpdate(context.get(), content.data(), content.size()) ||
        !EVP_DigestFinal_ex(context.get(), digest, &digestLength))
        throw Refusal{"the payload's digest cannot be computed"};
    if (ASN1_STRING_length(recorded) != int(digestLength) ||
        CRYPTO_memcmp(ASN1_STRING_get0_data(recorded), digest, digestLength) != 0)
        throw Refusal{"the payload has been changed since it was signed"};
}

StorePtr TrustedStore(const std::vector<std::string>& trustDirs) {
    StorePtr store(X509_STORE_new());
    for (const std::string& dir : trustDirs) {
        for (const DirEntry& entry : ListDirectory(dir, "*.pem")) {
            if (entry.isDirectory)
                continue;
            const std::string path = OsPath(IncludeTrailingPathDelimiter(dir) + entry.name);
            // A file that holds no certificate trusts nothing; the others still count.
            X509_STORE_load_file(store.get(), path.c_str());
        }
    }
    // An administrator may trust an intermediate or a signer's own certificate, not only a
    // root.
    X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN);
    ERR_clear_error();
    return store;
}

std::string ChainError(X509_STORE_CTX* context, X509* signer, std::time_t signingTime) {
    X509* current = X509_STORE_CTX_get_current_cert(context);
    const std::string name = CommonName(current != nullptr ? current : signer);
    const std::string when = UtcTimeText(signingTime);
    const int error = X509_STORE_CTX_get_error(context);
    switch (error) {
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return Format("the certificate of \"%s\" was not yet valid at the signing time %s",
                      name.c_str(), when.c_str());
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return Format("the certificate of \"%s\" had expired at the signing time %s", name.c_str(),
                      when.c_str());
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return Format("the signer \"%s\" is not trusted on this machine",
                      CommonName(signer).c_str());
    default:
        return Format("the certificate of \"%s\" cannot be verified (%s)", name.c_str(),
                      X509_verify_cert_error_string(error));
    }
}

void CheckChain(X509* signer, STACK_OF(X509) * included, const std::vector<std::string>& trustDirs,
                std::time_t signingTime) {
    const StorePtr store = TrustedStore(trustDirs);
    const StoreCtxPtr context(X509_STORE_CTX_new());
    if (!store || !context || !X509_STORE_CTX_init(context.get(), store.get(), signer, included))
        throw Refusal{"the certificates cannot be checked"};
    // Checked as they stood when the patch was signed: a patch stays installable after its
    // certificate expires, as long as it was signed while the certificate was valid.
    X509_STORE_CTX_set_time(context.get(), 0, signingTime);
    if (X509_verify_cert(context.get()) != 1)
        throw Refusal{ChainError(context.get(), signer, signingTime)};
}

// A certificate that declares what its key is for must allow code signing.
void CheckKeyUsage(X509* signer) {
    const uint32_t flags = X509_get_extension_flags(signer);
    const bool extendedOk = (flags & EXFLAG_XKUSAGE) == 0 ||
                            (X509_get_extended_key_usage(signer) & (XKU_CODE_SIGN | XKU_ANYEKU));
    const bool keyOk =
        (flags & EXFLAG_KUSAGE) == 0 || (X509_get_key_usage(signer) & KU_DIGITAL_SIGNATURE);
    if (!extendedOk || !keyOk)
        throw Refusal{Format("the certificate of \"%s\" is not meant for code signing",
                             CommonName(signer).c_str())};
}

CmsPtr ParseSignature(std::string_view signature) {
    if (signature.size() > kMaxSignatureSize || signature.size() > size_t(LONG_MAX))
        throw Refusal{"the signature is damaged"};
    const unsigned char* p = reinterpret_cast<const unsigned char*>(signature.data());
    CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, long(signature.size())));
    // Bytes after the signature would be carried unchecked.
    if (!cms || p != reinterpret_cast<const unsigned char*>(signature.data()) + signature.size() ||
        OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed ||
        CMS_is_detached(cms.get()) != 1)
        throw Refusal{"the signature is damaged"};
    return cms;
}

} // namespace

std::string SignatureCheck::StateText() const {
    switch (State) {
    case SignatureState::Unsigned:
        return kNotSignedText;
    case SignatureState::Valid:
        return "Signed by " + Signer;
    case SignatureState::Invalid:
        break;
    }
    return kSignatureNotValidText + Reason;
}

std::vector<std::string> TrustedCertificateDirs() {
    const std::string own = GetEnv("ZIZODUZ_TRUST_DIR");
    if (!own.empty())
        return {own};
    std::vector<std::string> dirs{IncludeTrailingPathDelimiter(MachineConfigDir()) + "trusted"};
    const std::string user = UserConfigDir();
    if (!user.empty())
        dirs.push_back(IncludeTrailingPathDelimiter(user) + "trusted");
    return dirs;
}

SignatureCheck VerifyDetachedSignature(std::string_view content, std::string_view signature,
                                       const std::vector<std::string>& trustDirs, std::time_t now) {
    SignatureCheck check;
    check.State = SignatureState::Invalid;
    try {
        const CmsPtr cms = ParseSignature(signature);
        STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
        if (sk_CMS_SignerInfo_num(signers) != 1)
            throw Refusal{"the signature must have exactly one signer"};
        CMS_SignerInfo* signer = sk_CMS_SignerInfo_value(signers, 0);
        check.Description = Description(signer);

        // The signer's certificate travels in the signature.
        CMS_set1_signers_certs(cms.get(), nullptr, 0);
        X509* certificate = nullptr;
        CMS_SignerInfo_get0_algs(signer, nullptr, &certificate, nullptr, nullptr);
        if (certificate == nullptr)
            throw Refusal{"the signer's certificate is missing from the signature"};
        check.Signer = CommonName(certificate);

        check.SigningTime = SigningTime(signer);
        if (check.SigningTime > now)
            throw Refusal{Format("the signing time %s lies in the future",
                                 UtcTimeText(check.SigningTime).c_str())};
        CheckContentDigest(signer, content);
        // The signed attributes (digest and signing time among them) against the signature.
        if (CMS_SignerInfo_verify(signer) != 1)
            throw Refusal{"the signature does not match its signed data"};

        const CertStackPtr included(CMS_get1_certs(cms.get()));
        CheckChain(certificate, included.get(), trustDirs, check.SigningTime);
        CheckKeyUsage(certificate);
        check.State = SignatureState::Valid;
    } catch (const Refusal& refusal) {
        check.Reason = refusal.reason;
    }
    ERR_clear_error();
    return check;
}

std::string AddSignatureDescription(std::string_view signature, std::string_view description) {
    const Exception unreadable("the signature cannot be read");
    CmsPtr cms;
    try {
        cms = ParseSignature(signature);
    } catch (const Refusal&) {
        throw unreadable;
    }
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
    if (sk_CMS_SignerInfo_num(signers) != 1)
        throw unreadable;

    // ContentHints ::= SEQUENCE { contentDescription UTF8String, contentType id-data }
    const std::string utf8 = Cp1252ToUtf8(description);
    const Utf8StringPtr text(ASN1_UTF8STRING_new());
    if (!text || !ASN1_STRING_set(text.get(), utf8.data(), int(utf8.size())))
        throw unreadable;
    const ASN1_OBJECT* dataType = OBJ_nid2obj(NID_pkcs7_data);
    const int textLength = i2d_ASN1_UTF8STRING(text.get(), nullptr);
    const int typeLength = i2d_ASN1_OBJECT(dataType, nullptr);
    const int total = ASN1_object_size(1, textLength + typeLength, V_ASN1_SEQUENCE);
    std::string hints(size_t(total), '\0');
    unsigned char* p = reinterpret_cast<unsigned char*>(hints.data());
    ASN1_put_object(&p, 1, textLength + typeLength, V_ASN1_SEQUENCE, V_ASN1_UNIVERSAL);
    i2d_ASN1_UTF8STRING(text.get(), &p);
    i2d_ASN1_OBJECT(dataType, &p);

    const std::unique_ptr<ASN1_STRING, Freer<ASN1_STRING_free>> sequence(
        ASN1_STRING_type_new(V_ASN1_SEQUENCE));
    if (!sequence || !ASN1_STRING_set(sequence.get(), hints.data(), total) ||
        !CMS_unsigned_add1_attr_by_NID(sk_CMS_SignerInfo_value(signers, 0),
                                       NID_id_smime_aa_contentHint, V_ASN1_SEQUENCE, sequence.get(),
                                       -1))
        throw unreadable;
    unsigned char* der = nullptr;
    const int length = i2d_CMS_ContentInfo(cms.get(), &der);
    if (length <= 0)
        throw unreadable;
    std::string result(reinterpret_cast<const char*>(der), size_t(length));
    OPENSSL_free(der);
    ERR_clear_error();
    return result;
}

std::string UtcTimeText(std::time_t time) {
    std::tm parts{};
    if (OPENSSL_gmtime(&time, &parts) == nullptr)
        return "?";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

} // namespace zz
