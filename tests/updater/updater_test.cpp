// The updater against a loopback manifest server, with throwaway keys made
// by Debian's minisign.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/loopback_http.hpp"
#include "support/temp_dir.hpp"
#include "updater/minisign.hpp"
#include "updater/updater.hpp"

namespace {

namespace fs = std::filesystem;

// Returns the file's raw bytes, or an empty string if it cannot be opened.
std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// EVP_EncodeBlock writes 4 characters per started 3-byte group plus a trailing NUL, so 5 bytes
// need 4*2+1 = 9; it returns 8, and the string is cut to that.
std::string base64(const std::string& s) {
    std::string out(4 * ((s.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(s.data()), int(s.size()));
    out.resize(size_t(n));
    return out;
}

// The command's output is discarded; a non-zero exit fails the test and shows the command.
void run(const std::string& cmd) { ASSERT_EQ(std::system((cmd + " >/dev/null 2>&1").c_str()), 0) << cmd; }

class UpdaterTest : public ::testing::Test {
protected:
    // Each test gets two key pairs, an executable "installed" file holding "old program", and the
    // package bytes in pkg. sign then signs pkg, and the download serves the same bytes.
    void SetUp() override {
        make_key("release");
        make_key("foreign");
        installed = tmp.path() / "TallyLoom.AppImage";
        std::ofstream(installed) << "old program";
        fs::permissions(installed, fs::perms(0755));
        package = std::string(70000, 'p') + "new program";
        std::ofstream(tmp.path() / "pkg", std::ios::binary) << package;
    }

    void make_key(const std::string& name) {
        auto d = tmp.path();
        // -W makes a key without a password, so the later signing step runs without a prompt.
        run("minisign -G -W -p " + (d / (name + ".pub")).string() + " -s " + (d / (name + ".key")).string());
    }
    std::string pubkey(const std::string& name) { return base64(read_all(tmp.path() / (name + ".pub"))); }
    // The Base64 of the .minisig file of the package, signed by `key`.
    std::string sign(const std::string& key, const std::string& comment = "release 0.6.0") {
        auto d = tmp.path();
        // -t sets the trusted comment; pkg.minisig is overwritten on each call.
        run("minisign -S -s " + (d / (key + ".key")).string() + " -m " + (d / "pkg").string() + " -t '" + comment +
            "' -x " + (d / "pkg.minisig").string());
        return base64(read_all(d / "pkg.minisig"));
    }
    // Queues the manifest for the next check.
    void publish(const std::string& version, const std::string& signature) {
        // The package URL points back at this loopback server's /pkg, and the signature text is
        // inserted into the JSON unescaped.
        std::string manifest = R"({"version":")" + version + R"(","notes":"Fixes","pub_date":"2025-01-02T03:04:05Z",)" +
                               R"("platforms":{"linux-x86_64":{"url":")" + server.base_url() + R"(/pkg","signature":")" +
                               signature + R"("}}})";
        answer(200, manifest);
    }
    void answer(int status, std::string body) {
        server.reply({status, status == 204 ? "No Content" : "OK", std::move(body), "application/json", {}});
    }
    updater::Settings settings(const std::string& key = "release") {
        // Check endpoint, expected public key and the current version 0.5.0-vel.1 against which
        // offers are judged.
        return {{server.base_url() + "/latest.json"}, pubkey(key), *updater::Version::parse("0.5.0-vel.1")};
    }

    testing_support::TempDir tmp;
    testing_support::LoopbackHttp server;
    fs::path installed;
    std::string package;
};

}  // namespace

TEST_F(UpdaterTest, OffersOnlyANewerVersion) {
    struct Case {
        const char* version;
        bool offered;
    };
    // A release outranks its own pre-releases, so 0.5.0 is offered over 0.5.0-vel.1; "alpha" sorts
    // below "vel", so 0.5.0-alpha is not.
    for (auto c : {Case{"0.6.0", true}, Case{"0.5.0", true}, Case{"0.5.0-vel.2", true}, Case{"0.5.0-vel.1", false},
                   Case{"0.5.0-alpha", false}, Case{"0.4.9", false}}) {
        // The placeholder signature is enough here because check is not expected to verify it.
        publish(c.version, "sig");
        auto r = updater::check(settings());
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->has_value(), c.offered) << c.version;
    }
    publish("0.6.0", "sig");
    auto u = updater::check(settings()).value();
    EXPECT_EQ(u->current_version, "0.5.0-vel.1");
    EXPECT_EQ(u->version, "0.6.0");
    EXPECT_EQ(u->body, "Fixes");
    EXPECT_EQ(u->date, "2025-01-02T03:04:05Z");
    EXPECT_EQ(u->raw_json["platforms"]["linux-x86_64"]["signature"], "sig");
}

