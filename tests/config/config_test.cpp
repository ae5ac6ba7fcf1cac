/*
 * Checks the built-in application identity, window sizes, updater settings, the allow-list of
 * add-on commands, the URL schemes the opener accepts and the single-instance names.
 */
#include <gtest/gtest.h>

#include "config/app_config.hpp"

TEST(AppConfig, IdentityAndWindow) {
    auto c = config::build_app_context_on_thread();
    EXPECT_EQ(c.product_name, "TallyLoom Vel");
    EXPECT_EQ(c.version.to_string(), "0.5.0-vel.1");
    EXPECT_EQ(c.identifier, "com.tallyloom.vel");
    EXPECT_EQ(c.window.title, "TallyLoom Vel");
    // Width and height are folded into one number, so 1100 by 720 must give 1100720 and a single
    // check covers both.
    EXPECT_EQ(c.window.width * 1000 + c.window.height, 1100 * 1000 + 720);
    EXPECT_EQ(c.window.min_width * 1000 + c.window.min_height, 900 * 1000 + 600);
    ASSERT_EQ(c.updater.endpoints.size(), 1u);
    EXPECT_TRUE(c.updater.endpoints[0].starts_with("https://"));
    EXPECT_TRUE(c.updater.endpoints[0].ends_with("/updates/tallyloom-vel-latest.json"));
    EXPECT_EQ(c.updater.pubkey.size(), 152u);
}

// Granting works by exact text. A different case, a missing plugin: prefix, an ungranted command
// of a granted plugin and the empty string are all refused.
TEST(AppConfig, AddOnGrant) {
    for (const char* ok : {"plugin:app|version", "plugin:event|listen", "plugin:updater|download_and_install",
                           "plugin:opener|open_url", "plugin:window|inner_size", "plugin:process|restart"})
        EXPECT_TRUE(config::addon_granted(ok)) << ok;
    for (const char* no : {"plugin:window|set_size", "plugin:deep-link|get_current", "plugin:app|Version",
                           "plugin:fs|read_file", "app|version", ""})
        EXPECT_FALSE(config::addon_granted(no)) << no;
    EXPECT_EQ(config::not_allowed_text("plugin:window|set_size"), "Command plugin:window|set_size not allowed by ACL");
}

// Only a lowercase listed scheme at the very start passes. Uppercase, a leading space and unlisted
// schemes are refused.
TEST(AppConfig, OpenerScope) {
    for (const char* ok : {"https://a.b/c", "http://x", "mailto:me@x.y", "tel:+123"})
        EXPECT_TRUE(config::opener_scope_allows(ok)) << ok;
    for (const char* no : {"file:///etc/passwd", "HTTPS://a", "javascript:alert(1)", "ftp://x", " https://x", ""})
        EXPECT_FALSE(config::opener_scope_allows(no)) << no;
}

TEST(AppConfig, SingleInstanceNames) {
    EXPECT_EQ(config::single_instance_bus_name(), "com.tallyloom.vel.SingleInstance");
    EXPECT_EQ(config::single_instance_object_path(), "/com/tallyloom/vel/SingleInstance");
}
