// Discovery on the local network: a computer that wants to become a workstation sends a
// 19-byte probe to UDP port 47124 of every computer on its segment and of itself; every
// main computer answers with its name, HTTPS port and certificate fingerprint.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>

#include "kern/uitkomst.h"

namespace vz {

inline constexpr std::uint16_t ONTDEKKING_POORT = 47124;
inline constexpr std::string_view ONTDEKKING_PROEF = "VELDORIX-PROEF-ZOEK";

// {"app":"veldorix-zev","fp":…,"naam":…,"poort":47123}, compact.
std::string ontdekking_antwoord(const std::string& naam, const std::string& fp);

// The responder, on its own thread: binds 0.0.0.0:47124 (again every second while the port
// is taken) and answers every probe until a receive fails. Interrupted receives go on.
void ontdekking_beantwoorden(std::string naam, std::string fp);

// Searches for 1.2 s: the probe to 255.255.255.255 and to 127.0.0.1, then every answer that
// is JSON, one entry per fingerprint in the order of first answer: {adres, fp, naam}, with
// `adres` "<ip>:<poort>". A network address replaces a loopback one of the same entry.
// Never fails; no socket gives [].
Json zoek_hoofd();

// The socket address of a dotted IPv4 address and a port.
sockaddr_in ipv4_adres(const char* ip, std::uint16_t poort);

// This computer's address on the local network (the interface a packet to 192.0.2.1 would
// leave by); none without a route.
std::optional<std::string> eigen_ip();

}  // namespace vz