TEST_F(UpdaterTest, CheckFailuresAreReported) {
    // A 204 answer counts as "no update", not as an error.
    answer(204, "");
    EXPECT_FALSE(updater::check(settings()).value().has_value());
    answer(500, "oops");
    EXPECT_EQ(updater::check(settings()).error(), "the update server answered with status 500");
    answer(200, "{\"version\":\"banana\"}");
    EXPECT_EQ(updater::check(settings()).error(), "the update manifest's version banana is not a semantic version");
    answer(200, R"({"version":"9.0.0","platforms":{"windows-x86_64":{}}})");
    EXPECT_EQ(updater::check(settings()).error(), "the update manifest has no package for linux-x86_64");
}

TEST_F(UpdaterTest, InstallsAVerifiedPackageWithOrderedProgress) {
    publish("0.6.0", sign("release"));
    auto u = updater::check(settings()).value();
    ASSERT_TRUE(u);
    std::vector<std::string> log;
    uint64_t total = 0, received = 0;
    updater::DownloadEvents ev;
    ev.started = [&](std::optional<uint64_t> n) {
        log.push_back("Started");
        total = n.value_or(0);
    };
    // Consecutive progress calls fold into one "Progress" entry, so the log does not depend on how
    // the download is chunked.
    ev.progress = [&](size_t n) {
        if (log.back() != "Progress") log.push_back("Progress");
        received += n;
    };
    ev.finished = [&] { log.push_back("Finished"); };
    answer(200, package);
    auto r = updater::download_and_install(*u, pubkey("release"), installed, ev);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(log, (std::vector<std::string>{"Started", "Progress", "Finished"}));
    EXPECT_EQ(total, package.size());
    EXPECT_EQ(received, package.size());
    EXPECT_EQ(read_all(installed), package);
    // The replaced file must keep its 0755 mode.
    EXPECT_EQ(fs::status(installed).permissions() & fs::perms::all, fs::perms(0755));
}

TEST_F(UpdaterTest, RefusalsLeaveTheInstalledFileAlone) {
    std::string good = sign("release");
    std::string foreign = sign("foreign");
    std::string tampered_comment;
    {
        // Same signature, different trusted comment.
        auto file = updater::base64_decode(good).value();
        auto at = file.find("\ntrusted comment: ");
        // 18 is the length of "\ntrusted comment: ", so the "x" lands at the start of the comment
        // text.
        file.insert(at + 18, "x");
        tampered_comment = base64(file);
    }
    struct Case {
        std::string signature;
        std::string package;
        std::string error_start;
    };
    const Case cases[] = {
        {foreign, package, "the package was signed with key"},
        {good, package + "!", "signature verification failed"},
        {tampered_comment, package, "trusted comment verification failed"},
        {"not base64!", package, "invalid signature"},
    };
    for (const auto& c : cases) {
        package = c.package;
        publish("0.6.0", c.signature);
        auto u = updater::check(settings()).value();
        ASSERT_TRUE(u);
        answer(200, package);
        auto r = updater::download_and_install(*u, pubkey("release"), installed, {});
        ASSERT_FALSE(r) << c.error_start;
        // Only the start of the error is compared, since the rest may name details such as key
        // ids.
        EXPECT_TRUE(r.error().starts_with(c.error_start)) << r.error();
        EXPECT_EQ(read_all(installed), "old program");
        // 7 entries are the two .pub and two .key files, the installed file, pkg and pkg.minisig;
        // any more means a download was left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 7)
            << "no temporary file is left";
    }
}

TEST(Minisign, ReadsTheBuiltInKey) {
    // The key the program ships with: 152 characters of Base64.
    auto key = updater::parse_public_key(
        "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNjUzRENCQTIyNjQ3MEZDOApSV1RJRDBjbW9zczlaV3VENXJJYVpXUytCWXlqbnozWGFrRjA1UC9yc2I0dlNEVHJ2VjUzanA3eAo=");
    ASSERT_TRUE(key) << key.error();
    EXPECT_EQ(key->key_id[7], 0x65);
    EXPECT_EQ(key->key_id[0], 0xC8);
    // A short Base64 input is refused.
    EXPECT_FALSE(updater::parse_public_key("AAAA"));
}
