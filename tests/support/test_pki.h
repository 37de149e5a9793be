#pragma once

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Throw-away keys, certificates and signatures for the signing tests, made on the spot: no
// key is ever committed.
namespace zz::testing {

inline void Check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("test PKI: ") + what);
}

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct X509Free {
    void operator()(X509* cert) const { X509_free(cert); }
};
using KeyPtr = std::shared_ptr<EVP_PKEY>;
using CertPtr = std::shared_ptr<X509>;

// What a certificate's key may be used for.
enum class Usage { CodeSigning, EmailOnly, Undeclared };

// A key and its certificate.
struct TestIdentity {
    KeyPtr key;
    CertPtr cert;
};

inline constexpr std::time_t kDay = 24 * 60 * 60;

// A P-256 key pair (quick to make, unlike RSA).
inline KeyPtr MakeKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    Check(key != nullptr, "key");
    return KeyPtr(key, PkeyFree());
}

inline void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    Check(extension != nullptr && X509_add_ext(cert, extension, -1), "extension");
    X509_EXTENSION_free(extension);
}

// A certificate for commonName valid from notBefore to notAfter, issued by issuer (itself
// when null). A CA may sign certificates; a signer gets the usages asked for.
inline TestIdentity MakeIdentity(const std::string& commonName, std::time_t notBefore,
                                 std::time_t notAfter, const TestIdentity* issuer = nullptr,
                                 bool ca = false, Usage usage = Usage::CodeSigning) {
    TestIdentity identity{MakeKey(), CertPtr(X509_new(), X509Free())};
    X509* cert = identity.cert.get();
    static long serial = 1;
    Check(X509_set_version(cert, 2) && ASN1_INTEGER_set(X509_get_serialNumber(cert), ++serial),
          "serial");
    Check(X509_time_adj_ex(X509_getm_notBefore(cert), 0, 0, &notBefore) &&
              X509_time_adj_ex(X509_getm_notAfter(cert), 0, 0, &notAfter),
          "validity");
    X509_NAME* name = X509_get_subject_name(cert);
    Check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                                     -1, 0),
          "name");
    X509* issuerCert = issuer ? issuer->cert.get() : cert;
    Check(X509_set_issuer_name(cert, X509_get_subject_name(issuerCert)), "issuer");
    Check(X509_set_pubkey(cert, identity.key.get()), "public key");
    AddExtension(cert, issuerCert, NID_subject_key_identifier, "hash");
    if (ca) {
        AddExtension(cert, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else if (usage != Usage::Undeclared) {
        AddExtension(cert, issuerCert, NID_basic_constraints, "CA:FALSE");
        AddExtension(cert, issuerCert, NID_key_usage, "critical,digitalSignature");
        AddExtension(cert, issuerCert, NID_ext_key_usage,
                     usage == Usage::CodeSigning ? "codeSigning" : "emailProtection");
    }
    EVP_PKEY* signingKey = issuer ? issuer->key.get() : identity.key.get();
    Check(X509_sign(cert, signingKey, EVP_sha256()) > 0, "certificate signature");
    return identity;
}

inline std::string CertificatePem(const TestIdentity& identity) {
    BIO* bio = BIO_new(BIO_s_mem());
    Check(PEM_write_bio_X509(bio, identity.cert.get()), "PEM certificate");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, size_t(size));
    BIO_free(bio);
    return pem;
}

inline std::string KeyPem(const TestIdentity& identity) {
    BIO* bio = BIO_new(BIO_s_mem());
    Check(PEM_write_bio_PrivateKey(bio, identity.key.get(), nullptr, nullptr, 0, nullptr, nullptr),
          "PEM key");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, size_t(size));
    BIO_free(bio);
    return pem;
}

// A detached signature (DER) over content whose signing time is signedAt: what the signing
// tool makes, with a clock of the test's choosing.
inline std::string SignAt(std::string_view content, const TestIdentity& signer,
                          const std::vector<TestIdentity>& chain, std::time_t signedAt) {
    const unsigned flags = CMS_DETACHED | CMS_BINARY;
    CMS_ContentInfo* cms = CMS_sign(nullptr, nullptr, nullptr, nullptr, flags | CMS_PARTIAL);
    Check(cms != nullptr, "CMS");
    for (const TestIdentity& link : chain)
        Check(CMS_add1_cert(cms, link.cert.get()), "chain");
    CMS_SignerInfo* info = CMS_add1_signer(cms, signer.cert.get(), signer.key.get(), EVP_sha256(),
                                           flags | CMS_PARTIAL);
    Check(info != nullptr, "signer");
    ASN1_TIME* time = ASN1_TIME_set(nullptr, signedAt);
    Check(CMS_signed_add1_attr_by_NID(info, NID_pkcs9_signingTime, time->type, time, -1),
          "signing time");
    ASN1_TIME_free(time);
    BIO* data = BIO_new_mem_buf(content.data(), int(content.size()));
    Check(CMS_final(cms, data, nullptr, flags), "sign");
    BIO_free(data);
    unsigned char* der = nullptr;
    const int length = i2d_CMS_ContentInfo(cms, &der);
    Check(length > 0, "DER");
    std::string result(reinterpret_cast<const char*>(der), size_t(length));
    OPENSSL_free(der);
    CMS_ContentInfo_free(cms);
    return result;
}

} // namespace zz::testing
