// Who can reach the live page, and the address a browser opens it at. The
// page is served on the address --serve gives: one of this machine's
// loopback addresses keeps it to this machine; any other address (every
// address, 0.0.0.0 or ::, or one of the machine's network addresses) lets
// anyone who can reach the machine watch the run, which is worth a warning.
// Plain functions of their arguments: nothing here opens a socket.
#pragma once

#include <string>

// Whether a server bound to host answers on this machine only: an IPv4
// address in 127.0.0.0/8, ::1, an IPv4 loopback address written as IPv6,
// or the name localhost. A name other than localhost counts as loopback only
// when every address it resolves to does.
bool isLoopbackHost(const std::string& host);

// Whether host stands for every address of the machine (0.0.0.0 or ::).
bool isEveryAddress(const std::string& host);

// What the program says about the page served on host:port.
struct LiveAddressNote {
  std::string url;      // the address a browser opens, "http://HOST:PORT/"
  std::string aside;    // said after the URL, in brackets; empty: nothing
  std::string warning;  // for an address other machines can reach; empty otherwise

  // The URL, and the aside in brackets after it when there is one.
  std::string urlAndAside() const { return aside.empty() ? url : url + " (" + aside + ")"; }
};

// The note for a page served on host:port. machineName is this machine's
// host name (the URL for every address uses it), or empty when it is not
// known (the URL is then 127.0.0.1's, with an aside on reaching it from
// elsewhere).
LiveAddressNote describeLiveAddress(const std::string& host, int port,
                                    const std::string& machineName);

// This machine's host name, or empty when it has none.
std::string machineName();
