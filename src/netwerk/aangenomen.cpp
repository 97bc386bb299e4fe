#include "netwerk/aangenomen.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "kern/uitkomst.h"
#include "netwerk/netwerklog.h"
#include "platform/schrijven.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t MIN_HERSCHRIJVEN = 64;  // lines below which the file is never rewritten

std::string regel(const std::string& id, std::int64_t unix) {
    return Json::array({unix, id}).dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

int toevoegen_openen(const fs::path& pad) {
    return ::open(pad.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

}  // namespace

AangenomenVerzoeken::AangenomenVerzoeken(fs::path pad, std::chrono::seconds bewaren, Tijd nu, std::int64_t unix_nu)
    : pad_(std::move(pad)) {
    std::ifstream in(pad_, std::ios::binary);
    if (!in) return;  // made at the first id
    std::string r;
    while (std::getline(in, r)) {
        const Json j = Json::parse(r, nullptr, false);
        if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_string()) continue;
        const std::int64_t t = j[0].get<std::int64_t>();
        const std::int64_t oud = unix_nu - t;
        // A clock set back keeps an id as long as one set forward: either way by the window.
        if (oud >= bewaren.count() || -oud >= bewaren.count()) continue;
        const Tijd tijd = nu - std::chrono::seconds(std::max<std::int64_t>(oud, 0));
        auto [it, nieuw] = ids_.try_emplace(j[1].get<std::string>(), Aanname{tijd, t});
        if (!nieuw && it->second.unix < t) it->second = Aanname{tijd, t};
    }
    in.close();
    std::lock_guard l(slot_);
    herschrijven();
}

AangenomenVerzoeken::~AangenomenVerzoeken() {
    if (fd_ >= 0) ::close(fd_);
}

void AangenomenVerzoeken::herschrijven() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    std::string inhoud;
    for (const auto& [id, a] : ids_) inhoud += regel(id, a.unix);
    if (int e = atomisch_vervangen(pad_, inhoud, 0600, Umask::negeren)) {
        netwerk_log("aangenomen verzoeken niet bewaard: " + std::string(std::strerror(e)));
        return;
    }
    regels_ = ids_.size();
    fd_ = toevoegen_openen(pad_);
}

bool AangenomenVerzoeken::aannemen(const std::string& id, std::chrono::seconds bewaren, Tijd nu,
                                   std::int64_t unix_nu) {
    std::lock_guard l(slot_);
    std::erase_if(ids_, [&](const auto& paar) { return nu - paar.second.tijd >= bewaren; });
    auto [it, nieuw] = ids_.insert_or_assign(id, Aanname{nu, unix_nu});
    if (!nieuw) return false;
    if (regels_ >= MIN_HERSCHRIJVEN && regels_ >= 2 * ids_.size()) {
        herschrijven();  // holds the new id too
        if (fd_ >= 0) return true;
    }
    if (fd_ < 0) fd_ = toevoegen_openen(pad_);
    // A torn line of an earlier failure would swallow the start of this one: a line that does
    // not go down whole is followed by a rewrite at the next id.
    if (fd_ >= 0 && alles_schrijven(fd_, regel(id, unix_nu)) && ::fdatasync(fd_) == 0) {
        ++regels_;
        return true;
    }
    netwerk_log("aangenomen verzoek niet bewaard: " + std::string(std::strerror(errno)));
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    regels_ = 2 * MIN_HERSCHRIJVEN + 2 * ids_.size();  // rewrite whole at the next id
    return true;
}

}  // namespace vz
