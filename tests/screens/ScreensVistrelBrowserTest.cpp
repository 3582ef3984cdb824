/*
 * Checks how a resolved host and port become the base address of a screens app, or none when they
 * can't.
 */
#include "screens/ScreensVistrelBrowser.h"

#include <gtest/gtest.h>

using namespace lumora;

TEST(ScreensVistrelBrowser, ResolvedAddressesBecomeBaseUrls) {
    struct Case {
        const char* host;
        int port;
        const char* want;  // nullptr: none
    };
    // An IPv6 host gets brackets and loses its zone, so "fe80::1%en0" becomes "[fe80::1]". Ports 0
    // and 65536 lie just outside the valid range, and 1 is its lowest value.
    const Case cases[] = {
        {"fe80::1%en0", 51771, "http://[fe80::1]:51771"},
        {"fe80::1", 8080, "http://[fe80::1]:8080"},
        {"stage-mac.local", 51771, "http://stage-mac.local:51771"},
        {"169.254.32.1", 1, "http://169.254.32.1:1"},
        {"bad host/x", 51771, nullptr},
        {"h", 0, nullptr},
        {"h", 65536, nullptr},
        {"", 51771, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        const auto url = ScreensVistrelBrowser::baseUrl(QString::fromUtf8(c.host), c.port);
        if (!c.want) {
            EXPECT_FALSE(url.has_value()) << url->toString().toStdString();
            continue;
        }
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->toString(), QString::fromUtf8(c.want));
    }
}
