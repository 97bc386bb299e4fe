// The services of one program run: what a module gets from outside itself.
//
// `app` builds one Diensten at start and hands it to every arm through its opdracht
// (Opdracht::diensten) and to every background job when it starts; tests build their own
// with a fake clock and short limits. Nothing here is set later: a module that needs a
// neighbour (a module above it, or one beside it) declares the narrow interface it asks
// for in its own header, the module that answers implements it, and `app` puts it in.
// This header is the lowest layer's: it includes nothing above kern and only names those
// interfaces (forward declarations); a module includes the header that defines the one it
// reads.
//
// Thread safety: built once before any request runs, then only read, from any thread.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

// Neighbour interfaces, each defined by the module that asks for it.
struct DocumentBlokLeverancier;  // document/document_gegevens.h: blocks of the document data
struct VoorkeurenBuren;          // bedrijf/voorkeuren.h: number preview, address block
struct MailBuren;                // mail/versturen.h: the sales module's check of a document
struct FactuurBuren;             // verkoop/factuur.h: instalment overview, Peppol columns
struct UitgaveDiensten;          // bank/uitgavediensten.h: the expense work of the bank
struct StapHaken;                // opwaardering/stap_haken.h: users' and schedules' steps
struct ProductafbeeldingBuren;   // producten/productafbeeldingen.h: the image mail

// The clock. An empty function is the system's own.
struct Klok {
    // Unix seconds.
    std::function<std::int64_t()> seconden;
    // A steady clock for deadlines and waits.
    std::function<std::chrono::steady_clock::time_point()> monotoon;

    std::int64_t nu_seconden() const {
        if (seconden) return seconden();
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    std::chrono::steady_clock::time_point nu_monotoon() const {
        if (monotoon) return monotoon();
        return std::chrono::steady_clock::now();
    }
};

// Which credential store keeps this run's secrets (platform/sleutelbos.h does the keeping):
// the program leaves the choice to the desktop (the Secret Service where one answers, else
// the file store), tests choose the file store in a folder of their own.
enum class SleutelbosSoort { automatisch, secret_service, bestand };
struct Sleutelbos {
    SleutelbosSoort soort = SleutelbosSoort::automatisch;
    // The longest one call of the Secret Service may take before it counts as not answering;
    // zero: only libsecret's own limits (its D-Bus calls time out after 25 s, a prompt to unlock
    // the keyring waits for its user). Tests shorten it.
    std::chrono::milliseconds wachttijd{0};
};

// The time limits of outside work. Tests shorten them.
struct Limieten {
    // The PDF browser: loading one page, making one PDF.
    std::chrono::milliseconds pdf_laden{20000};
    std::chrono::milliseconds pdf_maken{60000};
    // One printout through CUPS.
    std::chrono::milliseconds printer{300000};
    // One request to Mollie: connecting, and in all.
    std::chrono::milliseconds mollie_verbinden{10000};
    std::chrono::milliseconds mollie_totaal{30000};
};

struct Diensten {
    Klok klok;
    Limieten limieten;
    // The credential store every module that keeps a secret hands on to it.
    Sleutelbos sleutelbos;
    // What turns a document's HTML into PDF bytes for the series output (tests count or fail
    // it); empty: the PDF browser within the PDF limits.
    std::function<Uitkomst<std::vector<std::uint8_t>>(std::string_view html)> pdf_maker;
    // The maker's Ed25519 public key that signs support reply codes (a build setting of the
    // program; tests use a pair of their own). None: every reply code is refused.
    std::optional<std::array<std::uint8_t, 32>> support_sleutel;

    // Per module, what it asks of a neighbour; null where no neighbour answers (a module
    // then does what it does without one, as its header says).
    std::vector<std::shared_ptr<const DocumentBlokLeverancier>> document_blokken;
    std::shared_ptr<const VoorkeurenBuren> voorkeuren;
    std::shared_ptr<const MailBuren> mail;
    std::shared_ptr<const FactuurBuren> factuur;
    std::shared_ptr<const UitgaveDiensten> uitgaven;
    std::shared_ptr<const StapHaken> stappen;
    std::shared_ptr<const ProductafbeeldingBuren> productafbeelding;
};

}  // namespace vz
