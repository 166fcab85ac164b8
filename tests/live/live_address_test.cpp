// Who can reach the live page: a loopback address keeps it to this machine
// without a word; any other is warned of, with a URL a browser can open.
#include "live/live_address.h"

#include <gtest/gtest.h>

namespace {

TEST(LiveAddress, WarnsOfEveryAddressThatIsNotLoopbackWithAUrlABrowserOpens) {
  struct Case {
    const char* host;
    const char* machine;  // this machine's name
    const char* url;
    const char* aside;   // "": none
    const char* warned;  // what the warning names; "": no warning
  };
  const Case cases[] = {
      {"127.0.0.1", "box", "http://127.0.0.1:8080/", "", ""},
      {"127.0.1.1", "box", "http://127.0.1.1:8080/", "", ""},
      {"localhost", "box", "http://localhost:8080/", "", ""},
      {"LocalHost", "box", "http://LocalHost:8080/", "", ""},
      {"::1", "box", "http://[::1]:8080/", "", ""},
      {"::ffff:127.0.0.1", "box", "http://[::ffff:127.0.0.1]:8080/", "", ""},
      {"0.0.0.0", "box", "http://box:8080/", "on this machine also http://127.0.0.1:8080/",
       "every address of this machine (0.0.0.0:8080), not only on 127.0.0.1"},
      {"0.0.0.0", "", "http://127.0.0.1:8080/",
       "from another machine, put this machine's name or network address in place of 127.0.0.1",
       "every address of this machine (0.0.0.0:8080)"},
      {"0.0.0.0", "localhost", "http://127.0.0.1:8080/",
       "from another machine, put this machine's name or network address in place of 127.0.0.1",
       "every address of this machine (0.0.0.0:8080)"},
      {"::", "box", "http://box:8080/", "on this machine also http://[::1]:8080/",
       "every address of this machine ([::]:8080), not only on ::1"},
      {"192.168.1.5", "box", "http://192.168.1.5:8080/", "",
       "192.168.1.5:8080, an address other machines can reach"},
      {"2001:db8::7", "box", "http://[2001:db8::7]:8080/", "",
       "[2001:db8::7]:8080, an address other machines can reach"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " on " + c.machine);
    const LiveAddressNote note = describeLiveAddress(c.host, 8080, c.machine);
    EXPECT_EQ(note.url, c.url);
    EXPECT_EQ(note.aside, c.aside);
    // The warned column decides both checks, so isLoopbackHost and the note must agree: a host
    // counts as loopback exactly when its warning is empty.
    EXPECT_EQ(isLoopbackHost(c.host), *c.warned == '\0');
    if (*c.warned == '\0') {
      EXPECT_EQ(note.warning, "");
    } else {
      // The table holds just the part of the warning that depends on the address, so a search is
      // enough here; the full sentence is compared once below.
      EXPECT_NE(note.warning.find(c.warned), std::string::npos) << note.warning;
    }
  }
  const LiveAddressNote every = describeLiveAddress("0.0.0.0", 8080, "box");
  // urlAndAside puts the aside in round brackets after the URL.
  EXPECT_EQ(every.urlAndAside(), "http://box:8080/ (on this machine also http://127.0.0.1:8080/)");
  EXPECT_EQ(every.warning,
            "anyone who can reach this machine can watch the run: the live view answers on every "
            "address of this machine (0.0.0.0:8080), not only on 127.0.0.1; --serve 8080 keeps "
            "it to this machine");
}

}  // namespace
