// The main computer's own TLS certificate: self-signed, ECDSA P-256 with SHA-256, one DNS
// name "veldorix-hoofdcomputer", valid from 1975 to 4096. Nobody vouches for it; a paired
// workstation knows its SHA-256 fingerprint and accepts nothing else.
//
// The certificate lies in the data folder as "hoofd-cert.pem" and "hoofd-cert.der"; its
// private key (PKCS#8 PEM) in the credential store under "VELDORIX ZEV hoofdcomputer".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "kern/crypto.h"
#include "kern/diensten.h"
#include "kern/uitkomst.h"

namespace vz {

struct HoofdCertificaat {
    std::string pem;          // the certificate as PEM text
    std::string der;          // the same certificate, DER bytes
    std::string sleutel_pem;  // its private key, PKCS#8 PEM
    Sha256 fp{};              // SHA-256 over `der`
};

// "VELDORIX ZEV <woorden>", with " (<profile>)" when VELDORIX_PROFIEL is set: the target
// names of the network part's secrets.
std::string netwerk_doel(std::string_view woorden);

// A new key pair and certificate; the failure is OpenSSL's text.
Uitkomst<HoofdCertificaat> certificaat_maken();

// The certificate in use: read from `map` and the credential store (a "hoofd-key.pem"
// beside them moves into the store) when all of it reads and belongs together, else made
// anew and written (pem, key, der). A failing store while reading the key, or a failure
// while making or writing, is the answer, unchanged.
Uitkomst<HoofdCertificaat> certificaat_zeker(const std::filesystem::path& map, const Sleutelbos& bos);

}  // namespace vz
