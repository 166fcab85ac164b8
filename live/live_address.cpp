#include "live/live_address.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

namespace {

enum class Reach { kLoopback, kEvery, kNetwork };

Reach reachOf(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    const uint32_t value = ntohl(v4->sin_addr.s_addr);
    if (value >> 24 == 127) return Reach::kLoopback;
    return value == INADDR_ANY ? Reach::kEvery : Reach::kNetwork;
  }
  if (address->sa_family == AF_INET6) {
    const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return Reach::kLoopback;
    if (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127) return Reach::kLoopback;
    return IN6_IS_ADDR_UNSPECIFIED(&v6) ? Reach::kEvery : Reach::kNetwork;
  }
  return Reach::kNetwork;
}

bool sameLetters(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(a[k])) != b[k]) return false;
  }
  return true;
}

// How far a server bound to host reaches: the widest of the addresses host
// stands for (the name localhost is not looked up: it is this machine's).
// A name that resolves to nothing reaches as far as a network address
// could.
Reach reachOf(const std::string& host, bool lookUpNames) {
  if (sameLetters(host, "localhost")) return Reach::kLoopback;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = lookUpNames ? 0 : AI_NUMERICHOST;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
    return Reach::kNetwork;
  }
  Reach widest = Reach::kLoopback;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    const Reach reach = reachOf(a->ai_addr);
    if (reach == Reach::kEvery) {
      widest = reach;
    } else if (reach == Reach::kNetwork && widest == Reach::kLoopback) {
      widest = reach;
    }
  }
  freeaddrinfo(found);
  return widest;
}

// HOST:PORT, with an IPv6 address in brackets.
std::string hostAndPort(const std::string& host, int port) {
  const bool ipv6 = host.find(':') != std::string::npos;
  return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string urlOf(const std::string& host, int port) {
  return "http://" + hostAndPort(host, port) + "/";
}

}  // namespace

bool isLoopbackHost(const std::string& host) { return reachOf(host, true) == Reach::kLoopback; }

bool isEveryAddress(const std::string& host) { return reachOf(host, false) == Reach::kEvery; }

LiveAddressNote describeLiveAddress(const std::string& host, int port,
                                    const std::string& machineName) {
  LiveAddressNote note;
  if (isLoopbackHost(host)) {
    note.url = urlOf(host, port);
    return note;
  }
  const std::string where = hostAndPort(host, port);
  const std::string keep = "; --serve " + std::to_string(port) + " keeps it to this machine";
  if (!isEveryAddress(host)) {
    note.url = urlOf(host, port);
    note.warning =
        "anyone who can reach this machine can watch the run: the live view answers on " + where +
        ", an address other machines can reach" + keep;
    return note;
  }
  // Bound to every address: the machine's name is what a browser elsewhere
  // opens, and this machine's own loopback address answers too.
  const bool v6 = host.find(':') != std::string::npos;
  const std::string here = urlOf(v6 ? "::1" : "127.0.0.1", port);
  // The name is not looked up: many a machine finds its own name at a
  // loopback address, where others find it on the network.
  if (!machineName.empty() && !sameLetters(machineName, "localhost")) {
    note.url = urlOf(machineName, port);
    note.aside = "on this machine also " + here;
  } else {
    note.url = here;
    note.aside = std::string("from another machine, put this machine's name or network address ") +
                 "in place of " + (v6 ? "[::1]" : "127.0.0.1");
  }
  note.warning =
      "anyone who can reach this machine can watch the run: the live view answers on every "
      "address of this machine (" +
      where + "), not only on " + (v6 ? "::1" : "127.0.0.1") + keep;
  return note;
}

std::string machineName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}
