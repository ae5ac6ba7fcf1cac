/*
 * Calls the backup commands by name through app::commands(), as the router would. DialogPlatform
 * answers each file dialog from a queue, records the filters and suggested name it was shown, and
 * collects emitted events. The BackupCommands fixture wires it, a Store's database and data
 * folder, and a FixedClock into an App. The tests cover export naming, permissions, cancelling and
 * failing, writing through a temporary file, and the pick, preview, import and clear sequence.
 */
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <deque>

#include "app/command_table.hpp"
#include "backup/store.hpp"
#include "support/clock.hpp"

namespace {

using backup_test::read_file;
using backup_test::Store;
using backup_test::write_file;
namespace fs = std::filesystem;

class DialogPlatform : public app::Platform {
public:
    void emit(const std::string& event, const json::Json&) override { events.push_back(event); }
    std::optional<std::string> pick_file(const std::vector<app::FileFilter>& f) override {
        filters = f;
        return next();
    }
    std::optional<std::string> save_file(const std::string& name, const std::vector<app::FileFilter>& f) override {
        suggested = name;
        filters = f;
        return next();
    }
    std::optional<std::string> open_url(const std::string&) override { return std::nullopt; }

    // Answers are handed out front first, one per dialog; once the queue is empty every dialog
    // returns nullopt, which the commands treat as cancelled.
    std::deque<std::optional<std::string>> answers;
    std::vector<app::FileFilter> filters;
    std::string suggested;
    std::vector<std::string> events;

private:
    std::optional<std::string> next() {
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

class BackupCommands : public testing::Test {
protected:
    BackupCommands() : app{platform} {
        app.db = &store.db();
        app.data_dir = store.data();
    }
    app::Outcome call(const std::string& name, const std::string& args = "{}") {
        return app::commands().call(app, name, args);
    }

    // Members are built in declaration order, so the clock is set before store and app exist; the
    // suggested export name takes its time from it, 09:01:02 becoming 090102.
    testing_support::FixedClock clock{testing_support::local_time(2025, 3, 1, 9, 1, 2)};
    Store store;
    DialogPlatform platform;
    // Built from platform, which is declared earlier, then pointed at the store's database and
    // data folder in the constructor.
    app::App app;
};

TEST_F(BackupCommands, ExportSavesWhereTheDialogSays) {
    store.fill();
    std::string target = store.tmp("mine.zip").string();
    platform.answers.push_back(target);
    auto r = call("export_data");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, target);
    EXPECT_EQ(platform.suggested, "TallyLoom-backup-20250301-090102.zip");
    ASSERT_EQ(platform.filters.size(), 1u);
    EXPECT_EQ(platform.filters[0].name, "TallyLoom 备份");
    EXPECT_EQ(platform.filters[0].extensions, std::vector<std::string>{"zip"});
    // Masking with perms::all keeps only permission bits: the export must be readable and writable
    // by its owner and by no one else.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(commands::backup::parse_backup(target));

    // No answer is queued, so the dialog returns nullopt and the command succeeds with a null
    // value instead of an error.
    r = call("export_data");  // cancelled
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.value.is_null());

    platform.answers.push_back(store.tmp("missing-folder/x.zip").string());
    r = call("export_data");
    EXPECT_FALSE(r.ok);
    // The parent folder does not exist, and the OS error comes back in the command's error text.
    EXPECT_EQ(r.error, "文件读写失败: No such file or directory (os error 2)");
}

// The archive goes to a temporary file first: a write that fails midway
// leaves the earlier backup as it was.
TEST_F(BackupCommands, FailedExportKeepsTheEarlierFile) {
    store.fill();
    fs::path target = store.tmp("out/backup.zip");
    write_file(target, "earlier backup");
    platform.answers.push_back(target.string());

    // RLIMIT_FSIZE is lowered to 256 bytes so the archive write fails partway with EFBIG. SIGXFSZ
    // is ignored first, because by default exceeding the limit kills the process. Both are
    // restored right after the call so later tests are unaffected.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 256;
    setrlimit(RLIMIT_FSIZE, &small);
    auto r = call("export_data");
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "文件读写失败: File too large (os error 27)");
    EXPECT_EQ(read_file(target), "earlier backup");
    // Only the earlier file remains in the folder, so the temporary file was removed after the
    // failure.
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(BackupCommands, PickPreviewImportClearThroughTheRouter) {
    auto r = call("pick_backup_file");
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.value.is_null());
    platform.answers.push_back("/some/file.zip");
    r = call("pick_backup_file");
    EXPECT_EQ(r.value, "/some/file.zip");
    EXPECT_EQ(platform.filters.at(0).name, "TallyLoom 备份");

    // A second store's export; none of its projects, tasks, reports or logs exist in this store,
    // so every preview count is also new.
    Store other;
    other.fill();
    auto bytes = commands::backup::build_backup_zip(other.db(), other.data());
    ASSERT_TRUE(bytes);
    std::string file = store.tmp("other.zip").string();
    write_file(file, *bytes);
    json::Json args = {{"path", file}};

    r = call("preview_import", json::dump(args));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(json::dump(r.value), R"({"projects":3,"tasks":3,"reports":2,"logs":2,)"
                                   R"("newProjects":3,"newTasks":3,"newReports":2,"newLogs":2})");

    r = call("import_data", json::dump(args));
    // Without mode the router rejects the arguments before the command runs.
    EXPECT_EQ(r.error, "invalid args `mode` for command `import_data`: command import_data missing required key mode");
    args["mode"] = "merge";
    r = call("import_data", json::dump(args));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value["projectsCreated"], 3);
    EXPECT_TRUE(fs::exists(store.data() / "logs/p-core/2025-01-02.md"));
    EXPECT_TRUE(platform.events.empty());  // evaluation after an import is silent

    r = call("clear_all_data");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.value.is_null());
    EXPECT_EQ(store.count("SELECT COUNT(*) FROM projects"), 1);
    EXPECT_FALSE(fs::exists(store.data() / "logs/p-core/2025-01-02.md"));
}

}  // namespace
